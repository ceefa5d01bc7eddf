// Files this writer produces, read back by independent tools: each tool must list every
// element and extract pictures equal to the ones written, pixel for pixel within rounding.
// The tools run from their Debian locations with an argument vector (no shell); a missing
// tool fails the test with the package that provides it.
#include "IconTestSupport.h"
#include "ToolRun.h"
#include "iconfile/iconWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace icontest;
namespace fs = std::filesystem;

namespace {

IconPicturePtr loadExtracted(const fs::path& path) {
  const Bytes bytes = readBytes(path.string());
  auto decoded = gfx::decodePNG(bytes);
  if (!decoded.ok())
    return nullptr;
  return std::make_shared<IconPicture>(IconPicture{std::move(decoded->bitmap), decoded->dpi});
}

// Pictures are stored with straight colour in both formats; going back to premultiplied
// pixels moves a value by at most 1.
constexpr int kTolerance = 1;

struct WrittenElement {
  std::string identifier;
  int side;
  IconPicturePtr picture;
};

// Every pixel size differs, so a tool's output can be matched to its element by size alone.
std::vector<WrittenElement> makeElements(const std::vector<std::pair<std::string, int>>& ids) {
  std::vector<WrittenElement> out;
  unsigned seed = 3;
  for (const auto& [id, side] : ids)
    out.push_back({id, side, makePicture(side, side, seed++)});
  return out;
}

// Saves every image Pillow finds in the file as <pixel width>.png in the output folder and
// prints the sizes it saw, one per line.
constexpr const char* kPillowScript = R"PY(
import sys
from PIL import Image
path, out = sys.argv[1], sys.argv[2]
im = Image.open(path)
if im.format == "ICNS":
    for size in sorted(im.info["sizes"]):
        im.size = size
        im.load()
        im.convert("RGBA").save("%s/%d.png" % (out, im.size[0]))
        print(im.size[0], im.size[1])
elif im.format == "ICO":
    for i in range(len(im.ico.entry)):
        frame = im.ico.frame(i)
        frame.convert("RGBA").save("%s/%d.png" % (out, frame.size[0]))
        print(frame.size[0], frame.size[1])
else:
    sys.exit("not an icon file: " + im.format)
)PY";

class ExternalReadBack : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder = std::make_unique<TempFolder>();
    icns = makeElements(
        {{"is32", 16}, {"il32", 32}, {"ih32", 48}, {"it32", 128}, {"ic08", 256}, {"ic09", 512}});
    ico = makeElements({{"16", 16}, {"32", 32}, {"48", 48}, {"256", 256}});
    if (folder->path().empty())
      return;
    iconWriter icnsWriter;
    for (const WrittenElement& e : icns)
      icnsWriter.setPicture(e.identifier, e.picture);
    writeFile(icnsPath(), icnsWriter.createICNSData());
    iconWriter icoWriter;
    for (const WrittenElement& e : ico)
      icoWriter.setPicture(e.identifier, e.picture);
    writeFile(icoPath(), icoWriter.createICOData());
  }
  static void TearDownTestSuite() {
    folder.reset();
    icns.clear();
    ico.clear();
  }
  void SetUp() override {
    ASSERT_FALSE(folder->path().empty()) << "mkdtemp failed: " << std::strerror(errno);
    ASSERT_TRUE(fs::is_regular_file(icnsPath()) && fs::is_regular_file(icoPath()));
  }

  static void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static fs::path icnsPath() { return folder->path() / "written.icns"; }
  static fs::path icoPath() { return folder->path() / "written.ico"; }
  // A fresh folder for one tool's output.
  static fs::path outputFolder(const std::string& name) {
    const fs::path p = folder->path() / name;
    fs::create_directories(p);
    return p;
  }

  // Compares the extracted file named by `nameFor` against every written element.
  static void expectExtracted(const std::vector<WrittenElement>& elements,
                              const std::function<fs::path(std::size_t, int)>& nameFor) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const WrittenElement& e = elements[i];
      SCOPED_TRACE(e.identifier);
      const fs::path file = nameFor(i, e.side);
      ASSERT_TRUE(fs::is_regular_file(file)) << file << " was not extracted";
      const IconPicturePtr extracted = loadExtracted(file);
      ASSERT_TRUE(extracted) << file << " is not a readable PNG";
      EXPECT_TRUE(picturesMatch(extracted.get(), e.picture.get(), kTolerance)) << file;
    }
  }

  static inline std::unique_ptr<TempFolder> folder;
  static inline std::vector<WrittenElement> icns;
  static inline std::vector<WrittenElement> ico;
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty())
      out.push_back(line);
  return out;
}

TEST_F(ExternalReadBack, IcotoolListsEveryEntryAsWellFormed) {
  ToolRun run;
  ASSERT_NO_FATAL_FAILURE(runTool(kIcotool, {"-l", icoPath().string()}, folder->path(), run));
  // icotool reports entries whose announced mask is missing, and other faults, on stderr.
  EXPECT_EQ(run.err, "");
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < ico.size(); ++i) {
    const std::string side = std::to_string(ico[i].side);
    expected.push_back("--icon --index=" + std::to_string(i + 1) + " --width=" + side +
                       " --height=" + side + " --bit-depth=32 --palette-size=0");
  }
  EXPECT_EQ(lines(run.out), expected);
}

TEST_F(ExternalReadBack, IcotoolExtractsTheWrittenPictures) {
  const fs::path out = outputFolder("icotool");
  ToolRun run;
  ASSERT_NO_FATAL_FAILURE(
      runTool(kIcotool, {"-x", "-o", out.string(), icoPath().string()}, folder->path(), run));
  EXPECT_EQ(run.err, "");
  expectExtracted(ico, [&](std::size_t i, int side) {
    const std::string s = std::to_string(side);
    return out / ("written_" + std::to_string(i + 1) + "_" + s + "x" + s + "x32.png");
  });
}

TEST_F(ExternalReadBack, Icns2pngListsEveryElement) {
  ToolRun run;
  ASSERT_NO_FATAL_FAILURE(runTool(kIcns2png, {"-l", icnsPath().string()}, folder->path(), run));
  // One line per chunk in file order: the table of contents, then colour and mask chunks.
  std::vector<std::string> chunks;
  for (const std::string& line : lines(run.out))
    if (line.rfind("  '", 0) == 0)
      chunks.push_back(line.substr(2, line.find(" (") == std::string::npos ? std::string::npos
                                                                           : line.find(" (") - 2));
  const std::vector<std::string> expected{
      "'TOC ' table of contents",   "'is32' 16x16 32-bit icon",   "'s8mk' 16x16 8-bit mask",
      "'il32' 32x32 32-bit icon",   "'l8mk' 32x32 8-bit mask",    "'ih32' 48x48 32-bit icon",
      "'h8mk' 48x48 8-bit mask",    "'it32' 128x128 32-bit icon", "'t8mk' 128x128 8-bit mask",
      "'ic08' 256x256 32-bit icon", "'ic09' 512x512 32-bit icon"};
  EXPECT_EQ(chunks, expected) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST_F(ExternalReadBack, Icns2pngExtractsTheWrittenPictures) {
  const fs::path out = outputFolder("icns2png");
  ToolRun run;
  ASSERT_NO_FATAL_FAILURE(
      runTool(kIcns2png, {"-x", "-o", out.string(), icnsPath().string()}, folder->path(), run));
  expectExtracted(icns, [&](std::size_t, int side) {
    const std::string s = std::to_string(side);
    return out / ("written_" + s + "x" + s + "x32.png");
  });
}

TEST_F(ExternalReadBack, ImageMagickReadsEveryICOEntry) {
  // The ImageMagick on Debian has no ICNS reader, so only the .ico file goes through it.
  const fs::path out = outputFolder("magick");
  ToolRun run;
  ASSERT_NO_FATAL_FAILURE(runTool(kConvert,
                                  {icoPath().string(), "PNG32:" + (out / "entry-%d.png").string()},
                                  folder->path(), run));
  EXPECT_EQ(run.err, "");
  expectExtracted(
      ico, [&](std::size_t i, int) { return out / ("entry-" + std::to_string(i) + ".png"); });
}

struct PillowCase {
  const char* name;
  bool isICNS;
};

class PillowReadBack : public ExternalReadBack, public ::testing::WithParamInterface<PillowCase> {};

TEST_P(PillowReadBack, EveryElementDecodesToTheWrittenPicture) {
  const PillowCase& c = GetParam();
  const std::vector<WrittenElement>& elements = c.isICNS ? icns : ico;
  const fs::path out = outputFolder(std::string("pillow-") + c.name);
  ToolRun run;
  ASSERT_NO_FATAL_FAILURE(runTool(
      kPython, {"-c", kPillowScript, (c.isICNS ? icnsPath() : icoPath()).string(), out.string()},
      folder->path(), run));
  std::vector<std::string> expectedSizes;
  for (const WrittenElement& e : elements)
    expectedSizes.push_back(std::to_string(e.side) + " " + std::to_string(e.side));
  std::sort(expectedSizes.begin(), expectedSizes.end());
  std::vector<std::string> seen = lines(run.out);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, expectedSizes);
  expectExtracted(elements,
                  [&](std::size_t, int side) { return out / (std::to_string(side) + ".png"); });
}

INSTANTIATE_TEST_SUITE_P(WrittenFiles, PillowReadBack,
                         ::testing::Values(PillowCase{"icns", true}, PillowCase{"ico", false}),
                         [](const ::testing::TestParamInfo<PillowCase>& p) {
                           return std::string(p.param.name);
                         });

} // namespace
