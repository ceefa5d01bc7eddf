/*
 * Drives the command-line build and export entry points directly, passing argument vectors and
 * capturing standard output and error in string streams. Build writes the chosen icon targets into
 * an output folder and prints the path of each created item on its own line. Export writes a
 * single bitmap. In these tests exit status 0 is success, 2 is a bad argument or selection, and 1
 * is a document that cannot be read; in the usage cases the cause is written to stderr and stdout
 * stays empty.
 */
#include "BuildTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

// Each takes the arguments after the subcommand name, writes results to out and diagnostics to
// err, and returns the exit status.
int buildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int exportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

namespace {

using namespace buildtest;

// Absolute path of the demo document, built from the examples-folder macro so it does not depend
// on the working directory.
const std::string kDemo = std::string(SIGIL_EXAMPLES_DIR) + "/Demo.sigilcraft";

TEST(buildCommand, BuildsEveryTargetOfTheFirstIconAndListsWhatWasMade) {
  TempFolder out;
  std::ostringstream stdoutText, stderrText;
  const int status =
      buildCommand({kDemo, "-o", out.path().string(), "--no-compress"}, stdoutText, stderrText);
  EXPECT_EQ(status, 0) << stderrText.str();
  EXPECT_EQ(stderrText.str(), "");
  EXPECT_EQ(stdoutText.str(), (out / "macOS App icon.icns").string() + "\n" +
                                  (out / "Windows App icon.ico").string() + "\n" +
                                  (out / "iOS App Icon").string() + "\n");
}

TEST(buildCommand, SeveralIconsGoIntoFoldersNamedAfterThem) {
  TempFolder out;
  std::ostringstream stdoutText, stderrText;
  // The web icon has no target matching Wind, so asking for it fails the whole command with status
  // 2 and names the missing target on stderr.
  const int status = buildCommand({kDemo, "-o", out.path().string(), "--icon", "folder", "--icon",
                                   "web", "--target", "Wind", "--no-compress"},
                                  stdoutText, stderrText);
  // The web icon has no Windows target.
  EXPECT_EQ(status, 2);
  EXPECT_NE(stderrText.str().find("has no target 'Wind'"), std::string::npos);

  std::ostringstream out2, err2;
  // The second run asks for two icons that both have a Windows target. Because several icons are
  // named, each one's output goes into a folder named after it.
  EXPECT_EQ(buildCommand({kDemo, "-o", out.path().string(), "--icon", "folder", "--icon", "disk",
                          "--target", "Wind", "--no-compress"},
                         out2, err2),
            0)
      << err2.str();
  EXPECT_EQ(entries(out.path()), (std::set<std::string>{"Folder", "Disk"}));
  // Only the Wind target was asked for, so the Disk folder holds just the .ico.
  EXPECT_EQ(entries(out / "Disk"), std::set<std::string>{"Windows App icon.ico"});
}

// One rejected command line: args[0] selects build or export, status is the expected exit code,
// and message is a substring expected on stderr.
struct UsageCase {
  std::vector<std::string> args;
  int status;
  const char* message;
};
class BuildUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BuildUsage, ReportsOnStderr) {
  const UsageCase& c = GetParam();
  std::ostringstream stdoutText, stderrText;
  // The leading word only chooses which entry point to call; like the real commands, that entry
  // point receives just the remaining arguments.
  const bool isExport = c.args.front() == "export";
  const std::vector<std::string> rest(c.args.begin() + 1, c.args.end());
  const int status = isExport ? exportCommand(rest, stdoutText, stderrText)
                              : buildCommand(rest, stdoutText, stderrText);
  EXPECT_EQ(status, c.status);
  // The message is matched as a substring, so each case names only the distinguishing part of the
  // diagnostic.
  EXPECT_NE(stderrText.str().find(c.message), std::string::npos) << stderrText.str();
  EXPECT_EQ(stdoutText.str(), "");
}

// Bad arguments, such as no document, an unknown icon, a zero size or the gif format, exit with 2.
// A missing file exits with 1 and gives the full line: program and subcommand, the path, then the
// system error text.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildUsage,
    ::testing::Values(UsageCase{{"build"}, 2, "a document or a logo picture is required"},
                      UsageCase{{"build", kDemo, "--icon", "nothing"}, 2, "no icon named"},
                      UsageCase{{"build", "/nonexistent.sigilcraft"},
                                1,
                                "sigilcraft build: /nonexistent.sigilcraft: No such file or "
                                "directory\n"},
                      UsageCase{{"export", kDemo, "--icon", "application", "--target", "MACO",
                                 "--size", "0", "-o", "/tmp/x.png"},
                                2,
                                "--size takes W or WxH"},
                      UsageCase{{"export", kDemo, "--icon", "application", "--target", "MACO",
                                 "--size", "64", "--format", "gif", "-o", "/tmp/x.png"},
                                2,
                                "unknown format 'gif'"}));

// 100x50 uses the WxH form of --size. The TIFF is decoded in-process, and its first page must be
// 100 by 50 pixels at 144 dpi, within 0.1.
TEST(exportCommand, WritesOneBitmapOfTheAskedSize) {
  TempFolder out;
  std::ostringstream stdoutText, stderrText;
  const fs::path file = out / "icon.tiff";
  ASSERT_EQ(exportCommand({kDemo, "--icon", "application", "--target", "iOS", "--size", "100x50",
                           "--dpi", "144", "--format", "tiff", "-o", file.string()},
                          stdoutText, stderrText),
            0)
      << stderrText.str();
  const auto pages = gfx::decodeTIFF(readFile(file));
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages.value().front().bitmap.width(), 100);
  EXPECT_EQ(pages.value().front().bitmap.height(), 50);
  EXPECT_NEAR(pages.value().front().dpi.x, 144, 0.1);
}

} // namespace
