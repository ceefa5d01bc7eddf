/*
 * Tests the limits the icon readers place on oversized or repetitive input. A file is refused when
 * its ICO directory or ICNS chunk list exceeds 1,024 images. ICO entries sharing one block of data
 * are kept only while their combined data fits within the file's size. Each reader carries an
 * IconDecodeBudget of 33,554,432 pixels, charged by decodedPicture from sizes declared in the
 * element headers, before decoding. The later tests go through DKPicture::openData after
 * registerIconFileOpeners: an over-budget file opens as nothing, and a picture decodes only the
 * element it draws, passing over one that fails. Messages are checked through CapturingSink lines
 * or the reader's error vector.
 */
#include "iconfile/IconDecodeBudget.h"
#include "iconfile/iconPictureOpener.h"
#include "iconfile/iconReader.h"
#include "picture/DKPicture.h"
#include "support/CapturingSink.h"
#include "support/HostileIconFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Matches by substring, so a test can require one message without fixing the whole log.
bool anyLineHas(const CapturingSink& sink, const std::string& text) {
  const auto lines = sink.lines();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(IconDecodeBudget, AnIcoOfMoreEntriesThanTheBudgetIsRefusedSayingHowMany) {
  const hostile::Bytes png = hostile::blackPNG(256, 256);
  // Tries the largest 16-bit count and the first count over the limit; the message formats both
  // with thousands separators.
  for (const std::uint32_t count : {65535u, 1025u}) {
    std::vector<std::string> errors;
    CapturingSink sink;
    EXPECT_FALSE(iconReader::readICOData(hostile::icoSharingOneImage(count, png), errors)) << count;
    const std::string expected =
        count == 65535 ? "The file holds 65,535 images, more than the 1,024 one icon file may hold."
                       : "The file holds 1,025 images, more than the 1,024 one icon file may hold.";
    EXPECT_EQ(errors, std::vector<std::string>{expected});
  }
}

TEST(IconDecodeBudget, IcoEntriesSharingDataAreKeptOnlyUpToTheFileSize) {
  // 100 entries of one 1,200-byte bitmap: 120 KB of copies from a 2.8 KB file.
  hostile::Bytes bitmap(1200, 0);
  const hostile::Bytes ico = hostile::icoSharingOneImage(100, bitmap);
  std::vector<std::string> errors;
  CapturingSink sink;
  const auto reader = iconReader::readICOData(ico, errors);
  ASSERT_TRUE(reader);
  // Keeps only as many copies as fit in the file: a file between 2,400 and 3,599 bytes gives 2.
  // That is why entry 3 is the first one reported as skipped.
  EXPECT_EQ(reader->count(), ico.size() / bitmap.size());
  EXPECT_TRUE(anyLineHas(sink, "iconReader.readICOFile the data of entry 3 overlaps the entries "
                               "before it past the file's size; skipped."));
}

TEST(IconDecodeBudget, AnIcnsOfMoreChunksThanTheBudgetIsRefused) {
  // 1025 chunks of one byte each, one past the limit. The resize below checks that exactly 1,024
  // is still accepted.
  std::vector<std::pair<std::string, hostile::Bytes>> chunks(1025, {"ic07", hostile::Bytes{1}});
  std::vector<std::string> errors;
  CapturingSink sink;
  EXPECT_FALSE(iconReader::readICNSData(hostile::icnsOf(chunks), errors));
  EXPECT_EQ(errors, std::vector<std::string>{"The file holds more than 1,024 images, more than "
                                             "the 1,024 one icon file may hold."});
  chunks.resize(1024);
  EXPECT_TRUE(iconReader::readICNSData(hostile::icnsOf(chunks), errors)) << "at the limit";
}

TEST(IconDecodeBudget, HugeElementsAreListedButNeverDecoded) {
  std::vector<std::string> errors;
  CapturingSink sink;
  const auto reader = iconReader::readICNSData(hostile::icnsOfEightHugeElements(), errors);
  ASSERT_TRUE(reader) << "the directory itself is fine";
  ASSERT_EQ(reader->count(), 8u);
  EXPECT_EQ(reader->elements[0]->size, (IconSize{1024, 1024}));
  // The expected log shows nothing charged before "ic10" is refused, so the refusal comes from the
  // check ahead of decoding.
  EXPECT_FALSE(reader->decodedPicture(*reader->elements[0]));
  EXPECT_TRUE(reader->decodeBudget.exceeded());
  EXPECT_EQ(reader->decodeBudget.used(), 0u) << "refused before decoding";
  EXPECT_TRUE(anyLineHas(sink, "iconReader.decodedPicture \"ic10\" is not decoded: 0 pixels are "
                               "decoded already, and the file may use 33,554,432."));
  EXPECT_EQ(iconReader::budgetMessage(), "The images of the file decode to more than 33,554,432 "
                                         "pixels, more than one icon file may use.");
}

TEST(IconDecodeBudget, TheBudgetCountsEveryElementOfTheFile) {
  // Two elements of 4096 x 4096 use the budget exactly; the third does not fit.
  const hostile::Bytes png = hostile::blackPNG(4096, 4096);
  const hostile::Bytes small = hostile::blackPNG(16, 16);
  std::vector<std::string> errors;
  const auto reader = iconReader::readICNSData(
      hostile::icnsOf({{"ic10", png}, {"ic09", png}, {"ic08", png}, {"ic07", small}}), errors);
  ASSERT_TRUE(reader);
  CapturingSink sink;
  EXPECT_TRUE(reader->decodedPicture(*reader->elements[0]));
  EXPECT_TRUE(reader->decodedPicture(*reader->elements[1]));
  EXPECT_FALSE(reader->decodeBudget.exceeded());
  EXPECT_EQ(reader->decodeBudget.used(), IconDecodeBudget::kMaxPixels);
  EXPECT_FALSE(reader->decodedPicture(*reader->elements[2]));
  EXPECT_FALSE(reader->decodedPicture(*reader->elements[3])) << "the budget is spent";
  EXPECT_TRUE(reader->decodeBudget.exceeded());
  // A picture that has already been decoded is returned again even though the budget is now
  // exceeded.
  EXPECT_TRUE(reader->decodedPicture(*reader->elements[0])) << "decoded pictures stay";
}

TEST(IconDecodeBudget, AnIconFileOverTheBudgetOpensAsNoPictureAtAll) {
  // Lets DKPicture::openData recognise the .icns and .ico data.
  registerIconFileOpeners();
  CapturingSink sink;
  const hostile::Bytes icns = hostile::icnsOfEightHugeElements();
  EXPECT_FALSE(DKPicture::openData(icns, "huge.icns"));
  EXPECT_TRUE(anyLineHas(sink, "iconPictureOpener The images of the file decode to more than"));
  const hostile::Bytes png = hostile::blackPNG(32, 32);
  EXPECT_FALSE(DKPicture::openData(hostile::icoSharingOneImage(65535, png), "many.ico"));
  const auto fine = DKPicture::openData(hostile::icoSharingOneImage(1, png), "one.ico");
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->maximumPixelSize(), (DKPixelSize{32, 32}));
}

TEST(IconDecodeBudget, APictureDecodesOnlyTheElementsItDrawsAndPassesOverOnesThatFail) {
  registerIconFileOpeners();
  hostile::Bytes broken = hostile::blackPNG(1024, 1024);
  // The 33-byte signature and IHDR plus 8 bytes of IDAT length and tag place the IDAT data at byte
  // 41.
  broken[41] = broken[42] = 0xFF; // the image data's deflate header: the PNG header stays fine
  const auto picture =
      DKPicture::openData(hostile::icoOf({broken, hostile::blackPNG(128, 128)}), "lazy.ico");
  ASSERT_TRUE(picture);
  const std::vector<DKPictureRep>& reps = picture->representations();
  ASSERT_EQ(reps.size(), 2u);
  EXPECT_EQ(picture->maximumPixelSize(), (DKPixelSize{1024, 1024})) << "known from the header";

  // Draws at side x side and checks that the centre pixel is opaque black.
  const auto blackAt = [&](int side) {
    const std::optional<gfx::Bitmap> drawn = picture->pictureValue(side, side);
    return drawn && drawn->pixel(side / 2, side / 2) == gfx::Rgba8{0, 0, 0, 255};
  };
  EXPECT_TRUE(blackAt(128));
  EXPECT_FALSE(reps[0].failedToDecode()) << "the 1024 element was not decoded for 128";
  EXPECT_TRUE(blackAt(1024)) << "the broken element is passed over for the next best";
  EXPECT_TRUE(reps[0].failedToDecode());
}

TEST(IconDecodeBudget, DeclaredPixelsComeFromTheHeadersBeforeDecoding) {
  IconElement png;
  png.pngData = hostile::blackPNG(300, 20);
  IconElement rle;
  rle.identifier = Value("it32");
  rle.ICNSRLE = ICNSRLEPair{{1, 2, 3}, std::nullopt};
  IconElement bitmap;
  bitmap.ICO32BMP = hostile::Bytes{40, 0, 0, 0, 48, 0, 0, 0, 96, 0, 0, 0};
  IconElement pngInICO;
  pngInICO.ICO32BMP = hostile::blackPNG(7, 9);
  IconElement nothing;
  nothing.pngData = hostile::Bytes{1, 2, 3};
  // 300 x 20 is 6000. The it32 element is counted as 128 x 128 whatever its run-length bytes hold.
  // The bitmap header's width 48 and stored height 96 are counted with the height halved, and the
  // 7 x 9 PNG gives 63. Three bytes that form no known header count as 0.
  EXPECT_EQ(IconDecodeBudget::declaredPixels(png), 6000u);
  EXPECT_EQ(IconDecodeBudget::declaredPixels(rle), 128u * 128u);
  EXPECT_EQ(IconDecodeBudget::declaredPixels(bitmap), 48u * 48u) << "the height counts the mask";
  EXPECT_EQ(IconDecodeBudget::declaredPixels(pngInICO), 63u);
  EXPECT_EQ(IconDecodeBudget::declaredPixels(nothing), 0u);
}

} // namespace
