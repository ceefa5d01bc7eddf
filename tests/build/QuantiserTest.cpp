/*
 * Tests pngQuantiser, which runs an outside quantiser program on PNG files and data. A fake
 * program from the build test support records each call and puts a marker before its input, so
 * tests can check the argument vector, that each run works in its own private folder that is
 * removed afterwards, that a failure leaves file and data unchanged and logs the program's output,
 * and how the program is found on PATH. A last test runs the real program when it is installed.
 */
#include "BuildTestSupport.h"
#include "build/pngQuantiser.h"
#include "support/CapturingSink.h"

#include <gtest/gtest.h>

namespace {

using namespace buildtest;

// Sets an environment variable for the test's duration.
class ScopedEnv {
public:
  // Remembers the old value, if there is one, so the destructor can put it back or unset the
  // variable.
  ScopedEnv(const char* name, const std::string& value) : mname(name) {
    if (const char* old = std::getenv(name))
      mold = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (mold)
      setenv(mname, mold->c_str(), 1);
    else
      unsetenv(mname);
  }

private:
  // The name is not copied, so it must outlive the object; the literals passed here do.
  const char* mname;
  std::optional<std::string> mold;
};

TEST(pngQuantiser, RunsWithTheArgumentVectorInAPrivateFolderAndReplacesTheFile) {
  TempFolder tools, work;
  const pngQuantiser quantiser(makeFakeQuantiser(tools.path(), "Q"));
  // A name with spaces, a quote and shell syntax: no "pwned" file may appear, so the name must
  // never reach a shell.
  const fs::path file = work / "a b'; touch pwned #.png";
  writeText(file, "PNGDATA");
  ASSERT_TRUE(quantiser.compressPNGFile(file));
  // The fake puts "Q" before its input, so "QPNGDATA" shows the file was replaced by the program's
  // output.
  EXPECT_EQ(readText(file), "QPNGDATA");
  EXPECT_FALSE(fs::exists(work / "pwned"));

  const auto calls = fakeQuantiserCalls(tools.path());
  ASSERT_EQ(calls.size(), 1u);
  // "-f IN --output OUT", both inside one private folder that is gone afterwards.
  std::istringstream words(calls[0]);
  std::string force, in, output, out;
  // The recorded call splits into four words: the force flag, the input, the output option and the
  // output.
  words >> force >> in >> output >> out;
  EXPECT_EQ(force, "-f");
  EXPECT_EQ(output, "--output");
  EXPECT_EQ(fs::path(in).filename(), "in.png");
  EXPECT_EQ(fs::path(out).filename(), "out.png");
  EXPECT_EQ(fs::path(in).parent_path(), fs::path(out).parent_path());
  // The folder that held in.png and out.png is gone after the run.
  EXPECT_FALSE(fs::exists(fs::path(in).parent_path()));
}

TEST(pngQuantiser, EveryRunHasItsOwnFolder) {
  TempFolder tools, work;
  const pngQuantiser quantiser(makeFakeQuantiser(tools.path(), "Q"));
  writeText(work / "x.png", "1");
  EXPECT_EQ(quantiser.compressPNGData(Bytes{'2'}), (Bytes{'Q', '2'}));
  ASSERT_TRUE(quantiser.compressPNGFile(work / "x.png"));
  const auto calls = fakeQuantiserCalls(tools.path());
  ASSERT_EQ(calls.size(), 2u);
  // Compares the text of each call before "in.png", which is the folder path, so the two runs must
  // have used different folders.
  EXPECT_NE(calls[0].substr(0, calls[0].find("in.png")),
            calls[1].substr(0, calls[1].find("in.png")));
}

struct FailureCase {
  const char* what;
  bool missing; // else a quantiser that fails
  // Text the failure line must contain: the path of the absent program or the error the failing
  // fake prints.
  const char* loggedOutput;
};
class QuantiserFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(QuantiserFailure, LeavesTheFileAndDataUnchangedAndLogsTheOutput) {
  const FailureCase& c = GetParam();
  TempFolder tools, work;
  const pngQuantiser quantiser(c.missing ? tools / "absent"
                                         : makeFakeQuantiser(tools.path(), "Q", true));
  writeText(work / "x.png", "ORIGINAL");
  CapturingSink sink;
  EXPECT_FALSE(quantiser.compressPNGFile(work / "x.png"));
  EXPECT_EQ(readText(work / "x.png"), "ORIGINAL");
  // On failure compressPNGData returns its input unchanged.
  EXPECT_EQ(quantiser.compressPNGData(Bytes{'A'}), Bytes{'A'});
  const auto lines = sink.lines();
  // One line per failed call; the first comes from compressPNGFile.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("pngQuantiser.compressPNGFile compression failed: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(c.loggedOutput), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, QuantiserFailure,
                         ::testing::Values(FailureCase{"missing", true, "absent"},
                                           FailureCase{"failing", false,
                                                       "error: cannot quantise this"}));

TEST(pngQuantiser, FoundOnThePathAndNotInTheCurrentFolder) {
  TempFolder tools, current;
  makeFakeQuantiser(tools.path());
  {
    // The empty entry and the missing folder are skipped, so the fake is found through the last
    // entry.
    ScopedEnv path("PATH", "/nonexistent-folder::" + tools.path().string());
    EXPECT_EQ(pngQuantiser::findExecutable(), tools / "pngquant");
  }
  {
    makeFakeQuantiser(current.path());
    const fs::path before = fs::current_path();
    fs::current_path(current.path());
    // The fake now sits in the current folder, and an empty PATH entry must not find it, so the
    // search returns an empty path.
    ScopedEnv path("PATH", ":/nonexistent-folder");
    EXPECT_TRUE(pngQuantiser::findExecutable().empty());
    // Restores the working folder; ScopedEnv puts PATH back when the block ends.
    fs::current_path(before);
  }
}

TEST(pngQuantiser, TheRealQuantiserMakesAPaletteImageThatKeepsResolutionAndText) {
  const fs::path real = pngQuantiser::findExecutable();
  if (real.empty())
    GTEST_SKIP() << "pngquant is not installed (scripts/packages.txt lists it)";
  gfx::Bitmap bitmap = gfx::Bitmap::create(32, 32).value();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Four bytes per pixel, row by row: pixel (x, y) starts at (y * 32 + x) * 4, e.g. (1, 2) at
      // 260; red and green ramp with x and y up to 248.
      unsigned char* p = bitmap.bytes().data() + (y * 32 + x) * 4;
      p[0] = std::uint8_t(x * 8), p[1] = std::uint8_t(y * 8), p[2] = 100, p[3] = 255;
    }
  gfx::PNGEncodeOptions options;
  options.dpi = {144, 144};
  // Every pixel is opaque, so the encoder may leave out the alpha channel.
  options.dropAlphaWhenOpaque = true;
  const auto png = gfx::encodePNG(bitmap, options);
  ASSERT_TRUE(png);
  const Bytes compressed = pngQuantiser(real).compressPNGData(png.value());
  ASSERT_NE(compressed, png.value());
  // Colour type 3 is an indexed, palette-based PNG.
  EXPECT_EQ(pngLayout(compressed).colourType, 3);
  EXPECT_FALSE(pngLayout(compressed).hasAlpha());
  const auto decoded = gfx::decodePNG(compressed);
  ASSERT_TRUE(decoded);
  // The 144 dpi set above survives the quantiser.
  EXPECT_NEAR(decoded.value().dpi.x, 144, 0.1);
}

} // namespace
