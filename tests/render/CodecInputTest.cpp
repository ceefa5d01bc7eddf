// Decoding files from an independent writer (tests/data/render/codec, made by
// make_fixtures.sh) and refusing bad input: format sniffing, every truncation, corrupt data
// and declared sizes above the cap.

#include "CodecTestSupport.h"
#include "PixelProbe.h"

#include <tiffio.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <unistd.h>

using gfx::Bitmap;
using gfx::ByteBuffer;
using gfx::ImageFormat;
using gfx::Rgba8;

namespace {

// Tests the decoders against fixture files and hand-built byte sequences, checking both the pixels
// that come out and the error codes that bad input must produce. decodeAny routes each case to the
// PNG, JPEG or multi-page TIFF decoder by Kind, so one set of parameterised tests covers all three
// formats. FixtureCase drives exact-or-tolerant pixel checks on the same 3 x 2 picture, while
// SniffCase feeds raw leading bytes to sniffImageFormat. pngDeclaring assembles minimal PNGs with
// correct chunk checksums, so the size checks are reached before any checksum failure. Corrupt
// cases are single-byte mutations of fixtures, and the fuzz case checks the premultiplied rule
// that no colour channel exceeds alpha.
enum class Kind { png, tiff, jpeg };

// The first page of any supported file, or its error.
Result<gfx::DecodedImage> decodeAny(Kind kind, std::span<const std::uint8_t> bytes) {
  // Only PNG and JPEG return from inside the switch; TIFF falls through to the multi-page decoder
  // below.
  switch (kind) {
  case Kind::png:
    return gfx::decodePNG(bytes);
  case Kind::jpeg:
    return gfx::decodeJPEG(bytes);
  case Kind::tiff:
    break;
  }
  auto pages = gfx::decodeTIFF(bytes);
  if (!pages)
    return pages.error();
  // A TIFF decode yields a list of pages, and only the first is returned here so that all three
  // formats share one result type.
  return std::move(pages->front());
}

struct FixtureCase {
  const char* file;
  Kind kind;
  // Grey fixtures cannot hold the red, green and blue of the top row, so for them that row is
  // checked only for equal channels.
  bool colour;   // false: grey, so only black and white are checked
  bool hasAlpha; // the half-transparent yellow keeps its alpha
  // The allowed per-channel difference in EXPECT_RGBA_NEAR: 0 for lossless 8-bit files, 1 where
  // 16-bit samples are reduced to 8 bits, and 40 for lossy JPEG.
  int tolerance; // per channel
  // The expected resolution, applied to both axes in the final comparison.
  double dpi;
};

// gtest calls this to print a parameter, so failures show the file name instead of a raw byte dump
// of the struct.
void PrintTo(const FixtureCase& c, std::ostream* os) {
  *os << c.file;
}

class Fixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(Fixture, DecodesTheKnownPicture) {
  const FixtureCase& c = GetParam();
  const ByteBuffer bytes = readFileBytes(renderDataPath(std::string("codec/") + c.file));
  const auto decoded = decodeAny(c.kind, bytes);
  ASSERT_TRUE(decoded.ok()) << errorCodeName(decoded.error().code);
  const Bitmap& b = decoded->bitmap;
  ASSERT_EQ(b.width(), 3);
  ASSERT_EQ(b.height(), 2);
  // The top row holds red, green and blue left to right; the bottom row holds white, black and a
  // third pixel that is checked separately for alpha.
  EXPECT_RGBA_NEAR(b, 0, 1, (Rgba8{255, 255, 255, 255}), c.tolerance);
  EXPECT_RGBA_NEAR(b, 1, 1, (Rgba8{0, 0, 0, 255}), c.tolerance);
  if (c.colour) {
    EXPECT_RGBA_NEAR(b, 0, 0, (Rgba8{255, 0, 0, 255}), c.tolerance);
    EXPECT_RGBA_NEAR(b, 1, 0, (Rgba8{0, 255, 0, 255}), c.tolerance);
    EXPECT_RGBA_NEAR(b, 2, 0, (Rgba8{0, 0, 255, 255}), c.tolerance);
  } else {
    // For grey files the exact grey level is not checked, only that red, green and blue agree and
    // the pixel is opaque.
    for (int x = 0; x < 3; ++x) {
      const Rgba8 p = b.pixel(x, 0);
      EXPECT_TRUE(p.r == p.g && p.g == p.b && p.a == 255) << "x " << x;
    }
  }
  if (c.hasAlpha) // yellow at alpha 128, premultiplied
    EXPECT_RGBA_NEAR(b, 2, 1, (Rgba8{128, 128, 0, 128}), c.tolerance);
  else
    EXPECT_EQ(b.pixel(2, 1).a, 255);
  // Exact equality, so a fixture without resolution data must decode to the value listed for it in
  // the case table.
  EXPECT_EQ(decoded->dpi, (gfx::ImageResolution{c.dpi, c.dpi}));
}

// Cutting a file anywhere before its end must give an error, never a crash or a picture.
TEST_P(Fixture, EveryTruncationIsAnError) {
  const FixtureCase& c = GetParam();
  const ByteBuffer bytes = readFileBytes(renderDataPath(std::string("codec/") + c.file));
  // n runs from 0, the empty input, to size minus 1, so every proper prefix is tried and the
  // complete file never is.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    const auto decoded = decodeAny(c.kind, std::span(bytes.data(), n));
    EXPECT_FALSE(decoded.ok()) << "prefix of " << n << " bytes decoded";
  }
}

INSTANTIATE_TEST_SUITE_P(
    IndependentWriter, Fixture,
    ::testing::Values(FixtureCase{"rgba8.png", Kind::png, true, true, 0, 72},
                      FixtureCase{"rgba16.png", Kind::png, true, true, 1, 72},
                      FixtureCase{"palette.png", Kind::png, true, false, 0, 72},
                      FixtureCase{"interlaced.png", Kind::png, true, true, 0, 72},
                      FixtureCase{"grey8.png", Kind::png, false, false, 0, 72},
                      FixtureCase{"grey16.png", Kind::png, false, false, 0, 72},
                      FixtureCase{"rgba16.tif", Kind::tiff, true, true, 1, 72},
                      FixtureCase{"pages2.tif", Kind::tiff, true, false, 0, 300},
                      FixtureCase{"rgb.jpg", Kind::jpeg, true, false, 40, 96},
                      FixtureCase{"cmyk.jpg", Kind::jpeg, true, false, 40, 72},
                      FixtureCase{"progressive.jpg", Kind::jpeg, true, false, 40, 72}));

TEST(TIFFFixture, BothPagesAreDecoded) {
  const auto pages = gfx::decodeTIFF(readFileBytes(renderDataPath("codec/pages2.tif")));
  ASSERT_TRUE(pages.ok());
  ASSERT_EQ(pages->size(), 2u);
  // The second page is the picture turned half round: blue now at the bottom-left.
  EXPECT_RGBA_NEAR((*pages)[1].bitmap, 0, 1, (Rgba8{0, 0, 255, 255}), 0);
  EXPECT_RGBA_NEAR((*pages)[1].bitmap, 2, 0, (Rgba8{255, 255, 255, 255}), 0);
}

// --- Sniffing.

struct SniffCase {
  std::string_view bytes;
  ImageFormat expected;
};

class Sniff : public ::testing::TestWithParam<SniffCase> {};

TEST_P(Sniff, RecognisesTheFirstBytes) {
  const SniffCase& c = GetParam();
  // The string_view's chars are reinterpreted as unsigned bytes without copying, which matches the
  // span type the sniffer takes.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                            c.bytes.size());
  EXPECT_EQ(gfx::sniffImageFormat(bytes), c.expected) << c.bytes;
}

using namespace std::string_view_literals;
// The sv literals keep embedded zero bytes that a plain char pointer would cut off at the first
// NUL. The list also holds too-short and near-miss inputs, which must give unknown rather than a
// partial match.
INSTANTIATE_TEST_SUITE_P(
    Formats, Sniff,
    ::testing::Values(
        SniffCase{"\x89PNG\r\n\x1a\n\0\0"sv, ImageFormat::png},
        SniffCase{"\x89PNG\r\n"sv, ImageFormat::unknown},
        SniffCase{"II*\0\x08\0\0\0"sv, ImageFormat::tiff},
        SniffCase{"MM\0*\0\0\0\x08"sv, ImageFormat::tiff},
        SniffCase{"\xFF\xD8\xFF\xE0"sv, ImageFormat::jpeg}, SniffCase{"GIF89a"sv, ImageFormat::gif},
        SniffCase{"BM\0\0\0\0\0\0\0\0\0\0\0\0"sv, ImageFormat::bmp},
        SniffCase{"\0\0\0\x0CjP  \r\n\x87\n"sv, ImageFormat::jpeg2000},
        SniffCase{"icns\0\0\0\x08"sv, ImageFormat::icns},
        SniffCase{"\0\0\1\0\1\0"sv, ImageFormat::ico},
        SniffCase{"\0\0\1\0\0\0"sv, ImageFormat::unknown}, // an icon file with no images
        SniffCase{"<svg xmlns='http://www.w3.org/2000/svg'/>"sv, ImageFormat::svg},
        SniffCase{"\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- c -->\n<svg>"sv, ImageFormat::svg},
        SniffCase{"<svgx/>"sv, ImageFormat::unknown},
        SniffCase{"hello <svg>"sv, ImageFormat::unknown}, SniffCase{""sv, ImageFormat::unknown}));

// --- Declared sizes above the cap, refused before any pixel memory is taken.

void appendBE32(ByteBuffer& out, std::uint32_t v) {
  // Writes the most significant byte first; for example, 13 becomes 00 00 00 0D.
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(std::uint8_t(v >> shift));
}

// A PNG made of a signature, a header chunk and an image data chunk with a few bytes.
ByteBuffer pngDeclaring(std::uint32_t width, std::uint32_t height, std::size_t idatBytes) {
  ByteBuffer png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const auto chunk = [&](const char* type, const ByteBuffer& data) {
    // The length field counts only the data bytes, not the type or the checksum.
    appendBE32(png, std::uint32_t(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, which is why start is recorded
    // after the length is written.
    appendBE32(png, std::uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
  };
  ByteBuffer ihdr;
  appendBE32(ihdr, width);
  appendBE32(ihdr, height);
  // The five bytes are bit depth, colour type, compression method, filter method and interlace
  // method, as the PNG standard orders them.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
  chunk("IHDR", ihdr);
  // The image data chunk is simply idatBytes zero bytes.
  chunk("IDAT", ByteBuffer(idatBytes, 0));
  chunk("IEND", {});
  return png;
}

TEST(DeclaredSize, PNGAboveTheCapIsTooLarge) {
  // Each case puts at least one side above 16384; 16384 itself is allowed, as the next test shows.
  for (const auto& [w, h] : {std::pair{100000u, 100000u}, {16385u, 1u}, {1u, 16385u}}) {
    const auto decoded = gfx::decodePNG(pngDeclaring(w, h, 16));
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().code, ErrorCode::TooLarge) << w << " x " << h;
  }
}

TEST(DeclaredSize, PNGWithFarTooLittleDataForItsSizeIsTruncated) {
  // 16384 x 16384 is allowed, but 16 bytes of compressed data cannot hold a gigabyte.
  const auto decoded = gfx::decodePNG(pngDeclaring(16384, 16384, 16));
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error().code, ErrorCode::Truncated);
}

TEST(DeclaredSize, PNGWithZeroSideIsBadLength) {
  // A zero side is refused as BadLength rather than TooLarge or Truncated.
  EXPECT_EQ(gfx::decodePNG(pngDeclaring(0, 5, 16)).error().code, ErrorCode::BadLength);
}

TEST(DeclaredSize, JPEGAboveTheCapIsTooLarge) {
  ByteBuffer jpeg = readFileBytes(renderDataPath("codec/rgb.jpg"));
  // Frame header: FF C0, length (2), precision (1), height (2), width (2).
  std::size_t sof = 2;
  // The bound keeps sof + 8 inside the buffer. The loop stops at the first FF C0 frame marker, so
  // a fixture without a baseline frame fails the next assertion.
  while (sof + 9 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0))
    ++sof;
  // This fails when no frame marker was found before the end of the file.
  ASSERT_LT(sof + 9, jpeg.size());
  // Offsets 7 and 8 from the marker hold the big-endian width, per the layout comment above.
  jpeg[sof + 7] = 0x4E; // width 20000
  jpeg[sof + 8] = 0x20;
  const auto decoded = gfx::decodeJPEG(jpeg);
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error().code, ErrorCode::TooLarge);
}

TEST(DeclaredSize, TIFFAboveTheCapIsTooLarge) {
  // libtiff writes a 20000 x 1 grey image; only its declared width matters.
  char path[] = "/tmp/sigil-codec-XXXXXX";
  // mkstemp creates the file and replaces the X characters with a unique suffix. The descriptor is
  // closed at once because libtiff reopens the file by path.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  TIFF* tif = TIFFOpen(path, "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 20000u);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  std::vector<unsigned char> row(20000, 7);
  // A single scanline, row 0, completes the 20000 x 1 image the tags declare.
  TIFFWriteScanline(tif, row.data(), 0, 0);
  TIFFClose(tif);
  const ByteBuffer bytes = readFileBytes(path);
  // The temporary file is deleted before decoding, since the test only needs the bytes already
  // read into memory.
  std::remove(path);
  const auto decoded = gfx::decodeTIFF(bytes);
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error().code, ErrorCode::TooLarge);
}

// --- Corrupt data.

struct CorruptCase {
  const char* name;
  Kind kind;
  ByteBuffer bytes;
  ErrorCode expected;
};

void PrintTo(const CorruptCase& c, std::ostream* os) {
  *os << c.name;
}

class Corrupt : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(Corrupt, GivesTheExpectedError) {
  const CorruptCase& c = GetParam();
  const auto decoded = decodeAny(c.kind, c.bytes);
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error().code, c.expected) << errorCodeName(decoded.error().code);
}

ByteBuffer withByte(ByteBuffer b, std::size_t at, std::uint8_t value) {
  // The buffer is taken by value, so each case mutates its own copy and the fixtures stay intact
  // for the other cases. at() throws rather than writing past the end.
  b.at(at) = value;
  return b;
}

std::vector<CorruptCase> corruptCases() {
  const ByteBuffer png = readFileBytes(renderDataPath("codec/rgba8.png"));
  const ByteBuffer jpeg = readFileBytes(renderDataPath("codec/rgb.jpg"));
  const ByteBuffer tiff = readFileBytes(renderDataPath("codec/rgba16.tif"));
  return {
      {"png wrong signature", Kind::png, withByte(png, 1, 'Q'), ErrorCode::BadMagic},
      {"png header checksum", Kind::png, withByte(png, 29, png[29] ^ 0xFF), ErrorCode::Corrupt},
      {"png bad colour type", Kind::png, withByte(png, 25, 5), ErrorCode::Corrupt},
      {"png empty", Kind::png, {}, ErrorCode::BadMagic},
      {"png only signature", Kind::png, ByteBuffer(png.begin(), png.begin() + 8),
       ErrorCode::Truncated},
      {"jpeg wrong marker", Kind::jpeg, withByte(jpeg, 1, 0x00), ErrorCode::BadMagic},
      {"jpeg no frame", Kind::jpeg, ByteBuffer{0xFF, 0xD8, 0xFF, 0xD9}, ErrorCode::Corrupt},
      {"tiff wrong magic", Kind::tiff, withByte(tiff, 2, 0x2B + 1), ErrorCode::BadMagic},
      {"tiff directory outside the file", Kind::tiff,
       ByteBuffer{'I', 'I', '*', 0, 0xF0, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0},
       ErrorCode::Corrupt},
  };
}

INSTANTIATE_TEST_SUITE_P(Inputs, Corrupt, ::testing::ValuesIn(corruptCases()));

TEST(CorruptPNG, GarbageImageDataIsCorrupt) {
  // Header fine, but the compressed stream is not zlib data.
  ByteBuffer png = pngDeclaring(3, 2, 0);
  // Each empty chunk takes 12 bytes (4 length, 4 type, 0 data, 4 checksum), so 24 bytes remove the
  // empty IDAT and IEND that pngDeclaring(3, 2, 0) ends with.
  png.resize(png.size() - 12 - 12); // drop the empty data chunk and the end chunk
  ByteBuffer garbage(40, 0xAB);
  appendBE32(png, std::uint32_t(garbage.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), {'I', 'D', 'A', 'T'});
  png.insert(png.end(), garbage.begin(), garbage.end());
  // The checksum is correct, so the failure below can come only from the inflate step and not from
  // chunk validation.
  appendBE32(png, std::uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
  appendBE32(png, 0);
  // An empty end chunk with its fixed checksum bytes.
  png.insert(png.end(), {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
  const auto decoded = gfx::decodePNG(png);
  ASSERT_FALSE(decoded.ok());
  // Corrupt rather than Truncated: the data is all present, but it is not a valid zlib stream.
  EXPECT_EQ(decoded.error().code, ErrorCode::Corrupt);
}

} // namespace

namespace {

// Damaged TIFF files the fuzzer found that still decode; the pixels must be valid
// premultiplied colours (no channel above alpha).
class FuzzFinding : public ::testing::TestWithParam<const char*> {};

TEST_P(FuzzFinding, DecodesToValidPremultipliedPixels) {
  const ByteBuffer bytes = readFileBytes(renderDataPath(std::string("codec/") + GetParam()));
  const auto pages = gfx::decodeTIFF(bytes);
  ASSERT_TRUE(pages.ok());
  for (const gfx::DecodedImage& page : *pages)
    for (int y = 0; y < page.bitmap.height(); ++y)
      for (int x = 0; x < page.bitmap.width(); ++x) {
        const Rgba8 p = page.bitmap.pixel(x, y);
        // In premultiplied storage, colour has already been scaled by alpha, so any channel above
        // alpha is an impossible value.
        ASSERT_TRUE(p.r <= p.a && p.g <= p.a && p.b <= p.a) << x << ", " << y;
      }
}

INSTANTIATE_TEST_SUITE_P(Crashes, FuzzFinding, ::testing::Values("crash-colour-above-alpha.tif"));

} // namespace
