// Encoding and decoding bitmaps: exact round trips with alpha at odd sizes, resolution,
// software and compression metadata checked by independent parsers (chunk walking, libtiff).

#include "CodecTestSupport.h"
#include "PixelProbe.h"

#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include <unistd.h>

using gfx::Bitmap;
using gfx::ByteBuffer;
using gfx::Rgba8;

namespace {

// Encodes bitmaps with the PNG, TIFF and JPEG encoders and decodes them back, requiring
// byte-identical results for the lossless formats and closeness for JPEG. sameBitmap compares
// size, pixel format and raw bytes, so a match shows that premultiplied values survive unchanged.
// Written metadata is checked outside the codec: pngChunks and findChunk walk the PNG chunk list
// directly, and readTags reads TIFF tags through libtiff from a temporary file. The parameterised
// suites cover odd sizes, PNG alpha dropping and palette bit depths. Further tests cover in-place
// resolution rewriting and the error codes for empty or mismatched input.
bool sameBitmap(const Bitmap& a, const Bitmap& b) {
  return a.width() == b.width() && a.height() == b.height() && a.format() == b.format() &&
         std::equal(a.bytes().begin(), a.bytes().end(), b.bytes().begin());
}

// --- A minimal PNG chunk walker, independent of the codec under test.
struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}

// Starts after the 8-byte signature, and each chunk spans 12 framing bytes plus its data. For
// example, a 13-byte header chunk moves pos from 8 to 33. A chunk that would run past the end
// stops the walk silently, and checksums are not verified.
std::vector<Chunk> pngChunks(const ByteBuffer& png) {
  std::vector<Chunk> chunks;
  for (std::size_t pos = 8; pos + 12 <= png.size();) {
    const std::uint32_t length = be32(&png[pos]);
    if (pos + 12 + length > png.size())
      break;
    chunks.push_back(
        {std::string(png.begin() + pos + 4, png.begin() + pos + 8),
         std::vector<std::uint8_t>(png.begin() + pos + 8, png.begin() + pos + 8 + length)});
    pos += 12 + length;
  }
  return chunks;
}

// Returns the first chunk of that type, or nullptr if there is none. The pointer points into
// chunks, which must outlive it.
const Chunk* findChunk(const std::vector<Chunk>& chunks, std::string_view type) {
  for (const Chunk& c : chunks)
    if (c.type == type)
      return &c;
  return nullptr;
}

// --- Round trips at odd sizes.

struct SizeCase {
  int width, height;
};

class LosslessRoundTrip : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LosslessRoundTrip, PNGKeepsEveryPremultipliedPixel) {
  const auto [w, h] = GetParam();
  // The seed depends on the size, so each case gets different pixels; for 3 x 7 it is 3 * 131 + 7
  // = 400.
  const Bitmap original = randomBitmap(w, h, unsigned(w * 131 + h));
  const auto png = gfx::encodePNG(original);
  ASSERT_TRUE(png.ok());
  const auto decoded = gfx::decodePNG(*png);
  ASSERT_TRUE(decoded.ok()) << errorCodeName(decoded.error().code);
  EXPECT_TRUE(sameBitmap(decoded->bitmap, original));
}

TEST_P(LosslessRoundTrip, TIFFKeepsEveryPixelWithAndWithoutLZW) {
  const auto [w, h] = GetParam();
  const Bitmap original = randomBitmap(w, h, unsigned(w * 7 + h * 3));
  // The same bitmap is encoded both uncompressed and with LZW, and both must decode to identical
  // bytes.
  for (const bool lzw : {false, true}) {
    gfx::TIFFEncodeOptions options;
    options.lzw = lzw;
    const auto tiff = gfx::encodeTIFF(std::span(&original, 1), options);
    ASSERT_TRUE(tiff.ok());
    const auto pages = gfx::decodeTIFF(*tiff);
    ASSERT_TRUE(pages.ok()) << errorCodeName(pages.error().code);
    ASSERT_EQ(pages->size(), 1u);
    EXPECT_TRUE(sameBitmap(pages->front().bitmap, original)) << "lzw " << lzw;
  }
}

TEST_P(LosslessRoundTrip, JPEGStaysCloseOnSmoothOpaquePictures) {
  const auto [w, h] = GetParam();
  // Dereferences the result of create directly, so the sizes in the table must always be accepted.
  Bitmap original = *Bitmap::create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      original.setPixel(x, y,
                        {(unsigned char)(200 - x % 40), 120, (unsigned char)(60 + y % 40), 255});
  gfx::JPEGEncodeOptions options;
  options.quality = 1.0;
  const auto jpeg = gfx::encodeJPEG(original, options);
  ASSERT_TRUE(jpeg.ok());
  const auto decoded = gfx::decodeJPEG(*jpeg);
  ASSERT_TRUE(decoded.ok());
  ASSERT_EQ(decoded->bitmap.width(), w);
  ASSERT_EQ(decoded->bitmap.height(), h);
  // Samples about a 3 x 3 grid. For a width of 255 the step is 85, giving x = 0, 85 and 170; for a
  // side of 1 or 2 the step is 1.
  for (int y = 0; y < h; y += std::max(1, h / 3))
    for (int x = 0; x < w; x += std::max(1, w / 3))
      EXPECT_RGBA_NEAR(decoded->bitmap, x, y, original.pixel(x, y), 12);
}

INSTANTIATE_TEST_SUITE_P(OddSizes, LosslessRoundTrip,
                         ::testing::Values(SizeCase{1, 1}, SizeCase{3, 7}, SizeCase{17, 5},
                                           SizeCase{255, 1}, SizeCase{1, 129}, SizeCase{64, 33}));

TEST(TIFFPages, EveryPageComesBackInOrder) {
  const std::vector<Bitmap> pages = {randomBitmap(5, 3, 1), randomBitmap(16, 16, 2),
                                     randomBitmap(2, 9, 3)};
  // Designated initialisers must follow the member order of TIFFEncodeOptions, so dpi, lzw and
  // software appear in that order.
  const auto tiff = gfx::encodeTIFF(pages, {.dpi = {}, .lzw = true, .software = "x"});
  ASSERT_TRUE(tiff.ok());
  const auto decoded = gfx::decodeTIFF(*tiff);
  ASSERT_TRUE(decoded.ok());
  ASSERT_EQ(decoded->size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i)
    EXPECT_TRUE(sameBitmap((*decoded)[i].bitmap, pages[i])) << "page " << i;
}

TEST(JPEGAlpha, TransparencyIsCompositedOverWhite) {
  // Compositing over white adds 255 - 128 = 127 to each channel. Red and green therefore become
  // 127, and blue becomes 128 + 127 = 255, as the expectation below requires.
  const Bitmap b = solidBitmap(8, 8, {0, 0, 128, 128}); // blue at half opacity
  const auto decoded = gfx::decodeJPEG(*gfx::encodeJPEG(b, {.dpi = {}, .quality = 1.0}));
  ASSERT_TRUE(decoded.ok());
  EXPECT_RGBA_NEAR(decoded->bitmap, 4, 4, (Rgba8{127, 127, 255, 255}), 3);
}

TEST(GreyBitmaps, EncodeAsOneChannelAndReadBackAsGrey) {
  Bitmap grey = *Bitmap::create(4, 2, gfx::PixelFormat::Grey8);
  for (int x = 0; x < 4; ++x)
    grey.setPixel(x, 1,
                  {(unsigned char)(x * 80), (unsigned char)(x * 80), (unsigned char)(x * 80), 255});
  const auto png = gfx::encodePNG(grey);
  ASSERT_TRUE(png.ok());
  // In the header chunk's data, byte 8 is the bit depth and byte 9 is the colour type.
  EXPECT_EQ(findChunk(pngChunks(*png), "IHDR")->data[9], 0) << "colour type grey";
  const auto decoded = gfx::decodePNG(*png);
  ASSERT_TRUE(decoded.ok());
  EXPECT_RGBA_NEAR(decoded->bitmap, 3, 1, (Rgba8{240, 240, 240, 255}), 0);
  EXPECT_RGBA_NEAR(decoded->bitmap, 3, 0, (Rgba8{0, 0, 0, 255}), 0);
}

// --- Metadata.

TEST(PNGMetadata, ResolutionAndSoftwareAreWrittenAndRead) {
  gfx::PNGEncodeOptions options;
  options.dpi = {144, 300};
  const auto png = gfx::encodePNG(randomBitmap(3, 3, 9), options);
  ASSERT_TRUE(png.ok());
  const auto chunks = pngChunks(*png);
  const Chunk* phys = findChunk(chunks, "pHYs");
  ASSERT_NE(phys, nullptr);
  EXPECT_EQ(be32(phys->data.data()), 5669u);      // 144 / 0.0254, rounded
  EXPECT_EQ(be32(phys->data.data() + 4), 11811u); // 300 / 0.0254
  EXPECT_EQ(phys->data[8], 1) << "unit: metre";
  const Chunk* text = findChunk(chunks, "tEXt");
  ASSERT_NE(text, nullptr);
  // The text chunk holds a keyword, a NUL separator and the text. The length of 19 keeps the
  // embedded NUL that a plain string literal would cut off.
  EXPECT_EQ(std::string(text->data.begin(), text->data.end()),
            std::string("Software\0Sigilcraft", 19));

  const auto decoded = gfx::decodePNG(*png);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->dpi, (gfx::ImageResolution{144, 300}));
  // The header says the same without decoding the image data, even when that is damaged.
  std::vector<std::uint8_t> damaged(png->begin(), png->end());
  const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
  damaged[bytes.find("IDAT") + 4] ^= 0xFF; // the deflate stream's first byte
  // readPNGHeader must succeed on input that decodePNG rejects, so header reading cannot depend on
  // inflating the image data.
  const auto header = gfx::readPNGHeader(damaged);
  ASSERT_TRUE(header.ok()) << header.error().text();
  EXPECT_EQ(header->width, 3);
  EXPECT_EQ(header->dpi, (gfx::ImageResolution{144, 300}));
  EXPECT_FALSE(gfx::decodePNG(damaged).ok());
}

TEST(PNGMetadata, EmptySoftwareWritesNoTextAndUnmarkedFilesRead72) {
  gfx::PNGEncodeOptions options;
  // Clearing the default software string is what suppresses the text chunk.
  options.software.clear();
  const auto png = gfx::encodePNG(randomBitmap(2, 2, 4), options);
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(findChunk(pngChunks(*png), "tEXt"), nullptr);
  const auto plain = gfx::decodePNG(readFileBytes(renderDataPath("codec/rgba8.png")));
  ASSERT_TRUE(plain.ok());
  // A fixture with no resolution chunk reads back as 72 dpi on both axes.
  EXPECT_EQ(plain->dpi, (gfx::ImageResolution{72, 72}));
}

struct AlphaDropCase {
  bool opaque;
  bool dropAlphaWhenOpaque;
  int expectedColourType; // 2 RGB, 6 RGBA
};

class PNGAlphaDrop : public ::testing::TestWithParam<AlphaDropCase> {};

TEST_P(PNGAlphaDrop, OnlyOpaqueBitmapsLoseTheirAlphaChannelAndOnlyWhenAsked) {
  const AlphaDropCase& c = GetParam();
  const Bitmap b = randomBitmap(6, 5, 77, c.opaque);
  gfx::PNGEncodeOptions options;
  // Colour type 2 is written only for an opaque bitmap with the option set. sameBitmap then
  // confirms that nothing was lost either way.
  options.dropAlphaWhenOpaque = c.dropAlphaWhenOpaque;
  const auto png = gfx::encodePNG(b, options);
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(findChunk(pngChunks(*png), "IHDR")->data[9], c.expectedColourType);
  const auto decoded = gfx::decodePNG(*png);
  ASSERT_TRUE(decoded.ok());
  EXPECT_TRUE(sameBitmap(decoded->bitmap, b));
}

INSTANTIATE_TEST_SUITE_P(Cases, PNGAlphaDrop,
                         ::testing::Values(AlphaDropCase{true, true, 2},
                                           AlphaDropCase{true, false, 6},
                                           AlphaDropCase{false, true, 6}));

// --- Palette PNGs.

// A palette of `count` colours (the first `translucent` of them translucent) and indices that
// use every colour.
gfx::IndexedImage indexedImage(int width, int height, int count, int translucent) {
  gfx::IndexedImage image;
  image.width = width;
  image.height = height;
  // Entries below translucent get alpha i * 3 (so entry 0 is fully transparent), and all others
  // are opaque. The green channel 255 - i keeps entries distinct for up to 256 colours.
  for (int i = 0; i < count; ++i)
    image.palette.push_back(Rgba8{std::uint8_t(i * 37), std::uint8_t(255 - i), std::uint8_t(i * 5),
                                  std::uint8_t(i < translucent ? i * 3 : 255)});
  for (int i = 0; i < width * height; ++i)
    image.indices.push_back(std::uint8_t((i * 7) % count));
  return image;
}

struct PaletteCase {
  int colours, translucent;
  int bitDepth;
  std::size_t alphaEntries; // 0: no tRNS chunk
};
class PalettePNG : public ::testing::TestWithParam<PaletteCase> {};

// Level 9 and no filtering exercise non-default compression settings on the indexed path.
TEST_P(PalettePNG, SmallestDepthAlphaUpToTheLastTranslucentColourAndEveryPixelKept) {
  const PaletteCase& c = GetParam();
  const gfx::IndexedImage image = indexedImage(13, 5, c.colours, c.translucent);
  gfx::PNGEncodeOptions options;
  options.dpi = {144, 144};
  options.compression.level = 9;
  options.compression.filter = gfx::PNGCompression::Filter::none;
  const auto indexed = gfx::encodeIndexedPNG(image, options);
  ASSERT_TRUE(indexed.ok()) << indexed.error().text();
  const auto chunks = pngChunks(*indexed);
  const Chunk* header = findChunk(chunks, "IHDR");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->data[8], c.bitDepth);
  EXPECT_EQ(header->data[9], 3) << "colour type: palette";
  const Chunk* alpha = findChunk(chunks, "tRNS");
  // Because translucent colours come first, the alpha chunk needs entries only up to the last of
  // them. With 17 colours and 5 translucent, that is 5 entries; with no translucent colours the
  // chunk is left out.
  EXPECT_EQ(alpha ? alpha->data.size() : 0u, c.alphaEntries);
  // Resolution and text come ahead of the palette.
  std::vector<std::string> order;
  for (const Chunk& chunk : chunks)
    if (chunk.type != "IDAT")
      order.push_back(chunk.type);
  const std::vector<std::string> expected =
      c.alphaEntries ? std::vector<std::string>{"IHDR", "pHYs", "tEXt", "PLTE", "tRNS", "IEND"}
                     : std::vector<std::string>{"IHDR", "pHYs", "tEXt", "PLTE", "IEND"};
  EXPECT_EQ(order, expected);

  const auto decoded = gfx::decodePNG(*indexed);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->dpi, (gfx::ImageResolution{144, 144}));
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Rgba8 want = image.palette[image.indices[std::size_t(y * image.width + x)]];
      const Rgba8 got = decoded->bitmap.unpremultipliedPixel(x, y);
      // Translucent colours pass through premultiplication, so their colour channels may not come
      // back exactly; only alpha is compared for them.
      ASSERT_EQ(got.a, want.a) << x << "," << y;
      if (want.a == 255) {
        ASSERT_EQ(got, want) << x << "," << y;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PalettePNG,
                         ::testing::Values(PaletteCase{2, 0, 1, 0}, PaletteCase{4, 1, 2, 1},
                                           PaletteCase{16, 0, 4, 0}, PaletteCase{17, 5, 8, 5},
                                           PaletteCase{256, 256, 8, 256}));

TEST(PalettePNG, MismatchedIndicesOrPalettesAreRefused) {
  gfx::PNGEncodeOptions options;
  gfx::IndexedImage image = indexedImage(4, 4, 3, 0);
  // One index too few for 4 x 4 pixels is a length error.
  image.indices.pop_back();
  EXPECT_EQ(gfx::encodeIndexedPNG(image, options).error().code, ErrorCode::BadLength);
  image = indexedImage(4, 4, 3, 0);
  // Index 3 is out of range for a 3-colour palette; it is reported as Corrupt, not BadLength.
  image.indices[5] = 3; // outside the palette
  EXPECT_EQ(gfx::encodeIndexedPNG(image, options).error().code, ErrorCode::Corrupt);
  image = indexedImage(4, 4, 3, 0);
  image.palette.clear();
  EXPECT_EQ(gfx::encodeIndexedPNG(image, options).error().code, ErrorCode::BadLength);
  image = indexedImage(4, 4, 3, 0);
  // An empty palette and one with more than 256 entries are both refused as BadLength.
  image.palette.resize(257);
  EXPECT_EQ(gfx::encodeIndexedPNG(image, options).error().code, ErrorCode::BadLength);
}

// Every filter and strategy writes the same pixels; only the size differs.
TEST(PNGCompressionSettings, EveryCombinationRoundTripsExactly) {
  using C = gfx::PNGCompression;
  const Bitmap b = randomBitmap(31, 17, 5);
  // 5 filters, 4 strategies and 2 levels give 40 encodings, and each must decode to the same
  // bytes.
  for (const C::Filter filter :
       {C::Filter::adaptive, C::Filter::none, C::Filter::sub, C::Filter::up, C::Filter::paeth})
    for (const C::Strategy strategy : {C::Strategy::automatic, C::Strategy::standard,
                                       C::Strategy::filtered, C::Strategy::runLength})
      for (const int level : {1, 9}) {
        gfx::PNGEncodeOptions options;
        options.compression = C{filter, level, 8, strategy};
        const auto png = gfx::encodePNG(b, options);
        ASSERT_TRUE(png.ok());
        const auto decoded = gfx::decodePNG(*png);
        ASSERT_TRUE(decoded.ok());
        EXPECT_TRUE(sameBitmap(decoded->bitmap, b))
            << int(filter) << " " << int(strategy) << " " << level;
      }
}

// One encoding serves elements that differ only in resolution: the rewritten "pHYs" must carry
// a valid checksum (a reader drops an ancillary chunk whose checksum is wrong and reads 72).
TEST(PNGResolution, RewritingKeepsPixelsAndReadsBackForFullColourAndPalette) {
  const Bitmap b = randomBitmap(9, 7, 3);
  gfx::PNGEncodeOptions options;
  options.dpi = {72, 72};
  ByteBuffer full = gfx::encodePNG(b, options).value();
  ByteBuffer palette = gfx::encodeIndexedPNG(indexedImage(9, 7, 5, 2), options).value();
  for (ByteBuffer* png : {&full, &palette}) {
    const auto before = gfx::decodePNG(*png).value();
    const std::size_t size = png->size();
    // The rewrite happens in place: the file size must not change, and the pixels must stay the
    // same.
    ASSERT_TRUE(gfx::setPNGResolution(*png, {216, 144}).ok());
    EXPECT_EQ(png->size(), size);
    const auto after = gfx::decodePNG(*png);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after->dpi, (gfx::ImageResolution{216, 144}));
    EXPECT_TRUE(sameBitmap(after->bitmap, before.bitmap));
  }
}

TEST(PNGResolution, BytesThatAreNoPNGOrCarryNoResolutionAreRefused) {
  ByteBuffer text{'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'};
  EXPECT_EQ(gfx::setPNGResolution(text, {144, 144}).error().code, ErrorCode::BadMagic);
  // A PNG of another writer without "pHYs": the header, then the end.
  ByteBuffer bare = gfx::encodePNG(randomBitmap(4, 4, 1), {}).value();
  const auto chunks = pngChunks(bare);
  ByteBuffer stripped(bare.begin(), bare.begin() + 8);
  std::size_t pos = 8;
  for (const Chunk& chunk : chunks) {
    const std::size_t length = 12 + chunk.data.size();
    // Kept chunks are copied byte for byte, so their checksums stay valid. pos tracks the offset
    // in the source because pngChunks returns only types and data.
    if (chunk.type != "pHYs")
      stripped.insert(stripped.end(), bare.begin() + std::ptrdiff_t(pos),
                      bare.begin() + std::ptrdiff_t(pos + length));
    pos += length;
  }
  ASSERT_TRUE(gfx::decodePNG(stripped).ok());
  // The file decodes fine, but setPNGResolution refuses it because there is no existing resolution
  // chunk to rewrite, which is consistent with the unchanged size asserted above.
  EXPECT_EQ(gfx::setPNGResolution(stripped, {144, 144}).error().code, ErrorCode::Unsupported);
}

struct TIFFTags {
  // Zero defaults remain when a tag is absent or the file cannot be opened, so the comparisons in
  // the test then fail instead of throwing.
  std::uint16_t compression = 0;
  float xres = 0, yres = 0;
  std::uint16_t unit = 0;
  std::string software;
};

// Reads the first page's tags with libtiff itself, from a temporary file.
TIFFTags readTags(const ByteBuffer& bytes) {
  // The bytes are written to a temporary path so that libtiff can open them by name.
  char path[] = "/tmp/sigil-codec-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0)
    throw std::runtime_error("mkstemp");
  close(fd);
  {
    // The inner scope closes and flushes the stream before TIFFOpen reads the file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  TIFFTags tags;
  TIFF* tif = TIFFOpen(path, "r");
  if (tif) {
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &tags.compression);
    // libtiff returns the resolution tags as float, hence the float fields.
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &tags.xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &tags.yres);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &tags.unit);
    char* software = nullptr;
    if (TIFFGetField(tif, TIFFTAG_SOFTWARE, &software) && software)
      tags.software = software;
    TIFFClose(tif);
  }
  std::remove(path);
  return tags;
}

TEST(TIFFMetadata, CompressionResolutionAndSoftwareTags) {
  const Bitmap b = randomBitmap(7, 3, 5);
  for (const bool lzw : {false, true}) {
    // software is left at its default, which the check below expects to be written into the tag.
    const auto tiff = gfx::encodeTIFF(std::span(&b, 1), {.dpi = {144, 72}, .lzw = lzw});
    ASSERT_TRUE(tiff.ok());
    const TIFFTags tags = readTags(*tiff);
    EXPECT_EQ(tags.compression, lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
    EXPECT_FLOAT_EQ(tags.xres, 144);
    EXPECT_FLOAT_EQ(tags.yres, 72);
    EXPECT_EQ(tags.unit, RESUNIT_INCH);
    EXPECT_EQ(tags.software, "Sigilcraft");
    const auto decoded = gfx::decodeTIFF(*tiff);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->front().dpi, (gfx::ImageResolution{144, 72}));
  }
}

TEST(JPEGMetadata, DensityRoundTripsInDotsPerInch) {
  const auto jpeg = gfx::encodeJPEG(solidBitmap(4, 4, {10, 20, 30, 255}), {.dpi = {144, 96}});
  ASSERT_TRUE(jpeg.ok());
  const auto decoded = gfx::decodeJPEG(*jpeg);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->dpi, (gfx::ImageResolution{144, 96}));
}

TEST(Encoders, EmptyBitmapsAreRefused) {
  // A default-constructed Bitmap has no pixels.
  const Bitmap empty;
  EXPECT_EQ(gfx::encodePNG(empty).error().code, ErrorCode::BadLength);
  EXPECT_EQ(gfx::encodeJPEG(empty).error().code, ErrorCode::BadLength);
  EXPECT_EQ(gfx::encodeTIFF(std::span(&empty, 1)).error().code, ErrorCode::BadLength);
  // An empty list of pages is refused in the same way as an empty page.
  EXPECT_EQ(gfx::encodeTIFF({}).error().code, ErrorCode::BadLength);
}

} // namespace
