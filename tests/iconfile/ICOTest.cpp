/*
 * Tests ICO writing and reading. A file is a 6-byte header and a 16-byte directory entry per
 * image, followed by the images back to back. The writer stores the 256-pixel image as PNG and
 * smaller ones as 32-bit bitmaps with a 1-bit AND mask. The reader is checked on the writer's own
 * output and on hand-built bitmap entries of 1, 4, 8, 24 and 32 bits. The helpers directory,
 * icoFile and bitmapHeader parse or build these raw structures, and readSingle turns a one-entry
 * file into its picture.
 */
#include "IconTestSupport.h"
#include "iconfile/ByteReader.h"
#include "iconfile/ByteWriter.h"
#include "iconfile/iconReader.h"
#include "iconfile/iconWriter.h"
#include "support/CapturingSink.h"

#include <gtest/gtest.h>

using namespace icontest;

namespace {

// Fields of one 16-byte directory entry, all little-endian. A width or height byte of 0 stands for
// 256.
struct DirectoryEntry {
  int width, height, colorCount, planes, bitCount;
  std::uint32_t length, offset;
};

// Skips the reserved and type words and reads the entry count, then that many entries, skipping
// the reserved byte in each. Reads are dereferenced unchecked, so the file must hold the whole
// directory.
std::vector<DirectoryEntry> directory(const Bytes& file) {
  ByteReader in(file);
  in.skip(4);
  const int count = *in.readU16LE();
  std::vector<DirectoryEntry> out;
  for (int i = 0; i < count; ++i) {
    DirectoryEntry e{};
    e.width = *in.readU8();
    e.height = *in.readU8();
    e.colorCount = *in.readU8();
    in.skip(1);
    e.planes = *in.readU16LE();
    e.bitCount = *in.readU16LE();
    e.length = *in.readU32LE();
    e.offset = *in.readU32LE();
    out.push_back(e);
  }
  return out;
}

TEST(ICOWriter, DirectoryOffsetsAndEntryForms) {
  iconWriter writer;
  for (int size : {256, 48, 32, 16})
    writer.setPicture(std::to_string(size), makePicture(size, size, unsigned(size)));
  const Bytes file = writer.createICOData();
  // Reserved 0, type 1 for an icon, and four entries, each as a little-endian 16-bit word.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), (Bytes{0, 0, 1, 0, 4, 0}));
  const auto entries = directory(file);
  ASSERT_EQ(entries.size(), 4u);
  // The first image starts right after the header and the directory: 6 + 4 × 16 = 70.
  std::uint32_t offset = 70;
  const int widths[] = {0, 48, 32, 16};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i].width, widths[i]);
    EXPECT_EQ(entries[i].height, widths[i]);
    EXPECT_EQ(entries[i].planes, 1);
    EXPECT_EQ(entries[i].bitCount, 32);
    EXPECT_EQ(entries[i].offset, offset);
    offset += entries[i].length;
  }
  // Images are stored without gaps, so the last one ends exactly at the end of the file.
  EXPECT_EQ(offset, file.size());
  EXPECT_EQ(Bytes(file.begin() + 70, file.begin() + 74), (Bytes{0x89, 'P', 'N', 'G'}));
  // Bitmap entries: pixels, then a 1-bit AND mask with rows padded to 4 bytes.
  EXPECT_EQ(entries[1].length, 40u + 48 * 48 * 4 + 48 * 8);
  // A 32-pixel mask row is 4 bytes, already a multiple of four.
  EXPECT_EQ(entries[2].length, 40u + 32 * 32 * 4 + 32 * 4);
  // 40 + 16 × 16 × 4 + 16 × 4 = 1128, since each 16-bit mask row of 2 bytes is padded to 4.
  EXPECT_EQ(entries[3].length, 1128u);
}

TEST(ICOWriter, SixteenPixelBitmapEntryLayout) {
  const IconPicturePtr picture = makePicture(16, 16, 3);
  iconWriter writer;
  writer.setPicture("16", picture);
  const Bytes entry = *iconWriter::ICO32BMPData(*writer.elements[0]);
  ASSERT_EQ(entry.size(), 1128u);
  ByteReader in(entry);
  EXPECT_EQ(*in.readU32LE(), 40u);
  EXPECT_EQ(*in.readI32LE(), 16);
  // Stored height is twice the image height, because the bitmap counts the mask rows too.
  EXPECT_EQ(*in.readI32LE(), 32);
  EXPECT_EQ(*in.readU16LE(), 1);
  EXPECT_EQ(*in.readU16LE(), 32);
  EXPECT_EQ(*in.readU32LE(), 0u);
  EXPECT_EQ(*in.readU32LE(), 16u * 16 * 4);
  // The first stored pixel is the bottom-left one, as blue, green, red, alpha.
  const auto s = iconpixels::straightAt(picture->bitmap, 0, 15);
  EXPECT_EQ((Bytes{entry[40], entry[41], entry[42], entry[43]}), (Bytes{s.b, s.g, s.r, s.a}));
  // AND mask: bottom row first, a set bit where alpha is 0.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The mask starts after the 40-byte header and the 1024 pixel bytes, with the bottom row
      // first and 4 bytes a row. Pixel (9, 0) is in byte 40 + 1024 + 60 + 1 = 1125, bit 6, the
      // most significant bit first.
      const std::size_t byte = 40 + 1024 + std::size_t(15 - y) * 4 + std::size_t(x) / 8;
      const bool set = (entry[byte] >> (7 - x % 8)) & 1;
      ASSERT_EQ(set, iconpixels::straightAt(picture->bitmap, x, y).a == 0) << x << "," << y;
    }
  // Only 2 of a mask row's 4 bytes are used at width 16; the rest must be zero.
  EXPECT_EQ(entry[40 + 1024 + 2], 0) << "padding";
}

// Every element kind the writer makes reads back, alpha intact; odd sizes included.
TEST(ICOWriter, RoundTripKeepsPixelsAndAlpha) {
  iconWriter writer;
  const int sizes[] = {256, 48, 32, 24, 20, 16, 3};
  for (int size : sizes)
    writer.setPicture(std::to_string(size), makePicture(size, size, unsigned(size)));
  writer.setPicture("wide", makePicture(40, 12, 5));
  std::vector<std::string> errors;
  const auto reader = iconReader::readICOData(writer.createICOData(), errors);
  ASSERT_TRUE(reader);
  // One element per square size plus the 40 × 12 picture, in the order they were added.
  ASSERT_EQ(reader->count(), std::size(sizes) + 1);
  for (std::size_t i = 0; i < reader->count(); ++i) {
    IconElement& e = *reader->elements[i];
    // Every element read from ICO reports 96 dpi.
    EXPECT_EQ(e.dpi, 96);
    EXPECT_TRUE(picturesMatch(IconIO::pictureValue(e).get(),
                              IconIO::pictureValue(*writer.elements[i]).get(), 0))
        << writer.elements[i]->identifierText();
  }
  // The identifier read from the directory is the number 256, not the string used when writing.
  EXPECT_EQ(reader->elements[0]->identifier, Value(256));
  EXPECT_EQ(reader->pictureViaIdentifier("256")->width(), 256);
}

TEST(ICOReader, CursorIsRefused) {
  std::vector<std::string> errors;
  // Type 2 in the header marks a cursor file, which is refused with the "not ICO" message.
  EXPECT_FALSE(iconReader::readICOData(Bytes{0, 0, 2, 0, 0, 0}, errors));
  EXPECT_EQ(errors, (std::vector<std::string>{"The file data is not Windows ICO data."}));
}

// A one-entry file around a hand-built bitmap entry.
Bytes icoFile(const Bytes& entry, std::uint8_t width, std::uint8_t height, std::uint8_t colorCount,
              std::uint16_t bitCount) {
  ByteWriter w;
  w.u16LE(0);
  w.u16LE(1);
  w.u16LE(1);
  w.u8(width);
  w.u8(height);
  w.u8(colorCount);
  w.u8(0);
  w.u16LE(1);
  w.u16LE(bitCount);
  w.u32LE(std::uint32_t(entry.size()));
  w.u32LE(22);
  w.bytes(entry);
  return w.release();
}

// Writes the 40-byte bitmap header. storedHeight should be twice the visible height so that it
// covers the mask rows. The 16 zero bytes cover compression, image size and the two resolution
// fields, and the last 4 hold the important-colour count. It returns the writer so callers can
// append a palette, pixels and mask.
ByteWriter bitmapHeader(int width, int storedHeight, int bitCount, std::uint32_t coloursUsed = 0) {
  ByteWriter w;
  w.u32LE(40);
  w.i32LE(width);
  w.i32LE(storedHeight);
  w.u16LE(1);
  w.u16LE(std::uint16_t(bitCount));
  w.zeros(16);
  w.u32LE(coloursUsed);
  w.zeros(4);
  return w;
}

// Expects exactly one element and returns null otherwise, so an ASSERT in the caller stops the
// case instead of dereferencing a bad result.
IconPicturePtr readSingle(const Bytes& file) {
  std::vector<std::string> errors;
  const auto reader = iconReader::readICOData(file, errors);
  EXPECT_TRUE(reader && reader->count() == 1);
  return reader && reader->count() == 1 ? IconIO::pictureValue(*reader->elements[0]) : nullptr;
}

TEST(ICOReader, ZeroWidthByteIsTheNumber256) {
  iconWriter writer;
  writer.setPicture("x", makePicture(256, 256));
  std::vector<std::string> errors;
  const auto reader = iconReader::readICOData(writer.createICOData(), errors);
  ASSERT_EQ(reader->count(), 1u);
  // A directory byte of 0 is read as 256 in the identifier, in the size and in the stored header
  // alike.
  EXPECT_EQ(reader->elements[0]->identifier, Value(256));
  EXPECT_EQ(reader->elements[0]->size, (IconSize{256, 256}));
  EXPECT_EQ(reader->elements[0]->icoHeader->width, 256);
}

// Bitmap entries of every depth below 32 bits, hand-built: rows bottom first, padded to four
// bytes, an AND mask after the colours (1 marks a transparent pixel).
struct Probe {
  int x, row;
  gfx::Rgba8 colour;
  // Message shown when the probe fails.
  const char* why = "";
};
struct DepthCase {
  const char* name;
  std::uint8_t width, height, colorCount;
  int bitCount;
  // Builds the bitmap entry bytes, starting with the bitmap header.
  Bytes (*entry)();
  std::vector<Probe> probes;
};

class ICODepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(ICODepth, DecodesPaletteIndexesAndMask) {
  const DepthCase& c = GetParam();
  // Probe rows count from the top, so row 1 of a 2-pixel-high icon is the first row stored.
  const IconPicturePtr p =
      readSingle(icoFile(c.entry(), c.width, c.height, c.colorCount, std::uint16_t(c.bitCount)));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width(), c.width);
  for (const Probe& probe : c.probes)
    EXPECT_EQ(p->bitmap.pixel(probe.x, probe.row), probe.colour)
        << "x=" << probe.x << " row=" << probe.row << " " << probe.why;
}

INSTANTIATE_TEST_SUITE_P(
    Depths, ICODepth,
    ::testing::Values(
        DepthCase{"twentyFourBitsTakeAlphaFromTheAndMask",
                  6,
                  2,
                  0,
                  24,
                  [] {
                    ByteWriter entry = bitmapHeader(6, 4, 24); // 18 bytes a row, 2 of padding
                    // Pixel 0 is stored blue 10, green 20, red 30 and reads back as (30, 20, 10).
                    // Pixel 5 sits at bytes 15 to 17, giving (3, 2, 1).
                    entry.bytes(Bytes{10, 20, 30, 0, 0, 0, 0, 0, 0,    0,
                                      0,  0,  0,  0, 0, 1, 2, 3, 0xEE, 0xEE}); // bottom row
                    // The top row is all 0x40 and reads as an opaque grey, which proves the two
                    // padding bytes before it were skipped.
                    entry.bytes(Bytes(18, 0x40));
                    entry.bytes(Bytes{0xEE, 0xEE});
                    // Mask rows are 6 bits wide, padded to 4 bytes, with the bottom row first.
                    entry.bytes(Bytes{0b01000000, 0, 0, 0}); // bottom row: pixel 1 transparent
                    entry.bytes(Bytes{0, 0, 0, 0});
                    return entry.release();
                  },
                  {{0, 1, {30, 20, 10, 255}, "blue, green, red"},
                   {5, 1, {3, 2, 1, 255}},
                   {1, 1, {0, 0, 0, 0}, "masked"},
                   {3, 0, {0x40, 0x40, 0x40, 255}, "after the padding"}}},
        DepthCase{
            "eightBitPaletteAndMask",
            6,
            2,
            0,
            8,
            [] {
              ByteWriter entry = bitmapHeader(6, 4, 8); // rows padded to 8 bytes
              // Palette entry i is blue i, green 2i, red 255 − i. Index 1 therefore reads (254, 2,
              // 1), 5 reads (250, 10, 5) and 20 reads (235, 40, 20).
              for (int i = 0; i < 256; ++i)
                entry.bytes(Bytes{std::uint8_t(i), std::uint8_t(2 * i), std::uint8_t(255 - i), 0});
              entry.bytes(Bytes{1, 2, 3, 4, 5, 6, 0xEE, 0xEE}); // bottom row
              entry.bytes(Bytes{10, 20, 30, 40, 50, 60, 0xEE, 0xEE});
              entry.bytes(Bytes{0b00000100, 0, 0, 0}); // bottom row: pixel 5 transparent
              entry.bytes(Bytes{0b10000000, 0, 0, 0}); // top row: pixel 0 transparent
              return entry.release();
            },
            {{0, 1, {254, 2, 1, 255}, "palette 1: B, G, R"},
             {4, 1, {250, 10, 5, 255}},
             {5, 1, {0, 0, 0, 0}, "masked"},
             {0, 0, {0, 0, 0, 0}, "masked"},
             {1, 0, {235, 40, 20, 255}}}},
        // The directory claims 32 colours; the bitmap's header says 2, and 2 are stored.
        DepthCase{"fourBitIndexesBeyondTheBitmapsPaletteAreTransparentBlack",
                  4,
                  2,
                  32,
                  4,
                  [] {
                    // The colour count of 2 here limits the palette even though the directory
                    // entry says 32.
                    ByteWriter entry = bitmapHeader(4, 4, 4, 2); // two palette entries
                    // Entry 0 is blue 0, green 0, red 255 (red), and entry 1 is blue 0, green 255,
                    // red 0 (green).
                    entry.bytes(Bytes{0, 0, 255, 0, 0, 255, 0, 0});
                    // With four bits per pixel, the high nibble is the left pixel.
                    entry.bytes(Bytes{0x01, 0x10, 0, 0}); // bottom: 0, 1, 1, 0
                    entry.bytes(Bytes{0x0F, 0x21, 0, 0}); // top: 0, 15, 2, 1
                    entry.bytes(Bytes(8, 0));             // AND mask: all opaque
                    return entry.release();
                  },
                  {{0, 1, {255, 0, 0, 255}},
                   {1, 1, {0, 255, 0, 255}},
                   {1, 0, {0, 0, 0, 0}, "index 15 is beyond the palette"},
                   {2, 0, {0, 0, 0, 0}, "index 2 is beyond the palette"},
                   {3, 0, {0, 255, 0, 255}}}},
        DepthCase{"oneBitIndexesItsPaletteAndHasAMask",
                  24,
                  2,
                  0,
                  1,
                  [] {
                    ByteWriter entry = bitmapHeader(24, 4, 1);        // 3 bytes a row, 1 of padding
                    // Entry 0 is blue 255, green 0, red 255 (magenta), and entry 1 is black.
                    entry.bytes(Bytes{0xFF, 0, 0xFF, 0, 0, 0, 0, 0}); // magenta, black
                    // 0x80 sets pixel 0 and 0x01 sets pixel 23, both black, and 0xAA is row
                    // padding. In the top row 0xFF makes pixels 8 to 15 black, while pixel 16
                    // stays magenta.
                    entry.bytes(Bytes{0x80, 0x00, 0x01, 0xAA});       // bottom row
                    entry.bytes(Bytes{0x00, 0xFF, 0x00, 0xAA});
                    entry.bytes(Bytes{0b01000000, 0, 0, 0}); // bottom row: pixel 1 transparent
                    entry.bytes(Bytes{0, 0, 0, 0});
                    return entry.release();
                  },
                  {{0, 1, {0, 0, 0, 255}, "a set bit: palette entry 1"},
                   {1, 1, {0, 0, 0, 0}, "masked"},
                   {2, 1, {255, 0, 255, 255}, "a clear bit: palette entry 0"},
                   {23, 1, {0, 0, 0, 255}},
                   {8, 0, {0, 0, 0, 255}},
                   {16, 0, {255, 0, 255, 255}}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ICOReader, ThirtyTwoBitEntryWithoutAndMaskIsAccepted) {
  iconWriter writer;
  const IconPicturePtr picture = makePicture(16, 16, 4);
  writer.setPicture("16", picture);
  Bytes entry = *iconWriter::ICO32BMPData(*writer.elements[0]);
  // Cutting the entry to header plus pixels removes the AND mask. Alpha then comes only from the
  // pixel bytes, and the picture must still match exactly.
  entry.resize(40 + 16 * 16 * 4);
  EXPECT_TRUE(picturesMatch(readSingle(icoFile(entry, 16, 16, 0, 32)).get(), picture.get(), 0));
}

} // namespace
