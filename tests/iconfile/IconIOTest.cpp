/*
 * Tests the icon element store and its writer: the table of ICNS size and density codes,
 * identifier lookup, the order in which pictureValue picks its source (host picture, then PNG
 * bytes, then channel run data), how setPNGData, setPicture and setElement replace earlier
 * encodings, key removal, and the 18-byte ICO header form. Tests that expect diagnostics open a
 * CapturingSink first and compare every captured line in order, so an extra or missing log line
 * fails them.
 */
#include "IconTestSupport.h"
#include "iconfile/iconReader.h"
#include "iconfile/iconWriter.h"
#include "support/CapturingSink.h"

#include <gtest/gtest.h>

using namespace icontest;

namespace {

// Builds an element with only its identifier set. A Value keeps its kind, so element(256) and
// element("256") are different identifiers.
IconElementPtr element(Value identifier) {
  auto e = std::make_shared<IconElement>();
  e->identifier = std::move(identifier);
  return e;
}

// Every code in the table is square, so one pixel count gives both sides. Pairs such as ic11 and
// ic05 show that equal sizes can differ only in density.
TEST(ICNSTypeTable, SizesAndDensityOfKnownCodes) {
  const struct {
    const char* code;
    int pixels;
    bool doubleDensity;
  } rows[] = {{"is32", 16, false},  {"ic04", 16, false}, {"icsb", 18, false},  {"sb24", 24, false},
              {"ic11", 32, true},   {"ic05", 32, false}, {"ICN#", 32, false},  {"icsB", 36, true},
              {"h8mk", 48, false},  {"SB24", 48, true},  {"ic12", 64, true},   {"it32", 128, false},
              {"ix32", 256, false}, {"ic13", 256, true}, {"ic09", 512, false}, {"ic14", 512, true},
              {"ic10", 1024, true}};
  for (const auto& row : rows) {
    const auto size = IconIO::imageSizeFromICNSIdentifier(row.code);
    ASSERT_TRUE(size) << row.code;
    EXPECT_EQ(*size, (IconSize{row.pixels, row.pixels})) << row.code;
    EXPECT_EQ(IconIO::isDoubleDensityICNSType(row.code), row.doubleDensity) << row.code;
  }
  // icm# is the one code here that is not square (16 wide, 12 high), so it is checked outside the
  // loop.
  EXPECT_EQ(IconIO::imageSizeFromICNSIdentifier("icm#"), (IconSize{16, 12})) << "mini icons";
}

// Lookup is case-sensitive, so "IS32" misses even though "is32" is known. Each miss logs one line,
// in call order.
TEST(ICNSTypeTable, UnknownAndCaseChangedCodesHaveNoSizeAndAreLogged) {
  CapturingSink sink;
  EXPECT_FALSE(IconIO::imageSizeFromICNSIdentifier("ic03"));
  EXPECT_FALSE(IconIO::imageSizeFromICNSIdentifier("IS32"));
  EXPECT_EQ(sink.lines(),
            (std::vector<std::string>{
                "IconIO.imageSizeFromICNSIdentifier unknown image identifier: \"ic03\".",
                "IconIO.imageSizeFromICNSIdentifier unknown image identifier: \"IS32\"."}));
}

// With duplicate identifiers the first element wins. A numeric identifier is found by its text, so
// "256" matches 256. The count includes duplicates.
TEST(IconIOLookup, FirstOfEqualIdentifiersAndNumbersByText) {
  IconIO set;
  auto first = element("il32"), second = element("il32"), numeric = element(256);
  set.elements = {first, second, numeric};
  EXPECT_EQ(set.elementDataViaIdentifer("il32"), first);
  EXPECT_EQ(set.elementDataViaIdentifer("256"), numeric);
  EXPECT_EQ(set.elementDataViaIdentifer("IL32"), nullptr);
  EXPECT_EQ(set.count(), 3u);
}

// setPNGData on an existing identifier drops the host picture and the run data so the new bytes
// are the only source, and it leaves other keys such as dpi alone. An identifier not yet present
// is appended, so the count goes from 1 to 2.
TEST(IconIOLookup, SetPNGDataMakesTheBytesAuthoritative) {
  IconIO set;
  auto e = element("ic07");
  e->hostPicture = makePicture(4, 4);
  e->ICNSRLE = ICNSRLEPair{{1, 2}, std::nullopt};
  e->dpi = 144;
  set.elements = {e};
  set.setPNGData("ic07", {9, 9});
  set.setPNGData("ic08", {7});
  ASSERT_EQ(set.count(), 2u);
  EXPECT_FALSE(e->hostPicture);
  EXPECT_FALSE(e->ICNSRLE);
  EXPECT_EQ(e->pngData, (Bytes{9, 9}));
  EXPECT_EQ(e->dpi, 144) << "other keys stay";
  EXPECT_EQ(set.elements[1]->pngData, (Bytes{7}));
}

// An element with neither a picture, PNG bytes nor run data yields null and logs one line naming
// it.
TEST(IconIOPictureValue, IdentifierOnlyHasNoData) {
  CapturingSink sink;
  auto e = element("ic07");
  EXPECT_FALSE(IconIO::pictureValue(*e));
  EXPECT_EQ(sink.lines(), (std::vector<std::string>{"IconIO.pictureValue \"ic07\" has no data."}));
}

// The bytes are not a PNG, so they are decoded once as channel run data at the element's 16x16
// size. On success they move from pngData into ICNSRLE with no mask. A second call returns the
// same picture without retrying or logging again.
TEST(IconIOPictureValue, UndecodablePNGIsRetriedAsChannelDataOnce) {
  CapturingSink sink;
  auto e = element("is32");
  e->size = IconSize{16, 16};
  // One run packet per channel: 256 values each of 10, 20, 30 (run lengths 130 + 126).
  e->pngData = Bytes{0xFF, 10, 0xFB, 10, 0xFF, 20, 0xFB, 20, 0xFF, 30, 0xFB, 30};
  const IconPicturePtr picture = IconIO::pictureValue(*e);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bitmap.pixel(15, 15), (gfx::Rgba8{10, 20, 30, 255}));
  EXPECT_FALSE(e->pngData);
  ASSERT_TRUE(e->ICNSRLE);
  EXPECT_FALSE(e->ICNSRLE->mask);
  EXPECT_EQ(IconIO::pictureValue(*e), picture) << "cached";
  EXPECT_EQ(sink.lines(), (std::vector<std::string>{"IconIO.pictureValue invalid data \"is32\" "
                                                    "16x16 trying as bitmap data."}));
}

// With no identifier and no size, the retry has to look the size up from an empty identifier. That
// lookup fails and logs, so two lines are captured and no picture results.
TEST(IconIOPictureValue, SizelessUnknownElementYieldsNothing) {
  CapturingSink sink;
  auto e = std::make_shared<IconElement>();
  e->pngData = Bytes{1, 2, 3};
  EXPECT_FALSE(IconIO::pictureValue(*e));
  EXPECT_EQ(sink.lines(),
            (std::vector<std::string>{
                "IconIO.pictureValue invalid data \"<unknown>\" no size trying as bitmap data.",
                "IconIO.imageSizeFromICNSIdentifier unknown image identifier: \"\"."}));
}

// A real PNG is made by encoding a writer's picture. The element's dpi reaches only pictures
// decoded from PNG bytes. A picture from run data keeps 72 even when dpi is 144.
TEST(IconIOPictureValue, DpiIsStampedOnPicturesDecodedFromPNGOnly) {
  iconWriter writer;
  writer.setPicture("ic11", makePicture(32, 32));
  auto png = *iconWriter::PNGData(*writer.elements[0]);

  auto fromPNG = element("ic11");
  fromPNG->pngData = png;
  fromPNG->dpi = 144;
  EXPECT_EQ(IconIO::pictureValue(*fromPNG)->dpi, (gfx::ImageResolution{144, 144}));

  auto fromRLE = element("is32");
  // Four bytes per pixel of a 16x16 image, all zero.
  fromRLE->ICNSRLE = ICNSRLEPair{Bytes(16 * 16 * 4, 0), std::nullopt};
  fromRLE->dpi = 144;
  EXPECT_EQ(IconIO::pictureValue(*fromRLE)->dpi, (gfx::ImageResolution{72, 72}));
}

// A host picture is returned before any PNG bytes are looked at, and those bytes stay in place.
TEST(IconIOPictureValue, HostPictureComesFirst) {
  auto e = element("ic07");
  const IconPicturePtr picture = makePicture(3, 3);
  e->hostPicture = picture;
  e->pngData = Bytes{1};
  EXPECT_EQ(IconIO::pictureValue(*e), picture);
  EXPECT_TRUE(e->pngData) << "untouched";
}

// PNGData caches its encoding in the element's pngData, which is why it returns that field's
// address. A second setPicture on the same identifier replaces the element, clears the cache and
// updates the size. The new seed gives different pixels, so the new encoding differs from the
// first.
TEST(IconWriterElements, SetPictureDropsStaleEncodings) {
  iconWriter writer;
  writer.setPicture("ic07", makePicture(128, 128, 1));
  const Bytes first = *iconWriter::PNGData(*writer.elements[0]);
  EXPECT_EQ(iconWriter::PNGData(*writer.elements[0]), &*writer.elements[0]->pngData) << "cached";
  writer.setPicture("ic07", makePicture(128, 128, 2));
  ASSERT_EQ(writer.count(), 1u);
  EXPECT_FALSE(writer.elements[0]->pngData);
  EXPECT_EQ(writer.elements[0]->size, (IconSize{128, 128}));
  EXPECT_NE(*iconWriter::PNGData(*writer.elements[0]), first);
}

// Only the first element with an equal identifier is replaced, and b stays. An identifier not
// present is appended. The text "32" is not equal to the number 32, so it is appended as well.
TEST(IconWriterElements, SetElementReplacesOnlyTheFirstEqualIdentifier) {
  iconWriter writer;
  auto a = element("16"), b = element("16"), replacement = element("16");
  writer.elements = {a, b};
  writer.setElement(replacement);
  EXPECT_EQ(writer.elements, (std::vector<IconElementPtr>{replacement, b}));
  writer.setElement(element(32));
  EXPECT_EQ(writer.count(), 3u);
  writer.setElement(element("32")) /* a text is not equal to a number */;
  EXPECT_EQ(writer.count(), 4u);
}

// Names that match no key are ignored. Keys not listed, including the identifier, remain.
TEST(IconElementKeys, RemoveValuesRemovesOnlyTheListedKeys) {
  auto e = element("is32");
  e->size = IconSize{16, 16};
  e->dataImageOnly = Bytes{1};
  e->dataMaskOnly = Bytes{2};
  IconIO::removeValues(*e, {IconElementKey::dataImageOnly, "noSuchKey", IconElementKey::size});
  EXPECT_FALSE(e->has(IconElementKey::dataImageOnly));
  EXPECT_FALSE(e->has(IconElementKey::size));
  EXPECT_TRUE(e->has(IconElementKey::dataMaskOnly));
  EXPECT_TRUE(e->has(IconElementKey::identifier));
}

// The fields are written little-endian, in widths of 2, 2, 1, 1, 2, 2, 4 and 4 bytes. For example,
// 256 becomes 00 01 and 0x01020304 becomes 04 03 02 01.
TEST(MicrosoftICODataHeader, EighteenByteLittleEndianForm) {
  const microsoftICODataHeader h{256, 48, 16, 7, 1, 32, 0x01020304, 0xA0B0C0D0};
  const auto bytes = h.toBytes();
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
            (std::vector<std::uint8_t>{0x00, 0x01, 48, 0, 16, 7, 1, 0, 32, 0, 4, 3, 2, 1, 0xD0,
                                       0xC0, 0xB0, 0xA0}));
  EXPECT_EQ(microsoftICODataHeader::fromBytes(bytes), h);
  // fromBytes gives back the same header, and it rejects input one byte short.
  EXPECT_FALSE(microsoftICODataHeader::fromBytes(std::span(bytes).first(17)));
}

} // namespace
