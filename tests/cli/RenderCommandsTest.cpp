// The render and gallery commands: what they write, and how they refuse.
#include "CommandRun.h"
#include "codec/ImageCodec.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes and decodes it with gfx::decodePNG. When decoding fails it throws
// with the path, so a test that expects a PNG stops at the read instead of measuring a bitmap that
// is not there.
gfx::DecodedImage readPNG(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto decoded = gfx::decodePNG(bytes);
  if (!decoded)
    throw std::runtime_error("not a PNG: " + path.string());
  return std::move(*decoded);
}

// Each test gets its own folder, made by mkdtemp under the system temporary directory. TearDown
// removes the folder with everything in it, so the output paths tests build inside it cannot
// collide with other runs.
class RenderCommands : public ::testing::Test {
protected:
  void SetUp() override {
    // The final 1 overwrites any FONTCONFIG_FILE already in the environment, so the commands look
    // up fonts through the test data's configuration rather than the machine's.
    setenv("FONTCONFIG_FILE", SIGIL_TEST_DATA_DIR "/fonts/fonts.conf", 1);
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable string
    // passed by data(). A null return means no folder exists, and the ASSERT ends SetUp there.
    std::string pattern = (fs::temp_directory_path() / "sigil-render-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

// Renders one style at 256 pixels and compares it with the gallery's golden image for the same
// icon, target and style, so render and gallery must draw identically.
TEST_F(RenderCommands, RenderWritesTheTargetAsTheGoldenShowsIt) {
  const fs::path out = folder / "circle.png";
  const Outcome r = run({"render", "--icon", "application", "--target", "MACO", "--style",
                         "macCircle", "--logo", SIGIL_SOURCE_DIR "/resources/examples/logo.svg",
                         "--label", "Sigil", "--size", "256", "-o", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // On success render prints only the path it wrote, followed by one newline.
  EXPECT_EQ(r.out, out.string() + "\n") << "the file written, as export says it";
  const gfx::DecodedImage written = readPNG(out);
  const gfx::DecodedImage golden =
      readPNG(SIGIL_TEST_DATA_DIR "/render/golden/application-MACO-macCircle.png");
  ASSERT_EQ(written.bitmap.width(), 256);
  ASSERT_EQ(written.bitmap.height(), 256);
  // Counts pixels where any unpremultiplied channel differs by more than 1. For example,
  // (10,20,30,255) against (11,20,30,255) passes, while against (10,20,32,255) it counts.
  int differing = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const gfx::Rgba8 a = written.bitmap.unpremultipliedPixel(x, y);
      const gfx::Rgba8 b = golden.bitmap.unpremultipliedPixel(x, y);
      // Pixels fully transparent in both images are skipped, because their colour channels show
      // nothing.
      const bool clear = a.a == 0 && b.a == 0;
      differing += !clear && (std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 ||
                              std::abs(a.b - b.b) > 1 || std::abs(a.a - b.a) > 1);
    }
  EXPECT_EQ(differing, 0) << "render and the gallery draw the same style differently";
}

// --size sets the width and --height the height separately, here 48 by 32. The --dpi value is
// stored in the written PNG and read back within 0.1 on both axes.
TEST_F(RenderCommands, RenderTakesItsSizeHeightAndResolution) {
  const fs::path out = folder / "wide.png";
  const Outcome r =
      run({"render", "--icon", "folder", "--target", "Wind", "--size", "48", "--height", "32",
           "--dpi", "144", "--mode", "preview", "-o", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const gfx::DecodedImage written = readPNG(out);
  EXPECT_EQ(written.bitmap.width(), 48);
  EXPECT_EQ(written.bitmap.height(), 32);
  EXPECT_NEAR(written.dpi.x, 144, 0.1);
  EXPECT_NEAR(written.dpi.y, 144, 0.1);
}

// One command line that must be refused: its arguments, the exit status expected, and the exact
// error text.
struct Refusal {
  std::vector<std::string> args;
  int status;
  std::string err; // empty: any line that names the command
};

// Runs the arguments and checks the exit status. With no expected text it checks only that stderr
// begins "sigilcraft <first argument>: ". A refused command must print nothing on stdout. The
// trace joins the arguments, each followed by a space, so a failure names the command line that
// caused it.
void expectRefusal(const Refusal& c) {
  std::string line;
  for (const auto& a : c.args)
    line += a + " ";
  SCOPED_TRACE(line);
  const Outcome r = run(c.args);
  EXPECT_EQ(r.status, c.status);
  if (c.err.empty())
    EXPECT_EQ(r.err.rfind("sigilcraft " + c.args.front() + ": ", 0), 0u) << r.err;
  else
    EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, "");
}

// In these cases, status 2 goes with requests the command line itself rejects: a missing or
// unknown value, size 0, an unknown icon, an output name that is not PNG, or an extra argument.
// Status 1 goes with failures reading or writing files, including a logo over 16384 pixels a side.
TEST_F(RenderCommands, BadRequestsAreRefusedWithTheReason) {
  const std::string out = (folder / "x.png").string();
  const Refusal cases[] = {
      {{"render", "--target", "MACO", "--size", "8", "-o", out},
       2,
       "sigilcraft render: --icon ICON is required\n"},
      {{"render", "--icon", "application", "--target", "MACO", "--size", "8", "--mode", "fast",
        "-o", out},
       2,
       "sigilcraft render: unknown mode 'fast' (build, editor, preview, clipboard)\n"},
      {{"render", "--icon", "application", "--target", "MACO", "--size", "0", "-o", out}, 2, ""},
      {{"render", "--icon", "nothing", "--target", "MACO", "--size", "8", "-o", out}, 2, ""},
      {{"render", "--icon", "application", "--target", "MACO", "--size", "8", "--logo",
        (folder / "missing.png").string(), "-o", out},
       1,
       "sigilcraft render: cannot read the image '" + (folder / "missing.png").string() +
           "': No such file or directory\n"},
      {{"render", "--icon", "application", "--target", "MACO", "--size", "8", "--logo",
        SIGIL_TEST_DATA_DIR "/cli/huge-20000x20000.png", "-o", out},
       1,
       "sigilcraft render: the image '" SIGIL_TEST_DATA_DIR
       "/cli/huge-20000x20000.png' is too large: at most 16384 pixels a side are read\n"},
      {{"render", "--icon", "application", "--target", "MACO", "--size", "8", "-o",
        (folder / "no" / "x.png").string()},
       1,
       "sigilcraft render: cannot write '" + (folder / "no" / "x.png").string() +
           "': No such file or directory\n"},
      {{"render", "--icon", "application", "--target", "MACO", "--size", "8", "-o",
        (folder / "x.jpg").string()},
       2,
       "sigilcraft render: render writes PNG only, and '" + (folder / "x.jpg").string() +
           "' names another format; 'sigilcraft export' also writes TIFF\n"},
      {{"gallery"}, 2, "sigilcraft gallery: -o DIR is required\n"},
      {{"gallery", "a", "b", "-o", out}, 2, "sigilcraft gallery: unexpected argument 'b'\n"},
  };
  // Every case writes to the same x.png. After each refusal that file must not exist, so no
  // refused request leaves a partial output behind. A file left by one case would also fail every
  // later case.
  for (const Refusal& c : cases) {
    expectRefusal(c);
    EXPECT_FALSE(fs::exists(out));
  }
}

// The gallery writes one image per style plus three sheets. Every entry that is not one of the
// sheet names counts as a style, so any stray file in the folder raises that count above 51.
TEST_F(RenderCommands, GalleryWritesEveryStyleAndTheThreeSheets) {
  const Outcome r = run({"gallery", "--label", "Sigil", "-o", (folder / "g").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::set<fs::path> sheets = {"artwork.png", "gallery.png", "small.png"};
  int styles = 0, sheetsWritten = 0;
  for (const auto& entry : fs::directory_iterator(folder / "g")) {
    const bool sheet = sheets.count(entry.path().filename()) != 0;
    styles += !sheet;
    sheetsWritten += sheet;
  }
  EXPECT_EQ(styles, 51);
  EXPECT_EQ(sheetsWritten, 3);
  const gfx::DecodedImage sheet = readPNG(folder / "g" / "gallery.png");
  // Eight cells of 300 pixels, plus 32 pixels beyond them.
  EXPECT_EQ(sheet.bitmap.width(), 8 * 300 + 32) << "eight cells a row";
  // A single style's image is 256 pixels wide.
  EXPECT_EQ(readPNG(folder / "g" / "application-Wind-winTile.png").bitmap.width(), 256);
  // The summary starts with the style count and artwork.png. Whatever sits inside the parentheses
  // is not checked, only the text that closes the line with the folder.
  EXPECT_EQ(r.out.rfind("Wrote 51 styles, artwork.png (", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("), gallery.png and small.png to " + (folder / "g").string() + "\n"),
            std::string::npos)
      << r.out;
}

// A failure that has a cause in the system says it once, with the path it concerns.
TEST_F(RenderCommands, FailuresSayTheSystemsReasonOnceWithThePath) {
  // A regular file named a-file makes any path beneath it fail with "Not a directory". The missing
  // name gives "No such file or directory". Each message carries the system's reason once, after
  // the path it concerns.
  const std::string demo = SIGIL_SOURCE_DIR "/resources/examples/Demo.sigilcraft";
  const fs::path file = folder / "a-file";
  std::ofstream(file) << "not a folder";
  const std::string missing = (folder / "missing").string();
  const std::string under = (file / "out").string();
  const Refusal cases[] = {
      {{"inspect", missing + ".icns"},
       1,
       "sigilcraft inspect: " + missing + ".icns: No such file or directory\n"},
      {{"extract", missing + ".ico", "-o", (folder / "x").string()},
       1,
       "sigilcraft extract: " + missing + ".ico: No such file or directory\n"},
      {{"info", missing + ".sigilcraft"},
       1,
       "sigilcraft info: " + missing + ".sigilcraft: No such file or directory\n"},
      {{"build", missing + ".sigilcraft", "-o", (folder / "x").string()},
       1,
       "sigilcraft build: " + missing + ".sigilcraft: No such file or directory\n"},
      {{"export", demo, "--icon", "app", "--target", "MACO", "--size", "16", "-o",
        missing + "/x.png"},
       1,
       "sigilcraft export: cannot write '" + missing + "/x.png': No such file or directory\n"},
      {{"render", "--icon", "app", "--target", "MACO", "--size", "16", "-o", missing + "/x.png"},
       1,
       "sigilcraft render: cannot write '" + missing + "/x.png': No such file or directory\n"},
      {{"build", demo, "-o", under, "--no-compress"},
       1,
       "sigilcraft build: cannot write into '" + under + "': Not a directory\n"},
      {{"gallery", "-o", under},
       1,
       "sigilcraft gallery: cannot write into '" + under + "': Not a directory\n"},
      {{"extract", SIGIL_TEST_DATA_DIR "/iconfile/pillow.ico", "-o", under},
       1,
       "sigilcraft extract: cannot write into '" + under + "': Not a directory\n"},
  };
  // The output-writing cases also go through expectRefusal, so stdout must stay empty on every one
  // of these failures.
  for (const Refusal& c : cases)
    expectRefusal(c);
}

// The example is copied onto other machines: no image of it may point back at the file it was
// taken from on the machine that made it.
TEST(ExampleDocument, CarriesNoPathOfTheMachineItWasMadeOn) {
  // info --json lists the document's images. Each one's "source" field must be empty and the list
  // must not be empty, so the check cannot pass vacuously.
  const Outcome r = run({"info", SIGIL_SOURCE_DIR "/resources/examples/Demo.sigilcraft", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto images = nlohmann::json::parse(r.out).at("images");
  ASSERT_FALSE(images.empty());
  for (const auto& image : images)
    EXPECT_EQ(image.at("source"), "") << image.dump();
}

} // namespace
