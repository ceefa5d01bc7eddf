// build and export: what they warn about, how they end, and which format they write.
#include "CommandRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The example document and logo from the source tree; SIGIL_SOURCE_DIR is joined to each path as a
// string literal.
const std::string kDemo = SIGIL_SOURCE_DIR "/resources/examples/Demo.sigilcraft";
const std::string kLogo = SIGIL_SOURCE_DIR "/resources/examples/logo.svg";

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets a fresh temporary folder, removed with everything in it afterwards.
class BuildCommands : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sigil-buildcli-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and returns the pattern's own buffer.
    folder = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

// A layer whose image is missing builds a transparent icon: build and export say so per
// target, and build --strict builds nothing.
TEST_F(BuildCommands, AMissingImageIsAWarningAndStrictBuildsNothing) {
  const std::string noLogo = (folder / "NoLogo.sigilcraft").string();
  const std::string removed = (folder / "Removed.sigilcraft").string();
  // The first document has no logo at all; the second gets one whose file is deleted next.
  ASSERT_EQ(run({"new", noLogo}).status, 0);
  ASSERT_EQ(run({"new", removed, "--logo", kLogo}).status, 0);
  // Removing the package's copy of the logo leaves the layer naming an image the document no
  // longer holds.
  fs::remove(fs::path(removed) / "sharedLogo-001.svg");
  for (const std::string& doc : {noLogo, removed}) {
    SCOPED_TRACE(doc);
    const fs::path out = folder / "out";
    const Outcome built =
        run({"build", doc, "--target", "MACO", "--target", "Wind", "-o", out.string()});
    EXPECT_EQ(built.status, 0);
    const std::string warning = "sigilcraft build: warning: icon 'My App', target ";
    const std::string missing = ": layer 'Shared logo' shows the image 'sharedLogo', which the "
                                "document does not hold; it is drawn without it\n";
    // The warnings come in the order the targets were given.
    EXPECT_EQ(built.err, warning + "macOS" + missing + warning + "Windows" + missing);
    // Standard output lists each written file, one path per line.
    EXPECT_EQ(built.out, (out / "macOS App icon.icns").string() + "\n" +
                             (out / "Windows App icon.ico").string() + "\n");
    fs::remove_all(out);

    // The same warning under --strict ends the build with 1 before anything is written.
    const Outcome strict = run({"build", doc, "--target", "MACO", "--strict", "-o", out.string()});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.err, warning + "macOS" + missing +
                              "sigilcraft build: nothing is built: --strict treats the warnings "
                              "above as errors\n");
    EXPECT_EQ(strict.out, "");
    // Nothing was written into the output folder.
    EXPECT_TRUE(fs::is_empty(out));

    const Outcome exported = run({"export", doc, "--icon", "application", "--target", "MACO",
                                  "--size", "64", "-o", (folder / "one.png").string()});
    EXPECT_EQ(exported.status, 0);
    // export gives the same warning under its own command name and still ends with 0.
    EXPECT_EQ(exported.err, "sigilcraft export: warning: icon 'My App', target macOS" + missing);
  }
  const Outcome whole =
      run({"build", kDemo, "--target", "MACO", "--strict", "-o", (folder / "whole").string()});
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(whole.err, "");
}

TEST_F(BuildCommands, StyleBuildsOnceInAnotherStyleAndLeavesTheDocument) {
  const std::string before = readText(fs::path(kDemo) / "mainData.plist");
  const fs::path usual = folder / "usual", circle = folder / "circle";
  ASSERT_EQ(run({"build", kDemo, "--target", "MACO", "-o", usual.string()}).status, 0);
  const Outcome styled =
      run({"build", kDemo, "--target", "MACO", "--style", "MACCIRCLE", "-o", circle.string()});
  ASSERT_EQ(styled.status, 0) << styled.err;
  EXPECT_NE(readText(circle / "macOS App icon.icns"), readText(usual / "macOS App icon.icns"));
  // --style applies only to this build; the document's data must stay byte for byte the same.
  EXPECT_EQ(readText(fs::path(kDemo) / "mainData.plist"), before);

  const Outcome unknown = run({"build", kDemo, "--target", "MACO", "--style", "round"});
  // An unknown style is a usage error with status 2, and the message lists the valid styles.
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err.rfind("sigilcraft build: ", 0), 0u);
  EXPECT_NE(unknown.err.find("macCircle"), std::string::npos) << "the styles are listed";
}

// Ctrl-C stops the build after the target in hand, lists what was made and ends with 130, as
// shells expect of a command they interrupted.
TEST_F(BuildCommands, CtrlCEndsWith130AfterListingWhatWasMade) {
  const fs::path out = folder / "out", listing = folder / "listing.txt";
  std::vector<std::string> args{"build", kDemo, "-o", out.string()};
  // Six icons with every default target give enough files that the interrupt arrives mid-build.
  for (const char* icon : {"application", "folder", "disk", "document", "custom", "web"})
    args.insert(args.end(), {"--icon", icon});
  const pid_t child = startProgram(args, -1, listing.string());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  bool started = false;
  // Polls every 5 ms, for up to two minutes, for the first regular file under out; the error_code
  // ends the walk while out does not yet exist.
  while (!started && std::chrono::steady_clock::now() < deadline) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec))
      started = started || it->is_regular_file();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(started) << "the build made no file";
  ::kill(child, SIGINT);
  // 130 is 128 plus SIGINT's number 2, the status shells use for a command ended by that signal.
  EXPECT_EQ(waitProgram(child), 130);
  std::istringstream listed(readText(listing));
  int files = 0;
  // Every listed path must exist, so the listing names only files actually made.
  for (std::string line; std::getline(listed, line); ++files)
    EXPECT_TRUE(fs::exists(line)) << line;
  EXPECT_GT(files, 0);
  // Fewer than thirty shows the build stopped before making all six times five files.
  EXPECT_LT(files, 30) << "six icons of five targets each were not all built";
}

TEST_F(BuildCommands, ExportTakesItsFormatFromTheFileName) {
  const auto file = [&](const char* name) { return (folder / name).string(); };
  // A PNG file begins with byte 0x89 and "PNG", a little-endian TIFF with "II*".
  const std::string png = "\x89PNG", tiff = "II*";
  // The extension picks the format regardless of case, no extension means PNG, and --format must
  // agree with any extension it meets; a contradiction or an unknown extension is refused with
  // status 2.
  const struct {
    std::vector<std::string> extra;
    std::string written; // the file's first bytes; empty: refused
    std::string err;
  } cases[] = {
      {{"-o", file("a.tiff")}, tiff, ""},
      {{"-o", file("b.TIF")}, tiff, ""},
      {{"-o", file("c.PNG")}, png, ""},
      {{"-o", file("d")}, png, ""},
      {{"--format", "tiff", "-o", file("e")}, tiff, ""},
      {{"--format", "png", "-o", file("f.png")}, png, ""},
      {{"--format", "tiff", "-o", file("g.png")},
       "",
       "sigilcraft export: --format tiff contradicts the file name '" + file("g.png") + "'\n"},
      {{"--format", "png", "-o", file("h.tiff")},
       "",
       "sigilcraft export: --format png contradicts the file name '" + file("h.tiff") + "'\n"},
      {{"-o", file("i.bmp")},
       "",
       "sigilcraft export: the extension of '" + file("i.bmp") +
           "' names no format written here (.png, .tif, .tiff); --format chooses one\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"export",   kDemo,  "--icon", "application",
                                  "--target", "MACO", "--size", "16"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // The output path is the last extra argument in every case.
    const std::string target = c.extra.back();
    SCOPED_TRACE(target);
    const Outcome r = run(args);
    if (c.written.empty()) {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, c.err);
      // A refused export must leave no file behind.
      EXPECT_FALSE(fs::exists(target));
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      // Only the first bytes are compared, enough to tell the format.
      EXPECT_EQ(readText(target).substr(0, c.written.size()), c.written);
    }
  }
}

} // namespace

// A build that cannot write one of its files goes on with the others and ends with 1, naming
// the file and the reason.
TEST_F(BuildCommands, AnOutputThatCannotBeWrittenFailsTheBuildPartWay) {
  struct Blocked {
    const char* path; // made a folder before the build
    const char* named;
  };
  // A folder stands where one output file should go; in the second case it sits inside the iOS
  // folder, and the message names only the file.
  for (const Blocked& c : {Blocked{"Windows App icon.ico", "Windows App icon.ico"},
                           Blocked{"iOS App Icon/Spotlight40x40.png", "Spotlight40x40.png"}}) {
    SCOPED_TRACE(c.path);
    const fs::path out = folder / "blocked";
    fs::remove_all(out);
    fs::create_directories(out / c.path);
    const Outcome built = run({"build", kDemo, "-o", out.string()});
    // Status 1 even though other files were written.
    EXPECT_EQ(built.status, 1);
    // The error names the file and gives the system's reason.
    EXPECT_NE(built.err.find("sigilcraft build: Not created \"" + std::string(c.named) +
                             "\": Is a directory\n"),
              std::string::npos)
        << built.err;
    std::istringstream lines(built.err);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(line.rfind("sigilcraft build: ", 0), 0u) << "every line is the command's: " << line;
    // The build went on past the failure and still wrote the macOS icon.
    EXPECT_TRUE(fs::is_regular_file(out / "macOS App icon.icns")) << "the others are written";
  }
}
