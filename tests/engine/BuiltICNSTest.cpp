// The .icns of a build, as small as it can be while every reader decodes the same pixels:
// the example document's file at most half the size of its literal-packet, full-colour form,
// every element decoded by Pillow exactly as by our reader, and those icns2png can parse too.
// And the store's marketing icon, written opaque with a warning.
#include "BuildEngineTestSupport.h"
#include "iconfile/iconReader.h"
#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

using namespace buildtest;

// The example's .icns as written with literal packets only and full-colour PNG elements
// (measured when run packets and colour reduction came in).
constexpr std::uintmax_t kFormerExampleICNSSize = 223'487;

// Writes the straight RGBA pixels of every image Pillow finds in an .icns file to
// <out>/<width>x<height>@<scale>.rgba, one line per image: "<width> <height> <scale>". The
// file is opened again for each size: Pillow keeps a loaded image when the next size asked
// for has the same pixel size (16 at scale 2 and 32 at scale 1).
constexpr const char* kPillowICNS = R"PY(
import sys
from PIL import Image
path, out = sys.argv[1], sys.argv[2]
for size in sorted(Image.open(path).info["sizes"]):
    im = Image.open(path)
    im.size = size
    im.load()
    rgba = im.convert("RGBA")
    open("%s/%dx%d@%d.rgba" % (out, size[0], size[1], size[2]), "wb").write(rgba.tobytes())
    print(size[0], size[1], size[2])
)PY";

// The element Pillow shows for each of its sizes: point size and scale.
const std::map<std::string, std::string> kPillowSizes{
    {"16x16@1", "is32"},   {"16x16@2", "ic11"},   {"32x32@1", "il32"},   {"32x32@2", "ic12"},
    {"128x128@1", "it32"}, {"128x128@2", "ic13"}, {"256x256@1", "ic08"}, {"256x256@2", "ic14"},
    {"512x512@1", "ic09"}, {"512x512@2", "ic10"}};

std::shared_ptr<iconReader> readICNS(const fs::path& file) {
  std::vector<std::string> errors;
  return iconReader::readICNSData(readFile(file), errors);
}

const gfx::StraightImage* straightOf(iconReader& reader, const std::string& id) {
  const IconElementPtr element = reader.elementDataViaIdentifer(id);
  if (!element)
    return nullptr;
  const IconPicturePtr picture = reader.decodedPicture(*element);
  return picture ? picture->straight.get() : nullptr;
}

// Where two pictures of straight pixels first differ, or nothing.
std::string firstDifference(const gfx::StraightImage& ours,
                            const std::vector<std::uint8_t>& theirs) {
  if (ours.rgba.size() != theirs.size())
    return "sizes differ: " + std::to_string(ours.rgba.size()) + " and " +
           std::to_string(theirs.size()) + " bytes";
  for (std::size_t i = 0; i < theirs.size(); i += 4)
    if (!std::equal(theirs.begin() + std::ptrdiff_t(i), theirs.begin() + std::ptrdiff_t(i + 4),
                    ours.rgba.begin() + std::ptrdiff_t(i))) {
      std::ostringstream s;
      s << "pixel (" << i / 4 % std::size_t(ours.width) << "," << i / 4 / std::size_t(ours.width)
        << "): ours " << int(ours.rgba[i]) << "," << int(ours.rgba[i + 1]) << ","
        << int(ours.rgba[i + 2]) << "," << int(ours.rgba[i + 3]) << ", theirs " << int(theirs[i])
        << "," << int(theirs[i + 1]) << "," << int(theirs[i + 2]) << "," << int(theirs[i + 3]);
      return s.str();
    }
  return {};
}

class ExampleICNS : public ::testing::TestWithParam<bool> {};

TEST_P(ExampleICNS, IsAtMostHalfItsFormerSizeAndEveryReaderAgrees) {
  const bool compress = GetParam();
  auto document = openDemo();
  TempFolder out;
  Build build;
  build.generator->compressPNG = compress;
  build.run(*document, {appTarget(*document, "MACO")}, out.path());
  ASSERT_EQ(build.generator->errors(), std::vector<std::string>{});
  const fs::path icns = out / "macOS App icon.icns";
  const std::uintmax_t size = fs::file_size(icns);
  if (compress)
    EXPECT_LE(size, kFormerExampleICNSSize / 2);
  else
    EXPECT_LT(size, kFormerExampleICNSSize) << "run packets and stronger deflate alone";

  const auto reader = readICNS(icns);
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->count(), 10u);

  // Pillow: every element.
  const fs::path pillow = out / "pillow";
  fs::create_directory(pillow);
  const fs::path script = out / "pillow.py";
  writeText(script, kPillowICNS);
  std::istringstream lines(
      runTool("/usr/bin/python3 " + quoted(script) + " " + quoted(icns) + " " + quoted(pillow)));
  std::size_t seen = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int w = 0, h = 0, scale = 0;
    ASSERT_TRUE(fields >> w >> h >> scale) << "Pillow said: " << line;
    const std::string key =
        std::to_string(w) + "x" + std::to_string(h) + "@" + std::to_string(scale);
    ASSERT_TRUE(kPillowSizes.count(key)) << key;
    const std::string id = kPillowSizes.at(key);
    const gfx::StraightImage* ours = straightOf(*reader, id);
    ASSERT_TRUE(ours) << id;
    EXPECT_EQ(firstDifference(*ours, readFile(pillow / (key + ".rgba"))), "") << id;
    ++seen;
  }
  EXPECT_EQ(seen, 10u) << "Pillow reads every element";

  // icns2png: the types it can parse (not ic11 to ic14), each to a PNG named by its size.
  const fs::path extracted = out / "icns2png";
  fs::create_directory(extracted);
  runTool("icns2png -x -o " + quoted(extracted) + " " + quoted(icns));
  for (const auto& [id, side] : std::vector<std::pair<std::string, int>>{{"is32", 16},
                                                                         {"il32", 32},
                                                                         {"it32", 128},
                                                                         {"ic08", 256},
                                                                         {"ic09", 512},
                                                                         {"ic10", 1024}}) {
    const std::string s = std::to_string(side);
    const auto png =
        gfx::decodePNGStraight(readFile(extracted / ("macOS App icon_" + s + "x" + s + "x32.png")));
    ASSERT_TRUE(png) << "icns2png did not extract " << id;
    const gfx::StraightImage* ours = straightOf(*reader, id);
    ASSERT_TRUE(ours) << id;
    EXPECT_EQ(firstDifference(*ours, png.value().image.rgba), "") << id;
  }
}

INSTANTIATE_TEST_SUITE_P(CompressedAndNot, ExampleICNS, ::testing::Bool(), [](const auto& param) {
  return std::string(param.param ? "reducedColours" : "noCompress");
});

// The iOS target of the application icon made of one circle: filled red, or with a red
// border and no fill.
std::shared_ptr<IRTargetDescription> circleOnIOS(IRDocument& document, bool filled) {
  document.newFile();
  document.styleSheet.set("flatRed",
                          std::make_shared<IRFiller>("Flat red", "flatRed", IRKeys::fillType::solid,
                                                     RGBAColor{1, 0, 0, 1}));
  const auto target = appTarget(document, "iOS");
  while (target->layerCount() > 0)
    target->removeLayer(*target->layer(0));
  const auto circle =
      filled ? IRKeys::newShapeLayer(IRKeys::shapeType::circle,
                                     {{"backgroundFillID", "flatRed"}, {"borderFillID", ""}})
             : IRKeys::newShapeLayer(IRKeys::shapeType::circle,
                                     {{"backgroundFillID", ""}, {"borderFillID", "flatRed"}});
  target->appendLayer(IRKeys::correctLayerOfType(circle, target));
  return target;
}

struct MarketingCase {
  const char* name;
  bool filled;
  gfx::Rgba8 corner; // what the transparent corners become
  const char* warning;
};

class MarketingIcon : public ::testing::TestWithParam<MarketingCase> {};

TEST_P(MarketingIcon, IsWrittenOpaqueOverTheBackgroundFillWithOneWarning) {
  const MarketingCase& c = GetParam();
  IRDocument document;
  const auto target = circleOnIOS(document, c.filled);
  TempFolder out;
  Build build;
  build.run(document, {target}, out.path());
  ASSERT_EQ(build.generator->errors(), std::vector<std::string>{});
  EXPECT_EQ(build.generator->warnings(), std::vector<std::string>{c.warning});
  const auto marketing = readFile(out / "iOS App Icon" / "appStore-LargeIcon.png");
  EXPECT_FALSE(pngLayout(marketing).hasAlpha()) << "no alpha channel";
  const auto decoded = gfx::decodePNG(marketing);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded.value().bitmap.pixel(0, 0), c.corner);
  EXPECT_EQ(decoded.value().bitmap.pixel(1023, 1023), c.corner);
  // The other icons of the set keep their transparent corners.
  const auto small = gfx::decodePNG(readFile(out / "iOS App Icon" / "AppIcon60x60@2x.png"));
  ASSERT_TRUE(small);
  EXPECT_EQ(small.value().bitmap.pixel(0, 0).a, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Designs, MarketingIcon,
    ::testing::Values(
        MarketingCase{"overTheBackgroundFill",
                      true,
                      {255, 0, 0, 255},
                      "\"appStore-LargeIcon.png\" has transparent pixels, which stores refuse in "
                      "a marketing icon: it is written opaque, over the design's background fill "
                      "\"Flat red\""},
        MarketingCase{"overWhiteWithoutOne",
                      false,
                      {255, 255, 255, 255},
                      "\"appStore-LargeIcon.png\" has transparent pixels, which stores refuse in "
                      "a marketing icon: it is written opaque, over white (the design has no "
                      "background fill)"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
