// Hand-built bad input: each case has a defined result and an exact diagnostic line.
#include "IconTestSupport.h"
#include "iconfile/ByteWriter.h"
#include "iconfile/iconReader.h"
#include "support/CapturingSink.h"

#include <gtest/gtest.h>

#include <functional>

using namespace icontest;

namespace {

// Builds an ICNS file: the tag "icns", a big-endian 32-bit declared total length, then the parts
// appended unchanged. The declared length is written as given and never computed, so a case can
// make it disagree with the real size. For example, icns(100000, ...) below declares 100000 while
// the data is 8 + 1032 + 264 = 1304 bytes.
Bytes icns(std::uint32_t declared, std::initializer_list<Bytes> parts) {
  ByteWriter w;
  w.fourCC("icns");
  w.u32BE(declared);
  for (const Bytes& p : parts)
    w.bytes(p);
  return w.release();
}

// Builds one ICNS chunk: its four-character type, a big-endian length, then the data. The length
// is not checked against the data. It is signed so that negative lengths can be written: the cast
// stores -16 as 0xFFFFFFF0.
Bytes chunk(const char* type, std::int32_t length, Bytes data) {
  ByteWriter w;
  w.fourCC(type);
  w.u32BE(std::uint32_t(length));
  w.bytes(data);
  return w.release();
}

// A file of directory entries (width, offset, length) followed by `tail`.
Bytes ico(std::uint16_t count, std::vector<std::array<std::uint32_t, 3>> entries, Bytes tail) {
  ByteWriter w;
  // The six-byte ICO header: reserved 0, type 1, then `count`. The count is written separately
  // from `entries`, so a case can declare more entries than it writes.
  w.u16LE(0);
  w.u16LE(1);
  w.u16LE(count);
  // Each directory entry is 16 bytes: width, height (the same value), two zero bytes, 1 plane, 32
  // bits, then length and offset little-endian. The tuple lists offset before length, but the file
  // stores length first.
  for (const auto& [width, offset, length] : entries) {
    // Only the low 8 bits of the width are stored.
    w.u8(std::uint8_t(width));
    w.u8(std::uint8_t(width));
    w.zeros(2);
    w.u16LE(1);
    w.u16LE(32);
    w.u32LE(length);
    w.u32LE(offset);
  }
  w.bytes(tail);
  return w.release();
}

// A one-entry .ico file whose entry is `entry`.
Bytes icoWith(const Bytes& entry) {
  // The header (6 bytes) plus one entry (16 bytes) is 22 bytes, so the entry's data starts right
  // after the directory, at offset 22.
  return ico(1, {{16, 22, std::uint32_t(entry.size())}}, entry);
}

// Builds a 40-byte bitmap header: header size, width, stored height, 1 plane and the bit count,
// then 24 zero bytes for the remaining fields, then `rest`. The stored height covers the colour
// rows and the mask rows. The expected messages halve it: a stored 32 reports 16, -32 reports -16,
// and 0x7FFFFFFE (2147483646) reports 1073741823.
Bytes bitmap(std::int32_t width, std::int32_t storedHeight, std::uint16_t bits, Bytes rest,
             std::uint32_t headerSize = 40) {
  ByteWriter w;
  w.u32LE(headerSize);
  w.i32LE(width);
  w.i32LE(storedHeight);
  w.u16LE(1);
  w.u16LE(bits);
  w.zeros(24);
  w.bytes(rest);
  return w.release();
}

// A PNG signature and header declaring the size, then nothing of use.
Bytes pngHeader(std::uint32_t width, std::uint32_t height, Bytes tail = {}) {
  // The PNG signature (8 bytes) and an IHDR chunk: length 13, tag, width, height, then depth 8 and
  // colour type 6 followed by seven zeros. These are the last three IHDR fields plus four bytes
  // where the chunk CRC sits. The whole is 8 + 4 + 4 + 13 + 4 = 33 bytes, which is why the ic07
  // case sizes its chunk as 8 + 33 and the ICO case reports "133 bytes" for 100 bytes of tail.
  ByteWriter w;
  w.bytes(Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  w.u32BE(13);
  w.fourCC("IHDR");
  w.u32BE(width);
  w.u32BE(height);
  w.bytes(Bytes{8, 6, 0, 0, 0, 0, 0, 0, 0});
  w.bytes(tail);
  return w.release();
}

// One hand-built input with its exact expected outcome.
struct BadInput {
  std::string name;
  std::function<Bytes()> bytes;
  bool isICNS;
  // A non-negative value is the exact element count the reader must return.
  int elements; // -1: the file is refused
  // For each element in order: the decoded picture's width, or 0 for no picture.
  std::vector<int> pictureWidths;
  // The exact lines the capturing sink must hold after both reading and decoding. `errors` is the
  // exact contents of the reader's error vector, empty by default.
  std::vector<std::string> log;
  std::vector<std::string> errors = {};
};

// Lets gtest print a case by its name in failure output.
std::ostream& operator<<(std::ostream& out, const BadInput& c) {
  return out << c.name;
}

class BadInputCase : public ::testing::TestWithParam<BadInput> {};

// Reads the bytes with the chosen reader and checks refusal or the element count. It then decodes
// every element and compares each picture's width against the table. Last, it compares the whole
// log and the error list for equality, so an extra or reworded line fails the case.
TEST_P(BadInputCase, ResultAndDiagnostic) {
  const BadInput& c = GetParam();
  // The sink exists before the read and is checked after decoding, so `log` must list messages
  // from both the reader and IconIO::pictureValue, in order.
  CapturingSink sink;
  std::vector<std::string> errors;
  const Bytes data = c.bytes();
  const auto reader =
      c.isICNS ? iconReader::readICNSData(data, errors) : iconReader::readICOData(data, errors);
  if (c.elements < 0) {
    EXPECT_FALSE(reader);
  } else {
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->count(), std::size_t(c.elements));
    // Guards the case table: it needs one width per element.
    ASSERT_EQ(c.pictureWidths.size(), reader->count());
    for (std::size_t i = 0; i < reader->count(); ++i) {
      // A null picture counts as width 0, matching the table's "no picture" entries.
      const IconPicturePtr picture = IconIO::pictureValue(*reader->elements[i]);
      EXPECT_EQ(picture ? picture->width() : 0, c.pictureWidths[i]) << "element " << i;
    }
  }
  EXPECT_EQ(sink.lines(), c.log);
  EXPECT_EQ(errors, c.errors);
}

const std::string kCorrupt = "iconReader.readICNSFile corrupted element";
const std::string kLengths =
    "iconReader.readICNSFile file lengths do not match, proceeding with caution.";
// A 16 x 16 mask of one byte per pixel (256 bytes) and 16 x 16 pixels of four bytes each (1024
// bytes), all 255.
const Bytes kMask16(256, 255);
const Bytes kARGB16(16 * 16 * 4, 255);

INSTANTIATE_TEST_SUITE_P(
    ICNS, BadInputCase,
    ::testing::Values(
        BadInput{"TooShortForAHeader",
                 [] {
                   // Three bytes, shorter than the eight-byte ICNS header.
                   return Bytes{'i', 'c', 'n'};
                 },
                 true,
                 -1,
                 {},
                 {},
                 {"The file data is not ICNS data."}},
        BadInput{"NotICNS",
                 [] { return Bytes{0x89, 'P', 'N', 'G', 0, 0, 0, 8}; },
                 true,
                 -1,
                 {},
                 {},
                 {"The file data is not ICNS data."}},
        BadInput{
            "DeclaredLengthBeyondTheData",
            [] {
              // The two chunks really total 1304 bytes. The reader is expected to warn about the
              // lengths yet still return the is32 colour chunk and s8mk mask as one 16-pixel-wide
              // element.
              return icns(100000, {chunk("is32", 8 + 1024, kARGB16), chunk("s8mk", 264, kMask16)});
            },
            true,
            1,
            {16},
            {kLengths}},
        BadInput{"DeclaredLengthShortStopsThere",
                 [] {
                   // Declares 8 + 1032 = 1040 bytes, ending right after the is32 chunk, while the
                   // data goes on to 1304. The expected result is one element that decodes to no
                   // picture, with "has no data" logged.
                   return icns(8 + 1032,
                               {chunk("is32", 8 + 1024, kARGB16), chunk("s8mk", 264, kMask16)});
                 },
                 true,
                 1,
                 {0},
                 {kLengths, "IconIO.pictureValue \"is32\" has no data."}},
        BadInput{"ChunkLengthBelowEight",
                 [] { return icns(16, {chunk("ic07", 4, {})}); },
                 true,
                 0,
                 {},
                 {kCorrupt}},
        BadInput{"NegativeChunkLength",
                 [] { return icns(16, {chunk("ic07", -16, {})}); },
                 true,
                 0,
                 {},
                 {kCorrupt}},
        BadInput{"ChunkPastTheEnd",
                 [] {
                   // The declared file length 20 matches the data (8 + 8 + 4), but the chunk
                   // claims 100 bytes with only 4 present. The expected log has the corrupt line
                   // twice and no element.
                   return icns(20, {chunk("ic07", 100, {1, 2, 3, 4})});
                 },
                 true,
                 0,
                 {},
                 {kCorrupt, kCorrupt}},
        BadInput{"HeaderCutShort",
                 [] {
                   // Eight header bytes plus three more: a chunk header cut off before its type is
                   // complete.
                   return icns(11, {Bytes{'i', 'c', '0'}});
                 },
                 true,
                 0,
                 {},
                 {kCorrupt}},
        BadInput{"RunLengthDataEndsEarly",
                 [] {
                   // The totals agree (8 + 17 + 264), so no length warning is expected. The is32
                   // chunk holds only 9 data bytes, far fewer than a 16 x 16 picture's channels
                   // need. It still decodes at width 16, with the remainder logged as black.
                   return icns(8 + 17 + 264,
                               {chunk("is32", 17, Bytes{0xFF, 1, 0x05, 1, 2, 3, 4, 5, 6}),
                                chunk("s8mk", 264, kMask16)});
                 },
                 true,
                 1,
                 {16},
                 {"IconIO.decomposeByteRunData the run-length data for \"is32\" ends before its "
                  "channels are complete; the rest is black."}},
        BadInput{"MaskShorterThanTheImage",
                 [] {
                   // The s8mk chunk is 8 header bytes plus 10 data bytes, against the 256 a 16 x
                   // 16 mask needs. This gives the "10 of 256" in the expected line.
                   return icns(8 + 1032 + 18,
                               {chunk("is32", 8 + 1024, kARGB16), chunk("s8mk", 18, Bytes(10, 0))});
                 },
                 true,
                 1,
                 {16},
                 {"IconIO.decomposeByteRunData the mask for \"is32\" holds 10 of 256 bytes; the "
                  "rest stays opaque."}},
        BadInput{"TaggedARGBEndsBeforeTheLastPixel",
                 [] {
                   // The 1024 data bytes start with the four-byte "ARGB" tag. That leaves 1020
                   // bytes, four short of 256 pixels x 4 bytes, so the last pixel is incomplete.
                   Bytes argb(16 * 16 * 4, 255);
                   // Copies the four characters of "ARGB" into the first four data bytes; its
                   // terminating NUL is not copied.
                   std::copy_n("ARGB", 4, argb.begin());
                   return icns(8 + 1032 + 264,
                               {chunk("is32", 8 + 1024, argb), chunk("s8mk", 264, kMask16)});
                 },
                 true,
                 1,
                 {16},
                 {"IconIO.decomposeByteRunData the ARGB data for \"is32\" ends before its last "
                  "pixel; the rest stays transparent."}},
        BadInput{
            "PNGDeclaringAHugeImage",
            [] { return icns(8 + 8 + 33, {chunk("ic07", 8 + 33, pngHeader(100000, 100000))}); },
            true,
            1,
            {128},
            {"decodeIconImageData the PNG data declares 100000 x 100000 pixels, outside 1 "
             "to 16384.",
             "IconIO.pictureValue invalid data \"ic07\" 128x128 trying as bitmap data.",
             "IconIO.decomposeByteRunData the run-length data for \"ic07\" ends before its "
             "channels are complete; the rest is black."}}),
    [](const auto& param) { return param.param.name; });

// ICO cases use `ico` and `icoWith`, where directory counts, offsets and lengths are written as
// given.
INSTANTIATE_TEST_SUITE_P(
    ICO, BadInputCase,
    ::testing::Values(
        BadInput{"Empty",
                 [] { return Bytes{}; },
                 false,
                 -1,
                 {},
                 {},
                 {"The file data is not Windows ICO data."}},
        BadInput{"DirectoryEndsEarly",
                 [] {
                   // The file is 22 bytes: a header declaring 3 entries, one 16-byte entry, and no
                   // data. The reader is expected to keep the one entry it found, whose
                   // zero-length data decodes to no picture.
                   return ico(3, {{16, 22, 0}}, {});
                 },
                 false,
                 1,
                 {0},
                 {"iconReader.readICOFile the directory of 3 entries ends after 1.",
                  "IconIO.decomposeMSICO the ico data for 16 is in a format we don't "
                  "understand."}},
        BadInput{"OffsetOutsideTheFile",
                 [] {
                   // The file is 6 + 16 + 10 = 32 bytes, so offset 4000 lies outside it. The entry
                   // is skipped, leaving no elements.
                   return ico(1, {{16, 4000, 10}}, Bytes(10, 0));
                 },
                 false,
                 0,
                 {},
                 {"iconReader.readICOFile the data of entry 1 (16 x 16) lies outside the file: "
                  "offset 4000, length 10, file 32 bytes; skipped."}},
        BadInput{"LengthOutsideTheFile",
                 [] {
                   // The file is 6 + 32 + 1 = 39 bytes. The first entry's length 0xFFFFFFFF
                   // (4294967295) runs past it and is skipped. The second entry's one byte at
                   // offset 38 is in range but in no known format.
                   return ico(2, {{16, 38, 0xFFFFFFFF}, {32, 38, 1}}, Bytes{0});
                 },
                 false,
                 1,
                 {0},
                 {"iconReader.readICOFile the data of entry 1 (16 x 16) lies outside the file: "
                  "offset 38, length 4294967295, file 39 bytes; skipped.",
                  "IconIO.decomposeMSICO the ico data for 32 is in a format we don't "
                  "understand."}},
        BadInput{"UnknownBitmapHeader",
                 [] { return icoWith(bitmap(16, 32, 32, {}, 12)); },
                 false,
                 1,
                 {0},
                 {"IconIO.decomposeMSICO the ico data for 16 is in a format we don't "
                  "understand."}},
        BadInput{"ZeroWidth",
                 [] { return icoWith(bitmap(0, 32, 32, {})); },
                 false,
                 1,
                 {0},
                 {"IconIO.decomposeMSICO Unable to create an image with the dimensions 0 x 16"}},
        BadInput{"NegativeHeight",
                 [] { return icoWith(bitmap(16, -32, 32, {})); },
                 false,
                 1,
                 {0},
                 {"IconIO.decomposeMSICO Unable to create an image with the dimensions 16 x "
                  "-16"}},
        BadInput{"WidthAboveTheCap",
                 [] { return icoWith(bitmap(20000, 32, 32, {})); },
                 false,
                 1,
                 {0},
                 {"IconIO.decomposeMSICO Unable to create an image with the dimensions 20000 x "
                  "16"}},
        BadInput{"HeightAboveTheCap",
                 [] { return icoWith(bitmap(16, 0x7FFFFFFE, 32, {})); },
                 false,
                 1,
                 {0},
                 {"IconIO.decomposeMSICO Unable to create an image with the dimensions 16 x "
                  "1073741823"}},
        BadInput{"PixelsShorterThanTheImage",
                 [] { return icoWith(bitmap(16, 32, 32, Bytes(100, 0xFF))); },
                 false,
                 1,
                 {0},
                 {"IconIO.decomposeMSICO the ico data for 16 holds 100 bytes of pixels, fewer "
                  "than the 1024 its 16 x 16 pixels of 32 bits need."}},
        BadInput{"HugeBlankTwentyFourBitEntry",
                 [] { return icoWith(bitmap(12560, 30000, 24, {})); },
                 false,
                 1,
                 {0},
                 {"IconIO.decomposeMSICO the ico data for 16 holds 0 bytes of pixels, fewer "
                  "than the 565200000 its 12560 x 15000 pixels of 24 bits need."}},
        BadInput{"PaletteShorterThanDeclared",
                 [] { return icoWith(bitmap(16, 32, 8, Bytes(100, 0xFF))); },
                 false,
                 1,
                 {0},
                 {"IconIO.decomposeMSICO the ico data for 16 ends before its palette entries "
                  "are complete."}},
        BadInput{"AndMaskShorterThanTheImage",
                 [] { return icoWith(bitmap(16, 32, 8, Bytes(1024 + 256 + 10, 0))); },
                 false,
                 1,
                 {16},
                 {"IconIO.decomposeMSICO the ico data for 16 ends before its mask rows are "
                  "complete; the rest stays opaque."}},
        BadInput{"PNGDeclaringMoreThanItsDataCanHold",
                 [] { return icoWith(pngHeader(16384, 16384, Bytes(100, 0))); },
                 false,
                 1,
                 {0},
                 {"decodeIconImageData the PNG data declares 16384 x 16384 pixels, more than "
                  "its 133 bytes can hold.",
                  "IconIO.decomposeMSICO the icon data for 16 claims to be PNG, but fails to "
                  "decompress."}},
        BadInput{"PNGOfZeroWidth",
                 [] { return icoWith(pngHeader(0, 16, Bytes(4, 0))); },
                 false,
                 1,
                 {0},
                 {"decodeIconImageData the PNG data declares 0 x 16 pixels, outside 1 to "
                  "16384.",
                  "IconIO.decomposeMSICO the icon data for 16 claims to be PNG, but fails to "
                  "decompress."}},
        BadInput{"PNGChunkLongerThanItsData",
                 [] {
                   // A valid-looking header followed by an IDAT chunk of length 4. Its 4 data
                   // bytes and the 4 CRC bytes are all 0x78.
                   ByteWriter w;
                   w.bytes(pngHeader(16, 16));
                   w.u32BE(4);
                   w.fourCC("IDAT");
                   w.bytes(Bytes(8, 0x78));
                   // 0x3C000025 is 1006632997 bytes, against the 10 bytes written after the tag.
                   w.u32BE(0x3C000025);
                   w.fourCC("tEXt");
                   w.bytes(Bytes(10, 0));
                   return icoWith(w.release());
                 },
                 false,
                 1,
                 {0},
                 {"decodeIconImageData the PNG data's \"tEXt\" chunk declares 1006632997 "
                  "bytes, more than the 10 left.",
                  "IconIO.decomposeMSICO the icon data for 16 claims to be PNG, but fails to "
                  "decompress."}},
        BadInput{"BrokenPNG",
                 [] {
                   // An IDAT chunk of 40 bytes plus 4 CRC bytes, all 7. A zlib stream's first byte
                   // must name method 8, so the data cannot decompress. Only the final
                   // decompression line is expected, with no header complaint.
                   ByteWriter w;
                   w.bytes(pngHeader(16, 16));
                   w.u32BE(40);
                   w.fourCC("IDAT");
                   w.bytes(Bytes(44, 7));
                   return icoWith(w.release());
                 },
                 false,
                 1,
                 {0},
                 {"IconIO.decomposeMSICO the icon data for 16 claims to be PNG, but fails to "
                  "decompress."}}),
    [](const auto& param) { return param.param.name; });

} // namespace
