// Built icon files show the design: a flat red circle built as .icns, .ico and a PNG set, read
// back by an independent reader (Pillow), has a red centre and transparent corners in every
// element but the store's marketing icon, which is opaque.
#include "BuildEngineTestSupport.h"
#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

using namespace buildtest;

// One line per image: "<file> <width>x<height> <r> <g> <b> <a> <largest corner alpha>".
constexpr const char* kProbeScript = R"PY(
import sys
from PIL import Image
def probe(name, im):
    im = im.convert("RGBA")
    w, h = im.size
    r, g, b, a = im.getpixel((w // 2, h // 2))
    corners = max(im.getpixel(p)[3] for p in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)))
    print(name, "%dx%d" % (w, h), r, g, b, a, corners)
for path in sys.argv[1:]:
    im = Image.open(path)
    name = path.rsplit("/", 1)[-1]
    if im.format == "ICNS":
        for size in sorted(im.info["sizes"]):
            im.size = size
            im.load()
            probe(name, im)
    elif im.format == "ICO":
        for i in range(len(im.ico.entry)):
            probe(name, im.ico.frame(i))
    else:
        probe(name, im)
)PY";

struct Probe {
  std::string file, size;
  int r = -1, g = -1, b = -1, a = -1, corner = -1;
};

// The application icon's macOS, Windows and iOS targets made of one red circle alone.
void flatRedCircles(IRDocument& document) {
  document.newFile();
  document.styleSheet.set("flatRed",
                          std::make_shared<IRFiller>("Flat red", "flatRed", IRKeys::fillType::solid,
                                                     RGBAColor{1, 0, 0, 1}));
  for (const char* id : {"MACO", "Wind", "iOS"}) {
    const auto target = appTarget(document, id);
    while (target->layerCount() > 0)
      target->removeLayer(*target->layer(0));
    target->appendLayer(IRKeys::correctLayerOfType(
        IRKeys::newShapeLayer(IRKeys::shapeType::circle,
                              {{"backgroundFillID", "flatRed"}, {"borderFillID", ""}}),
        target));
  }
}

TEST(BuiltPixels, EveryElementHasTheDesignsCentreAndTransparentCorners) {
  IRDocument document;
  flatRedCircles(document);
  TempFolder out;
  Build build;
  build.run(document,
            {appTarget(document, "MACO"), appTarget(document, "Wind"), appTarget(document, "iOS")},
            out.path());
  ASSERT_TRUE(build.generator->errors().empty()) << build.generator->errors().front();

  std::string arguments;
  for (const auto& name : entries(out.path()))
    if (fs::is_directory(out / name)) {
      for (const auto& png : entries(out / name))
        arguments += " " + quoted(out / name / png);
    } else {
      arguments += " " + quoted(out / name);
    }
  const fs::path script = out / "probe.py";
  writeText(script, kProbeScript);
  std::istringstream lines(runTool("/usr/bin/python3 " + quoted(script) + arguments));

  std::map<std::string, int> perFile;
  std::string line;
  while (std::getline(lines, line)) {
    Probe p;
    std::istringstream fields(line);
    // File names hold spaces; the six fields after the name are fixed.
    std::vector<std::string> words;
    for (std::string w; fields >> w;)
      words.push_back(w);
    ASSERT_GE(words.size(), 7u) << "Pillow said: " << line;
    const size_t n = words.size();
    for (size_t i = 0; i + 6 < n; ++i)
      p.file += (i ? " " : "") + words[i];
    p.size = words[n - 6];
    p.r = std::stoi(words[n - 5]);
    p.g = std::stoi(words[n - 4]);
    p.b = std::stoi(words[n - 3]);
    p.a = std::stoi(words[n - 2]);
    p.corner = std::stoi(words[n - 1]);
    SCOPED_TRACE(p.file + " " + p.size);
    EXPECT_GE(p.r, 253);
    EXPECT_LE(p.g, 2);
    EXPECT_LE(p.b, 2);
    EXPECT_EQ(p.a, 255);
    // The store's marketing icon is opaque, over the design's background fill.
    EXPECT_EQ(p.corner, p.file == "appStore-LargeIcon.png" ? 255 : 0)
        << "a corner is not as it should be";
    ++perFile[p.file.find(".png") != std::string::npos ? "png set" : p.file];
  }
  EXPECT_GE(perFile["macOS App icon.icns"], 5) << "too few .icns images were read";
  EXPECT_GE(perFile["Windows App icon.ico"], 4) << "too few .ico images were read";
  EXPECT_EQ(perFile["png set"], 12) << "every PNG of the iOS set is read";
}

} // namespace
