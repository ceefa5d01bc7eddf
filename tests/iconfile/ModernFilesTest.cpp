// Icon files in the forms other tools write today (tests/data/iconfile/make_modern_fixtures.py):
// the ARGB .icns types with metadata, a nested dark-appearance set, one-bit images, 24-bit
// .ico bitmaps with their AND mask and palettes whose length only the bitmap gives. Each
// element must decode to exactly the pixels an independent reader (Pillow) finds: in the file
// itself where Pillow reads the type, else in the PNG the fixture was made from.
#include "IconTestSupport.h"
#include "ToolRun.h"
#include "iconfile/iconFileSummary.h"
#include "iconfile/iconReader.h"
#include "support/CapturingSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace icontest;

namespace {

// Writes the straight RGBA pixels of each "<kind>|<path>|<argument>" to <out>/<n>.rgba and
// prints "<n> <width> <height>": kind "png" the picture, "icns" the image of <argument>
// pixels, "ico" the entry at <argument> in file order.
constexpr const char* kPillowPixels = R"PY(
import sys
from PIL import Image
out = sys.argv[1]
for n, spec in enumerate(sys.argv[2:]):
    kind, path, argument = spec.split("|")
    im = Image.open(path)
    if kind == "icns":
        side = int(argument)
        im.size = (side, side, 1)
        im.load()
    elif kind == "ico":
        entry = sorted(im.ico.entry, key=lambda e: e["offset"])[int(argument)]
        im = im.ico.frame(im.ico.entry.index(entry))
    rgba = im.convert("RGBA")
    open("%s/%d.rgba" % (out, n), "wb").write(rgba.tobytes())
    print(n, rgba.size[0], rgba.size[1])
)PY";

struct Reference {
  std::string kind; // "png", "icns" or "ico"
  std::string file; // in the test data, or "nested" for the dark set cut out of the fixture
  std::string argument;
};

struct ElementCase {
  std::size_t index; // in the reader's elements
  std::string identifier;
  bool dark;
  int width, height;
  std::string encoding;
  Reference reference;
};

struct FixtureCase {
  const char* name;
  const char* file;
  std::vector<ElementCase> elements;
  std::vector<iconReader::Remark> remarks;
  std::size_t logLines; // diagnostics: each one a problem with the file
};

using Kind = iconReader::Remark::Kind;

// The nested set of dark-set.icns as a file of its own, for Pillow to read.
fs::path nestedDarkSet(const fs::path& folder) {
  const Bytes file = readBytes(dataPath("dark-set.icns"));
  const std::string type = std::string(iconReader::kDarkSetType);
  const auto at = std::search(file.begin(), file.end(), type.begin(), type.end(),
                              [](std::uint8_t b, char c) { return b == std::uint8_t(c); });
  EXPECT_NE(at, file.end());
  const fs::path nested = folder / "nested.icns";
  std::ofstream out(nested, std::ios::binary);
  if (at != file.end())
    out.write(reinterpret_cast<const char*>(&*(at + 8)), std::streamsize(file.end() - (at + 8)));
  return nested;
}

class ModernFiles : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(ModernFiles, EveryElementDecodesToWhatPillowFinds) {
  const FixtureCase& c = GetParam();
  CapturingSink sink;
  std::vector<std::string> errors;
  const std::string path = dataPath(c.file);
  const auto reader = std::string(c.file).ends_with(".ico")
                          ? iconReader::readICOFile(path, errors)
                          : iconReader::readICNSFile(path, errors);
  ASSERT_TRUE(reader) << errors.front();
  EXPECT_EQ(reader->remarks, c.remarks);
  ASSERT_EQ(reader->count(), c.elements.size());

  TempFolder folder;
  std::vector<std::string> arguments{"-c", kPillowPixels, folder.path().string()};
  for (const ElementCase& e : c.elements)
    arguments.push_back(e.reference.kind + "|" +
                        (e.reference.file == "nested" ? nestedDarkSet(folder.path()).string()
                                                      : dataPath(e.reference.file)) +
                        "|" + e.reference.argument);
  ToolRun run;
  ASSERT_NO_FATAL_FAILURE(runTool(kPython, arguments, folder.path(), run));

  const std::vector<IconElementSummary> summary = summariseElements(*reader);
  for (std::size_t n = 0; n < c.elements.size(); ++n) {
    const ElementCase& e = c.elements[n];
    SCOPED_TRACE(std::string(c.file) + " element " + std::to_string(e.index));
    IconElement& element = *reader->elements[e.index];
    EXPECT_EQ(element.identifierText(), e.identifier);
    EXPECT_EQ(element.dark, e.dark);
    EXPECT_EQ(summary[e.index].encoding, e.encoding);
    EXPECT_EQ(summary[e.index].dark, e.dark);
    const IconPicturePtr picture = reader->decodedPicture(element);
    ASSERT_TRUE(picture && picture->straight);
    ASSERT_EQ(picture->width(), e.width);
    ASSERT_EQ(picture->height(), e.height);
    const Bytes expected = readBytes((folder.path() / (std::to_string(n) + ".rgba")).string());
    ASSERT_EQ(expected.size(), picture->straight->rgba.size());
    for (std::size_t i = 0; i < expected.size(); i += 4)
      if (!std::equal(expected.begin() + std::ptrdiff_t(i),
                      expected.begin() + std::ptrdiff_t(i + 4),
                      picture->straight->rgba.begin() + std::ptrdiff_t(i))) {
        const auto& got = picture->straight->rgba;
        ADD_FAILURE() << "pixel (" << i / 4 % std::size_t(e.width) << ","
                      << i / 4 / std::size_t(e.width) << ") is " << int(got[i]) << ","
                      << int(got[i + 1]) << "," << int(got[i + 2]) << "," << int(got[i + 3])
                      << "; Pillow finds " << int(expected[i]) << "," << int(expected[i + 1]) << ","
                      << int(expected[i + 2]) << "," << int(expected[i + 3]);
        break;
      }
  }
  EXPECT_EQ(sink.lines().size(), c.logLines) << (sink.lines().empty() ? "" : sink.lines().front());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ModernFiles,
    ::testing::Values(
        FixtureCase{"argbTypesAndMetadata",
                    "argb.icns",
                    {{0, "ic04", false, 16, 16, "argb", {"png", "argb-16.png", ""}},
                     {1, "ic05", false, 32, 32, "png", {"png", "argb-32.png", ""}},
                     {2, "sb24", false, 24, 24, "argb", {"png", "argb-24.png", ""}}},
                    {{Kind::note, "the \"info\" chunk (36 bytes) holds metadata, not an image; "
                                  "skipped"},
                     {Kind::note, "the \"name\" chunk (5 bytes) holds metadata, not an image; "
                                  "skipped"}},
                    0},
        FixtureCase{"nestedDarkSetAndAnUnknownChunk",
                    "dark-set.icns",
                    {{0, "icp4", false, 16, 16, "png", {"icns", "dark-set.icns", "16"}},
                     {1, "icp4", true, 16, 16, "png", {"icns", "nested", "16"}},
                     {2, "il32", true, 32, 32, "rle24+mask", {"icns", "nested", "32"}}},
                    {{Kind::warning, "the chunk of unknown type \"zz99\" (5 bytes) is not an "
                                     "image this reader knows; skipped"}},
                    1},
        FixtureCase{"oneBitImagesWithMasks",
                    "one-bit.icns",
                    {{0, "ICN#", false, 32, 32, "1bit+mask", {"png", "icn-32.png", ""}},
                     {1, "ics#", false, 16, 16, "1bit+mask", {"png", "ics-16.png", ""}}},
                    {},
                    0},
        FixtureCase{"twentyFourBitsTakeAlphaFromTheAndMask",
                    "rgb24-mask.ico",
                    {{0, "16", false, 16, 16, "bmp24", {"ico", "rgb24-mask.ico", "0"}},
                     {1, "18", false, 18, 18, "bmp24", {"ico", "rgb24-mask.ico", "1"}}},
                    {},
                    0},
        FixtureCase{"paletteLengthComesFromTheBitmap",
                    "palette-count.ico",
                    {{0, "16", false, 16, 16, "bmp4", {"ico", "palette-count.ico", "0"}},
                     {1, "16", false, 16, 16, "bmp8", {"ico", "palette-count.ico", "1"}}},
                    {},
                    0}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
