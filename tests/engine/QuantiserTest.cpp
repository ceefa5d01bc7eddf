// The quantiser every built PNG of a set goes through: palettes with their translucent colours
// first and the most used colours first within each group, the pixels the command-line quantiser
// would write, and failures that leave files and data as they were with one diagnostic line.
#include "BuildTestSupport.h"
#include "engine/pngQuantiser.h"
#include "support/CapturingSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace {

using namespace buildtest;

// A picture with many colours: a colour ramp, fully transparent at the left edge, translucent
// in a band, opaque elsewhere.
gfx::Bitmap rampPicture(int width, int height, bool translucent) {
  // Alpha is 255 on the right half, or everywhere when translucent is false. Otherwise it is 0 for
  // x < 4 and x·255/width between those. With width 64, x = 4 gives 15 and x = 31 gives 123.
  gfx::Bitmap bitmap = gfx::Bitmap::create(width, height).value();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t a = !translucent || x >= width / 2 ? 255
                             : x < 4                        ? 0
                                                            : std::uint8_t(x * 255 / width);
      // The colour channels are scaled by alpha, so the stored pixels are premultiplied. The tests
      // compare them with unpremultipliedPixel.
      const auto channel = [a](int v) { return std::uint8_t(v * a / 255); };
      bitmap.setPixel(x, y,
                      gfx::Rgba8{channel(x * 255 / width), channel(y * 255 / height),
                                 channel((x + y) * 127 / (width + height) + 64), a});
    }
  return bitmap;
}

// With dropAlphaWhenOpaque set, an opaque ramp is written without an alpha channel. This is the
// full-colour input for pngquant and for the failure cases.
std::vector<std::uint8_t> encodedFullColour(const gfx::Bitmap& bitmap, double dpi) {
  gfx::PNGEncodeOptions options;
  options.dpi = {dpi, dpi};
  options.dropAlphaWhenOpaque = true;
  return gfx::encodePNG(bitmap, options).value();
}

TEST(pngQuantiser, APaletteWithTranslucentColoursFirstThatStaysCloseToThePicture) {
  const gfx::Bitmap picture = rampPicture(64, 48, true);
  const auto quantised = pngQuantiser().quantise(picture);
  ASSERT_TRUE(quantised) << quantised.error().text();
  const gfx::IndexedImage& image = quantised.value();
  // One index per pixel, and at most 256 palette entries, since an index is one byte.
  ASSERT_EQ(image.indices.size(), 64u * 48u);
  ASSERT_GE(image.palette.size(), 2u);
  ASSERT_LE(image.palette.size(), 256u);
  // Once an opaque entry has been seen, any later translucent entry fails the check, which
  // enforces translucent colours first.
  bool opaqueSeen = false;
  for (const gfx::Rgba8& c : image.palette) {
    EXPECT_FALSE(opaqueSeen && c.a != 255) << "a translucent colour after an opaque one";
    opaqueSeen = opaqueSeen || c.a == 255;
  }
  double error = 0;
  std::set<std::uint8_t> used;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const std::uint8_t index = image.indices[std::size_t(y * 64 + x)];
      ASSERT_LT(index, image.palette.size());
      const gfx::Rgba8 got = image.palette[index];
      const gfx::Rgba8 want = picture.unpremultipliedPixel(x, y);
      // Only fully transparent and fully opaque pixels must keep their alpha exactly; the
      // translucent band may move to a nearby alpha.
      if (want.a == 0 || want.a == 255) { // the transparent edge and the opaque half
        EXPECT_EQ(got.a, want.a) << x << "," << y;
      }
      // As seen: the colours weighted by their alpha.
      const auto seen = [](gfx::Rgba8 c, std::uint8_t v) { return double(v) * c.a / 255.0; };
      error += std::abs(seen(got, got.r) - seen(want, want.r)) +
               std::abs(seen(got, got.g) - seen(want, want.g)) +
               std::abs(seen(got, got.b) - seen(want, want.b));
      used.insert(index);
    }
  // The total is over 64 × 48 pixels and 3 channels, so this bounds the mean absolute difference
  // per channel at under 4 of 255.
  EXPECT_LT(error / (64 * 48 * 3), 4.0) << "mean difference per premultiplied channel";
  EXPECT_EQ(used.size(), image.palette.size()) << "every colour of the palette is used";
  std::vector<std::size_t> uses(image.palette.size());
  for (const std::uint8_t index : image.indices)
    ++uses[index];
  // Only neighbours in the same group, both translucent or both opaque, are compared; at the group
  // boundary the use count may rise.
  for (std::size_t i = 1; i < uses.size(); ++i)
    if ((image.palette[i - 1].a != 255) == (image.palette[i].a != 255)) {
      EXPECT_GE(uses[i - 1], uses[i]) << "within a group the most used colours come first";
    }
  // The palette entries go into a set of tuples, so a repeated colour makes the set smaller than
  // the palette.
  const std::set<std::tuple<int, int, int, int>> distinct = [&] {
    std::set<std::tuple<int, int, int, int>> colours;
    for (const gfx::Rgba8& c : image.palette)
      colours.insert({c.r, c.g, c.b, c.a});
    return colours;
  }();
  EXPECT_EQ(distinct.size(), image.palette.size()) << "no colour twice in the palette";
}

TEST(pngQuantiser, GivesThePixelsAndPaletteOfTheCommandLineQuantiser) {
  // `command -v` prints nothing when pngquant is not on the path, and the test is then skipped
  // rather than failed.
  if (runTool("command -v pngquant").empty())
    GTEST_SKIP() << "pngquant is not installed (scripts/packages.txt lists it)";
  TempFolder work;
  for (const bool translucent : {false, true}) {
    const gfx::Bitmap picture = rampPicture(90, 70, translucent);
    writeBytes(work / "in.png", encodedFullColour(picture, 144));
    // -f lets pngquant overwrite out.png on the second pass of the loop.
    runTool("pngquant -f " + quoted(work / "in.png") + " --output " + quoted(work / "out.png"));
    const auto theirs = gfx::decodePNG(readFile(work / "out.png"));
    ASSERT_TRUE(theirs) << "pngquant wrote nothing";
    gfx::PNGEncodeOptions options;
    options.dpi = {144, 144};
    const auto ours = pngQuantiser().quantisedPNG(picture, options);
    ASSERT_TRUE(ours);
    const auto decoded = gfx::decodePNG(*ours);
    ASSERT_TRUE(decoded);
    // The decoded RGBA bytes of both files must match exactly, for both the opaque and the
    // translucent ramp.
    const auto a = decoded.value().bitmap.bytes(), b = theirs.value().bitmap.bytes();
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()))
        << "the pixels differ from pngquant's, translucent: " << translucent;
    // Our PNG has alpha only when the picture is translucent, which matches the dropped alpha of
    // the opaque input.
    EXPECT_EQ(pngLayout(*ours).hasAlpha(), translucent);
  }
}

TEST(pngQuantiser, CompressingAFileKeepsItsResolutionAndText) {
  TempFolder work;
  const gfx::Bitmap picture = rampPicture(40, 40, false);
  gfx::PNGEncodeOptions options;
  options.dpi = {216, 216};
  options.software = "Sigilcraft 9.9";
  const auto png = gfx::encodePNG(picture, options).value();
  writeBytes(work / "x.png", png);
  // The file is rewritten in place, and colour type 3 is the PNG indexed-colour type.
  ASSERT_TRUE(pngQuantiser().compressPNGFile(work / "x.png"));
  const auto bytes = readFile(work / "x.png");
  EXPECT_EQ(pngLayout(bytes).colourType, 3);
  const auto decoded = gfx::decodePNG(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_NEAR(decoded.value().dpi.x, 216, 0.1);
  const std::string text(bytes.begin(), bytes.end());
  // A tEXt chunk stores the keyword, a NUL and the text. The explicit length of 23 (8 + 1 + 14)
  // keeps the NUL, which a plain literal would end at.
  EXPECT_NE(text.find(std::string("Software\0Sigilcraft 9.9", 23)), std::string::npos);
  // The same bytes in memory.
  EXPECT_EQ(pngQuantiser().compressPNGData(Bytes(png.begin(), png.end())), bytes);
}

struct FailureCase {
  const char* what;
  // Determines what goes into x.png: the encoded 128×128 opaque ramp, or four bytes without a PNG
  // signature.
  bool picture;       // else a text file named .png
  int minimumQuality; // 100: no palette of 256 colours is good enough for the ramp
  const char* reason;
};
class QuantiserFailure : public ::testing::TestWithParam<FailureCase> {};

// Each failure leaves the file and the returned data equal to the input, and logs exactly one line
// per call, two in all. rfind(prefix, 0) == 0 tests that a line starts with the prefix, and the
// reason is checked in the file call's line only.
TEST_P(QuantiserFailure, LeavesTheFileAndDataUnchangedAndLogsTheReason) {
  const FailureCase& c = GetParam();
  TempFolder work;
  const std::vector<std::uint8_t> original =
      c.picture ? encodedFullColour(rampPicture(128, 128, false), 72)
                : std::vector<std::uint8_t>{'O', 'R', 'I', 'G'};
  writeBytes(work / "x.png", original);
  // The constructor's argument is the minimum quality that a failing case sets.
  const pngQuantiser quantiser(c.minimumQuality);
  CapturingSink sink;
  EXPECT_FALSE(quantiser.compressPNGFile(work / "x.png"));
  EXPECT_EQ(readFile(work / "x.png"), original);
  const Bytes data(original.begin(), original.end());
  EXPECT_EQ(quantiser.compressPNGData(data), data);
  const auto lines = sink.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("pngQuantiser.compressPNGFile compression failed: ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("pngQuantiser.compressPNGData compression failed: ", 0), 0u) << lines[1];
  EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, QuantiserFailure,
                         ::testing::Values(FailureCase{"not a picture", false, 0, "BadMagic"},
                                           FailureCase{"below the minimum quality", true, 100,
                                                       "the quality would be below the minimum"}));

TEST(pngQuantiser, AnEmptyPictureIsRefused) {
  // A default-constructed Bitmap has no pixels, and quantise returns an error rather than an empty
  // palette.
  const auto quantised = pngQuantiser().quantise(gfx::Bitmap());
  ASSERT_FALSE(quantised);
  EXPECT_EQ(quantised.error().message, "the picture is empty");
}

} // namespace
