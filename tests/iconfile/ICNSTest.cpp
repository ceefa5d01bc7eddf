/*
 * Tests ICNS writing and reading. The writer emits an 8-byte header, a TOC chunk that repeats each
 * chunk header, and then the image chunks, packing 24-bit colour into run-length planes beside a
 * separate 8-bit mask. The reader walks the chunks back into elements: it pairs colour chunks with
 * masks in either order, decodes run-length or raw planes, files a nested dark-appearance set
 * separately, and reports corrupt or unknown chunks both as log lines (collected by a
 * CapturingSink) and as remarks. The helpers chunkTypes, be32 and icnsFile inspect or hand-build
 * raw files, so the reader can be tested without relying on the writer.
 */
#include "IconTestSupport.h"
#include "iconfile/ByteReader.h"
#include "iconfile/iconReader.h"
#include "iconfile/iconWriter.h"
#include "support/CapturingSink.h"

#include <gtest/gtest.h>

using namespace icontest;

namespace {

// Lists chunk types after the 8-byte file header. Each chunk is a four-character type plus a
// big-endian length that counts its own 8 header bytes. A truncated header, a length under 8, or a
// skip that fails returns {"<malformed>"} alone, so a broken layout fails the comparison visibly.
std::vector<std::string> chunkTypes(const Bytes& file) {
  ByteReader in(file);
  in.skip(8);
  std::vector<std::string> types;
  while (!in.atEnd()) {
    const auto type = in.readFourCC();
    const auto length = in.readU32BE();
    if (!type || !length || *length < 8 || !in.skip(*length - 8))
      return {"<malformed>"};
    types.push_back(*type);
  }
  return types;
}

// Reads a big-endian 32-bit value at byte offset at, dereferencing without a check, so at must
// leave at least four bytes.
std::uint32_t be32(const Bytes& b, std::size_t at) {
  ByteReader in(std::span<const std::uint8_t>(b).subspan(at));
  return *in.readU32BE();
}

// With no pictures the output is only the header (total 16) and an empty TOC chunk whose length,
// 8, is its own header.
TEST(ICNSWriter, EmptySetIsSixteenBytes) {
  iconWriter writer;
  EXPECT_EQ(writer.createICNSData(),
            (Bytes{'i', 'c', 'n', 's', 0, 0, 0, 16, 'T', 'O', 'C', ' ', 0, 0, 0, 8}));
}

TEST(ICNSWriter, ChunksTableOfContentsAndTotalLength) {
  iconWriter writer;
  writer.setPicture("is32", makePicture(16, 16));
  writer.setPicture("ic07", makePicture(128, 128));
  const Bytes file = writer.createICNSData();
  // is32 gains a generated s8mk mask chunk right after it, while ic07 needs none, so three chunks
  // follow the TOC.
  EXPECT_EQ(chunkTypes(file), (std::vector<std::string>{"TOC ", "is32", "s8mk", "ic07"}));
  EXPECT_EQ(be32(file, 4), file.size());
  // The TOC length is 8 for its header plus 8 for each of the three entries: 32.
  EXPECT_EQ(be32(file, 12), 8u + 3 * 8);
  // Each table entry repeats its chunk's header.
  std::size_t chunkAt = 16 + 3 * 8;
  // chunkAt starts after the header and the TOC (16 + 24 = 40), and each step moves it on by the
  // length field four bytes into the current chunk.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::equal(file.begin() + std::ptrdiff_t(16 + 8 * i),
                           file.begin() + std::ptrdiff_t(24 + 8 * i),
                           file.begin() + std::ptrdiff_t(chunkAt)))
        << "entry " << i;
    chunkAt += be32(file, chunkAt + 4);
  }
  // The second TOC entry starts at 24, and its length field at 28 describes s8mk: 8 plus 16 × 16
  // mask bytes.
  EXPECT_EQ(be32(file, 16 + 8 + 4), 8u + 256) << "s8mk: one byte per pixel";
}

TEST(ICNSWriter, SkipsTypesItCannotEncode) {
  CapturingSink sink;
  iconWriter writer;
  writer.setPicture("icsb", makePicture(18, 18));
  writer.setPicture("ICN#", makePicture(32, 32));
  // Both types are dropped with one log line each, leaving the 16-byte empty file.
  EXPECT_EQ(writer.createICNSData().size(), 16u);
  EXPECT_EQ(sink.lines(), (std::vector<std::string>{
                              "iconWriter.createICNSData we don't currently know how to create "
                              "data for \"icsb\" so we'll skip it.",
                              "iconWriter.createICNSData we don't currently know how to create "
                              "data for \"ICN#\" so we'll skip it."}));
}

// Runs of 3 to 130 equal values become run packets (0x80 + length - 3, value), the rest
// literal packets; packets run on across rows, and the result decodes to the picture.
TEST(ICNSWriter, ChannelsArePackedWithRunsWhereTheyAreShorter) {
  auto flat = gfx::Bitmap::create(16, 16);
  ASSERT_TRUE(flat.ok());
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      iconpixels::setStraight(*flat, x, y, 10, 20, 30, 255);
  // Every pixel is the same opaque colour, so each 256-value plane is pure runs and no literal
  // packets appear.
  const ICNSRLEPair flatPair =
      iconWriter::ICNS24BitDataAnd8BitMask(IconPicture{std::move(*flat), {}});
  // 256 values a plane: a run of 130 (0xFF) and one of 126 (0xFB).
  EXPECT_EQ(flatPair.colour, (Bytes{0xFF, 10, 0xFB, 10, 0xFF, 20, 0xFB, 20, 0xFF, 30, 0xFB, 30}));

  // Half flat, half varied, and wide: a zero prefix, shorter than literal rows (3 x 256 rows
  // of two 129-byte packets), and every pixel back as written.
  const IconPicturePtr varied = makePicture(256, 256, 5);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x)
      iconpixels::setStraight(varied->bitmap, x, y, 200, 100, 50, 255);
  const ICNSRLEPair pair = iconWriter::ICNS24BitDataAnd8BitMask(*varied);
  EXPECT_EQ(be32(pair.colour, 0), 0u);
  // The bound is 4 + 3 × 128 × 258 + 3 × 128 × 4 = 100,612 bytes. It is what row-by-row packing
  // would cost: two 129-byte literal packets per varied row, and two 2-byte run packets per flat
  // row. Packing across rows must come in under it.
  EXPECT_LT(pair.colour.size(), 4 + 3 * 256 * (2 + 256) / 2 + 3 * 256 * 2);
  ASSERT_TRUE(pair.mask);
  // The packed colour is decoded with the separate mask as a 256-pixel ix32 picture to prove the
  // packing is lossless.
  const IconPicturePtr back = IconIO::decomposeByteRunData(
      pair.colour, std::span<const std::uint8_t>(*pair.mask), 256, "ix32");
  EXPECT_TRUE(picturesMatch(back.get(), varied.get(), 0));
}

// Every type the writer encodes survives a write and a read, alpha included.
class ICNSRoundTrip : public ::testing::TestWithParam<const char*> {};

// For each type, the side comes from the known size table and double-density types are given 144
// dpi. The file is written, read back, and the test expects the pixels and the dpi (144, else 72)
// back, with exactly the two elements written.
TEST_P(ICNSRoundTrip, PixelsAndDensitySurvive) {
  const std::string type = GetParam();
  const int n = IconIO::knownICNSTypeSize(type)->width;
  const IconPicturePtr picture = makePicture(n, n, unsigned(n));
  if (IconIO::isDoubleDensityICNSType(type))
    picture->dpi = {144, 144};
  iconWriter writer;
  writer.setPicture(type, picture);
  // A second chunk of a different type sits in the same file, so a reader that ignored chunk
  // offsets would pick the wrong data.
  const std::string neighbour = type == "icp4" ? "icp5" : "icp4"; // so offsets matter
  writer.setPicture(neighbour, makePicture(IconIO::knownICNSTypeSize(neighbour)->width, 16, 9));
  std::vector<std::string> errors;
  const auto reader = iconReader::readICNSData(writer.createICNSData(), errors);
  ASSERT_TRUE(reader);
  const IconPicturePtr back = reader->pictureViaIdentifier(type);
  EXPECT_TRUE(picturesMatch(back.get(), picture.get(), 0));
  const double dpi = IconIO::isDoubleDensityICNSType(type) ? 144 : 72;
  EXPECT_EQ(back->dpi, (gfx::ImageResolution{dpi, dpi}));
  EXPECT_EQ(reader->count(), 2u);
}

INSTANTIATE_TEST_SUITE_P(WritableTypes, ICNSRoundTrip,
                         ::testing::Values("is32", "il32", "ih32", "it32", "ix32", "icp4", "icp5",
                                           "icp6", "ic07", "ic08", "ic09", "ic11", "ic12", "ic13",
                                           "ic14", "ic10"));

// Builds an ICNS file by hand so reader tests control every byte. It writes the magic, four
// placeholder bytes, and then each chunk as type, big-endian (data size + 8) and data. The total
// is patched in at bytes 4 to 7 once every chunk is in. Types are copied as given and are assumed
// to be four bytes long.
Bytes icnsFile(std::initializer_list<std::pair<std::string, Bytes>> chunks,
               const char* magic = "icns") {
  Bytes out(magic, magic + 4);
  // The four zero bytes after the magic reserve room for the total length, which is only known
  // after the loop.
  out.resize(8);
  for (const auto& [type, data] : chunks) {
    out.insert(out.end(), type.begin(), type.end());
    const std::uint32_t length = std::uint32_t(data.size() + 8);
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(std::uint8_t(length >> shift));
    out.insert(out.end(), data.begin(), data.end());
  }
  const std::uint32_t total = std::uint32_t(out.size());
  for (int i = 0; i < 4; ++i)
    out[4 + std::size_t(i)] = std::uint8_t(total >> (24 - 8 * i));
  return out;
}

TEST(ICNSReader, MaskBeforeColourPairsUpAndUppercaseMagicIsAccepted) {
  // 1024 bytes is 16 × 16 × 4, exactly the size of raw ARGB, not run-length data.
  const Bytes colour(16 * 16 * 4, 0x40); // uncompressed ARGB: alpha and colour 0x40
  const Bytes mask(256, 0x80);
  std::vector<std::string> errors;
  const auto usual = iconReader::readICNSData(icnsFile({{"is32", colour}, {"s8mk", mask}}), errors);
  const auto reversed =
      iconReader::readICNSData(icnsFile({{"s8mk", mask}, {"is32", colour}}, "ICNS"), errors);
  ASSERT_TRUE(usual && reversed);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(reversed->count(), 1u);
  const IconElement& e = *reversed->elements[0];
  EXPECT_EQ(e.identifierText(), "is32");
  // Both orders give the same colour and mask pair, so the chunk order in the file does not matter
  // for pairing.
  EXPECT_EQ(e.ICNSRLE, usual->elements[0]->ICNSRLE);
  // Neither flag is set, because both halves of the pair were found.
  EXPECT_FALSE(e.dataImageOnly || e.dataMaskOnly);
  // The mask's byte replaces the ARGB alpha.
  EXPECT_EQ(reversed->pictureViaIdentifier("is32")->bitmap.unpremultipliedPixel(3, 3).a, 0x80);
}

// A 16 × 16 is32 chunk of 1024 bytes is read as raw A, R, G, B. Pixel index i has red i, green 7
// and blue 9, so pixel (5, 1), which is index 16 + 5 = 21, reads as (21, 7, 9) at full alpha.
TEST(ICNSReader, UncompressedARGBEvenForA24BitType) {
  Bytes argb;
  for (int i = 0; i < 256; ++i)
    argb.insert(argb.end(), {255, std::uint8_t(i), 7, 9});
  std::vector<std::string> errors;
  const auto reader =
      iconReader::readICNSData(icnsFile({{"is32", argb}, {"s8mk", Bytes(256, 255)}}), errors);
  const IconPicturePtr picture = reader->pictureViaIdentifier("is32");
  EXPECT_EQ(picture->bitmap.pixel(5, 1), (gfx::Rgba8{21, 7, 9, 255}));
}

// The run-length channel decoder, one rule a row: a header byte below 0x80 starts a literal
// of header + 1 bytes, one from 0x80 a run of header - 125 copies; red, green and blue planes
// follow each other; the template type ("icsb") turns brightness into the opacity of black.
struct RunLengthProbe {
  // Pixel column and row to check, with the colour expected there.
  int x, row;
  gfx::Rgba8 colour;
};
// name becomes the test-name suffix, side is the square size passed to the decoder, and type
// selects the plane layout.
struct RunLengthCase {
  const char* name;
  Bytes data;
  int side;
  const char* type;
  std::vector<RunLengthProbe> probes;
};

// Appends greenAndBlue twice after the red plane, so green and blue get identical bytes.
Bytes planes(Bytes red, const Bytes& greenAndBlue) {
  for (int c = 0; c < 2; ++c)
    red.insert(red.end(), greenAndBlue.begin(), greenAndBlue.end());
  return red;
}

// Each of the three identical planes holds 130 + 130 + (0xBB − 125 = 62) values of 255 and then a
// 2-byte literal of zeros. That makes 324 = 18 × 18 values, so only the last two pixels have
// brightness 0.
Bytes greyTemplate() {
  Bytes grey;
  for (int c = 0; c < 3; ++c)
    grey.insert(grey.end(), {0xFF, 255, 0xFF, 255, 0xBB, 255, 0x01, 0, 0});
  return grey;
}

// After the "ARGB" tag the planes are: alpha 130 + 126 values of 200; red a literal 9, 8 and then
// 130 + 124 values of 5; green 60 and blue 70, each in runs of 130 + 126.
Bytes argbPlanes() {
  return Bytes{'A', 'R',  'G', 'B',  0xFF, 200,  0xFB, 200,  0x01, 9,    8, 0xFF,
               5,   0xF9, 5,   0xFF, 60,   0xFB, 60,   0xFF, 70,   0xFB, 70};
}

// Image bits then mask bits of a one-bit type, all clear (image) and set (mask) but the bytes
// given as (index, value).
Bytes oneBit(int width, int height, std::vector<std::pair<std::size_t, std::uint8_t>> image,
             std::vector<std::pair<std::size_t, std::uint8_t>> mask) {
  // Each plane holds one bit per pixel (32 × 32 / 8 = 128 bytes). Image bytes start at 0 and mask
  // bytes start at 0xFF before the overrides.
  const std::size_t plane = std::size_t(width * height / 8);
  Bytes out(plane, 0);
  out.resize(2 * plane, 0xFF);
  for (const auto& [at, value] : image)
    out[at] = value;
  for (const auto& [at, value] : mask)
    out[plane + at] = value;
  return out;
}

class ICNSRunLength : public ::testing::TestWithParam<RunLengthCase> {};

// Each case decodes with no separate mask and must not log anything, so a quietly tolerated error
// also fails.
TEST_P(ICNSRunLength, DecodesEveryPlane) {
  const RunLengthCase& c = GetParam();
  CapturingSink sink;
  const IconPicturePtr p = IconIO::decomposeByteRunData(c.data, std::nullopt, c.side, c.type);
  ASSERT_TRUE(p);
  for (const RunLengthProbe& probe : c.probes)
    EXPECT_EQ(p->bitmap.pixel(probe.x, probe.row), probe.colour)
        << "x=" << probe.x << " row=" << probe.row;
  EXPECT_TRUE(sink.lines().empty()) << sink.lines().front();
}

// The probes read stored colour scaled by alpha: in argbFourPlanes, red 9 at alpha 200 reads 9 ×
// 200 / 255 ≈ 7, green 60 reads 47 and blue 70 reads 55. In the one-bit cases, image byte 0x80
// sets pixel 0. The 32-bit row of ICN# makes mask byte 1 cover pixels 8 to 15. In icm#, byte 22 is
// the start of row 11 at two bytes a row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ICNSRunLength,
    ::testing::Values(
        // Red: run 3 of 200, literal 2 of (1, 2), runs of 130 and 121 of 50; green and blue:
        // 256 values of 90.
        RunLengthCase{"runsAndLiterals",
                      planes({0x80, 200, 0x01, 1, 2, 0xFF, 50, 0xF6, 50}, {0xFF, 90, 0xFB, 90}),
                      16,
                      "is32",
                      {{2, 0, {200, 90, 90, 255}},
                       {3, 0, {1, 90, 90, 255}},
                       {4, 0, {2, 90, 90, 255}},
                       {15, 15, {50, 90, 90, 255}}}},
        // Red: 130 + 130 values of 9 for a 256-value plane; green and blue follow the packet.
        RunLengthCase{"runsPastThePlaneAreDropped",
                      Bytes{0xFF, 9, 0xFF, 9, 0xFF, 7, 0xFB, 7, 0xFF, 5, 0xFB, 5},
                      16,
                      "is32",
                      {{15, 15, {9, 7, 5, 255}}}},
        // The ARGB types: a tag, then alpha, red, green and blue planes.
        RunLengthCase{
            "argbFourPlanes",
            argbPlanes(),
            16,
            "ic04",
            {{0, 0, {7, 47, 55, 200}}, {1, 0, {6, 47, 55, 200}}, {15, 15, {4, 47, 55, 200}}}},
        // One-bit images: a set image bit is black, a clear mask bit transparent; the mini
        // icon is 12 rows high.
        RunLengthCase{"oneBitImageAndMask",
                      oneBit(32, 32, {{0, 0x80}}, {{1, 0x00}}),
                      32,
                      "ICN#",
                      {{0, 0, {0, 0, 0, 255}}, {1, 0, {255, 255, 255, 255}}, {8, 0, {0, 0, 0, 0}}}},
        RunLengthCase{"miniIconIsTwelveRowsHigh",
                      oneBit(16, 12, {{22, 0x80}}, {}),
                      16,
                      "icm#",
                      {{0, 11, {0, 0, 0, 255}}, {1, 11, {255, 255, 255, 255}}}},
        RunLengthCase{"templateBrightnessIsOpacity",
                      greyTemplate(),
                      18,
                      "icsb",
                      {{0, 0, {0, 0, 0, 255}}, {17, 17, {0, 0, 0, 0}}}}),
    [](const auto& param) { return std::string(param.param.name); });

// The ic07 chunk of length 8 carries no data and is logged as corrupt, yet reading goes on. The
// metadata chunk and the unknown chunk are skipped with a note and a warning, and nothing else is
// kept as an element.
TEST(ICNSReader, ChunkOfLengthEightIsCorruptAndReadingGoesOn) {
  CapturingSink sink;
  Bytes file = icnsFile({{"ic07", {}}, {"name", {'x'}}, {"zz04", {1, 2, 3, 4, 5}}});
  std::vector<std::string> errors;
  const auto reader = iconReader::readICNSData(file, errors);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->count(), 0u);
  EXPECT_EQ(sink.lines(),
            (std::vector<std::string>{
                "iconReader.readICNSFile corrupted element",
                "iconReader.setICNSElement unknown icon \"zz04\" (01020304) len:5 b"}));
  using Kind = iconReader::Remark::Kind;
  EXPECT_EQ(reader->remarks,
            (std::vector<iconReader::Remark>{
                {Kind::note, "the \"name\" chunk (1 bytes) holds metadata, not an image; skipped"},
                {Kind::warning, "the chunk of unknown type \"zz04\" (5 bytes) is not an image "
                                "this reader knows; skipped"}}));
}

TEST(ICNSReader, UnknownChunkLengthIsGroupedByThousandsAndItsTypeShownReadably) {
  CapturingSink sink;
  std::vector<std::string> errors;
  const auto reader = iconReader::readICNSData(
      icnsFile({{"zz05", Bytes(1234567, 0xAB)}, {"\x01x\"y", Bytes(3, 0)}}), errors);
  ASSERT_EQ(sink.lines().size(), 2u);
  // The log shows the unknown chunk's first four data bytes in hex and groups its length with
  // commas.
  EXPECT_EQ(sink.lines()[0], "iconReader.setICNSElement unknown icon \"zz05\" (ABABABAB) "
                             "len:1,234,567 b");
  ASSERT_EQ(reader->remarks.size(), 2u);
  // The control byte and the quote in the type are shown as \x01 and \x22, so the remark stays
  // readable.
  EXPECT_EQ(reader->remarks[1].text, "the chunk of unknown type \"\\x01x\\x22y\" (3 bytes) is "
                                     "not an image this reader knows; skipped");
}

// The dark-appearance set is a whole .icns inside a chunk of its own type: its elements are
// filed apart from the others (a mask pairs only with its own set's colour chunk) and look-ups
// by identifier pass over them.
TEST(ICNSReader, NestedDarkSetIsReadAsElementsOfItsOwn) {
  const Bytes colour(16 * 16 * 4, 0x40);
  const Bytes nested = icnsFile({{"is32", colour}, {"s8mk", Bytes(256, 0x10)}});
  CapturingSink sink;
  std::vector<std::string> errors;
  // The outer mask comes before the dark chunk and the outer colour comes after it, while the
  // nested set carries its own mask of 0x10. The expected pairs show that each mask stays within
  // its set.
  const auto reader =
      iconReader::readICNSData(icnsFile({{"s8mk", Bytes(256, 0x80)},
                                         {std::string(iconReader::kDarkSetType), nested},
                                         {"is32", colour}}),
                               errors);
  ASSERT_TRUE(reader);
  EXPECT_TRUE(sink.lines().empty()) << sink.lines().front();
  ASSERT_EQ(reader->count(), 2u);
  EXPECT_FALSE(reader->elements[0]->dark);
  EXPECT_TRUE(reader->elements[1]->dark);
  EXPECT_EQ(reader->elements[0]->ICNSRLE, (ICNSRLEPair{colour, Bytes(256, 0x80)}));
  EXPECT_EQ(reader->elements[1]->ICNSRLE, (ICNSRLEPair{colour, Bytes(256, 0x10)}));
  // Look-up by identifier returns the ordinary element even though a dark is32 also exists.
  EXPECT_EQ(reader->elementDataViaIdentifer("is32"), reader->elements[0]);

  // A dark set inside the dark set, or one that holds no icon set, is a warning.
  const auto odd = iconReader::readICNSData(
      icnsFile({{std::string(iconReader::kDarkSetType),
                 icnsFile({{std::string(iconReader::kDarkSetType), nested}})},
                {std::string(iconReader::kDarkSetType), Bytes{1, 2, 3}}}),
      errors);
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->count(), 0u);
  ASSERT_EQ(odd->remarks.size(), 2u);
  EXPECT_EQ(odd->remarks[0].kind, iconReader::Remark::Kind::warning);
  EXPECT_EQ(odd->remarks[0].text,
            "a dark-appearance set inside the dark-appearance set (1,304 bytes); skipped");
  EXPECT_EQ(odd->remarks[1].text, "the dark-appearance chunk holds no icon set (3 bytes); skipped");
}

TEST(ICNSReader, ElementsInOrderOfFirstOccurrenceWithTheirKeys) {
  std::vector<std::string> errors;
  // Every chunk holds one byte. l8mk comes before il32 yet pairs with it and takes the slot where
  // it first appeared. icsb has no mask, and only ic11 carries a density (144), so four elements
  // remain out of five chunks.
  const auto reader = iconReader::readICNSData(
      icnsFile({{"ic11", {1}}, {"l8mk", {2}}, {"icsb", {3}}, {"ic07", {4}}, {"il32", {5}}}),
      errors);
  ASSERT_EQ(reader->count(), 4u);
  const auto contents = reader->contents();
  EXPECT_EQ(contents[0].first, Value("ic11"));
  EXPECT_EQ(contents[1].first, Value("il32"));
  EXPECT_EQ(contents[1].second, (IconSize{32, 32}));
  EXPECT_EQ(reader->elements[0]->dpi, 144);
  EXPECT_EQ(reader->elements[0]->pngData, (Bytes{1}));
  EXPECT_EQ(reader->elements[1]->ICNSRLE, (ICNSRLEPair{{5}, Bytes{2}}));
  EXPECT_EQ(reader->elements[2]->ICNSRLE, (ICNSRLEPair{{3}, std::nullopt}));
  EXPECT_FALSE(reader->elements[3]->dpi);
}

TEST(ICNSReader, UnpairedColourChunkDecodesToNothing) {
  CapturingSink sink;
  std::vector<std::string> errors;
  // An it32 chunk with no mask chunk is kept as an element marked image-only, but decoding it
  // yields no picture and logs that it has no data.
  const auto reader = iconReader::readICNSData(icnsFile({{"it32", {0, 0, 0, 0}}}), errors);
  ASSERT_EQ(reader->count(), 1u);
  EXPECT_TRUE(reader->elements[0]->dataImageOnly);
  EXPECT_FALSE(reader->pictureViaIdentifier("it32"));
  EXPECT_EQ(sink.lines().back(), "IconIO.pictureValue \"it32\" has no data.");
}

TEST(iconWriter, ElementsEncodedAsTheyAreMadeKeepNoPictureAndWriteTheSameFile) {
  // Runs once for ICNS identifiers and once for ICO identifiers. Each element of released is
  // encoded at once and loses its picture, and the test expects its file to match, byte for byte,
  // that of the writer that kept every picture.
  for (const bool icns : {true, false}) {
    const std::vector<std::pair<std::string, int>> sizes =
        icns ? std::vector<std::pair<std::string, int>>{{"ic08", 256}, {"il32", 32}, {"ic11", 32}}
             : std::vector<std::pair<std::string, int>>{{"256", 256}, {"48", 48}, {"16", 16}};
    iconWriter kept, released;
    unsigned seed = 0;
    for (const auto& [id, side] : sizes) {
      const IconPicturePtr picture = makePicture(side, side, ++seed);
      kept.setPicture(id, picture);
      released.setPicture(id, picture);
      EXPECT_TRUE(iconWriter::encodeAndRelease(*released.elementDataViaIdentifer(id), icns));
      EXPECT_FALSE(released.elementDataViaIdentifer(id)->hostPicture) << id;
    }
    if (icns)
      EXPECT_EQ(released.createICNSData(), kept.createICNSData());
    else
      EXPECT_EQ(released.createICOData(), kept.createICOData());
  }
  iconWriter unwritable;
  unwritable.setPicture("ics#", makePicture(16, 16));
  // ics# is a type the writer cannot encode, so encodeAndRelease reports failure and keeps the
  // picture.
  EXPECT_FALSE(iconWriter::encodeAndRelease(*unwritable.elements[0], true));
  EXPECT_TRUE(unwritable.elements[0]->hostPicture) << "nothing encoded, nothing dropped";
}

} // namespace
