// Golden pictures of every built-in style: the gallery's renders (256 pixels, the example logo
// and the label "Sigil") compared with tests/data/render/golden after un-premultiplying, with a
// tolerance of 1 per channel; fully transparent pixels are equal whatever their colour.
//
// A failure writes <style>.actual.png and <style>.diff.png into golden-failures/ beside this
// test's executable and prints where. The goldens change only on purpose:
//   scripts/update-goldens.sh            (or SIGIL_UPDATE_GOLDENS=1 ./golden_tests)
// rewrites them from the current renderer; look at every changed picture before committing.
#include "cli/commands.h"
#include "codec/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#ifndef SIGIL_TEST_DATA_DIR
#error "SIGIL_TEST_DATA_DIR must name tests/data"
#endif
#ifndef SIGIL_GOLDEN_FAILURES_DIR
#error "SIGIL_GOLDEN_FAILURES_DIR must name the folder for failure pictures"
#endif

namespace {

namespace fs = std::filesystem;

// The goldens are read from, and in update mode rewritten in, the test data folder itself, not a
// copy in the build tree.
const fs::path kGoldenFolder = fs::path(SIGIL_TEST_DATA_DIR) / "render" / "golden";
constexpr int kTolerance = 1;
// The number of style pictures one gallery run must write; the first test checks the listing
// against it.
constexpr std::size_t kGalleryStyles = 51;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector rather
// than an error.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the encoded bytes in one call; a failure to open or write is not reported.
void writeBytes(const fs::path& path, const gfx::ByteBuffer& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Only the exact value "1" turns on update mode; any other value, or none, leaves the comparison
// on.
bool updating() {
  const char* flag = std::getenv("SIGIL_UPDATE_GOLDENS");
  return flag && std::string(flag) == "1";
}

// The style pictures of one gallery run, rendered once for all tests.
class GoldenRenders : public ::testing::Test {
protected:
  // FONTCONFIG_FILE is set before the gallery renders, so the label is drawn with the test's font
  // setup. The gallery runs once into a fresh temporary folder. If mkdtemp fails, the ASSERT
  // returns early and status stays -1, so each test then fails on its status check.
  static void SetUpTestSuite() {
    setenv("FONTCONFIG_FILE", SIGIL_TEST_DATA_DIR "/fonts/fonts.conf", 1);
    std::string pattern = (fs::temp_directory_path() / "sigil-golden-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    std::ostringstream out, err;
    status = runCommandLine({"gallery", "--label", "Sigil", "-o", folder.string()}, out, err);
    messages = err.str();
  }
  // The error_code overload keeps a failed removal from throwing during teardown.
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  // Names of the style pictures (everything but the contact sheets).
  static std::set<std::string> stylePictures(const fs::path& in) {
    // Contact sheets are left out, so they are neither counted as styles nor compared with
    // goldens.
    static const std::set<std::string> sheets = {"artwork.png", "gallery.png", "small.png"};
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(in)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".png" && !sheets.count(name))
        names.insert(name);
    }
    return names;
  }

  // The three members are shared by both tests. A status of -1 means the gallery never ran.
  static inline fs::path folder;
  static inline int status = -1;
  static inline std::string messages;
};

// Keeps the number of pixels over tolerance, the first such pixel's position and colours, and the
// largest channel difference seen.
struct Comparison {
  int differing = 0;
  int firstX = -1, firstY = -1;
  gfx::Rgba8 expected{}, actual{};
  int largest = 0;
};

// Compares un-premultiplied colours; the diff picture is red where a pixel is off, else a
// faint copy of the golden.
Comparison compare(const gfx::Bitmap& golden, const gfx::Bitmap& actual, gfx::Bitmap& diff) {
  Comparison c;
  for (int y = 0; y < golden.height(); ++y)
    for (int x = 0; x < golden.width(); ++x) {
      const gfx::Rgba8 e = golden.unpremultipliedPixel(x, y);
      const gfx::Rgba8 a = actual.unpremultipliedPixel(x, y);
      // Alpha is always compared. Colour is compared only when either pixel is visible, so golden
      // (10,0,0,0) against actual (200,0,0,0) gives off 0.
      int off = std::abs(int(e.a) - int(a.a));
      if (e.a != 0 || a.a != 0)
        off = std::max({off, std::abs(int(e.r) - int(a.r)), std::abs(int(e.g) - int(a.g)),
                        std::abs(int(e.b) - int(a.b))});
      // With a tolerance of 1, a channel of 130 against 132 gives off 2 and marks the pixel red.
      if (off > kTolerance) {
        if (c.differing++ == 0) {
          c.firstX = x;
          c.firstY = y;
          c.expected = e;
          c.actual = a;
        }
        c.largest = std::max(c.largest, off);
        diff.setPixel(x, y, {255, 0, 0, 255});
      } else {
        // A matching pixel shows the golden at a quarter of its brightness with alpha 64, so red
        // marks stand out.
        const auto faint = [](unsigned char v) { return (unsigned char)(v / 4); };
        diff.setPixel(x, y, {faint(e.r), faint(e.g), faint(e.b), 64});
      }
    }
  return c;
}

std::string describe(const gfx::Rgba8& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
         ", " + std::to_string(c.a) + ")";
}

TEST_F(GoldenRenders, GalleryRendersEveryStyleOfEveryTarget) {
  ASSERT_EQ(status, 0) << messages;
  EXPECT_EQ(stylePictures(folder).size(), kGalleryStyles);
  // In update mode the name comparison is skipped, because the other test rewrites the golden
  // folder and may not have run yet.
  if (updating())
    return;
  EXPECT_EQ(stylePictures(folder), stylePictures(kGoldenFolder))
      << "the gallery's styles and the goldens differ; after adding or removing a style run "
         "scripts/update-goldens.sh";
}

TEST_F(GoldenRenders, EveryStyleLooksAsItsGolden) {
  ASSERT_EQ(status, 0) << messages;
  // Every file in the golden folder is deleted before copying, so a removed style leaves no stale
  // golden behind.
  if (updating()) {
    fs::create_directories(kGoldenFolder);
    for (const auto& entry : fs::directory_iterator(kGoldenFolder))
      fs::remove(entry.path());
    for (const std::string& name : stylePictures(folder))
      fs::copy_file(folder / name, kGoldenFolder / name);
    GTEST_SKIP() << "goldens rewritten in " << kGoldenFolder << ": look at them before committing";
  }
  const fs::path failures = SIGIL_GOLDEN_FAILURES_DIR;
  std::error_code ec;
  // Failure pictures from earlier runs are cleared, so the folder holds only this run's failures.
  fs::remove_all(failures, ec);
  // The loop runs over the goldens' names. A style the gallery wrote but that has no golden is
  // caught only by the set comparison in the other test.
  for (const std::string& name : stylePictures(kGoldenFolder)) {
    SCOPED_TRACE(name);
    auto golden = gfx::decodePNG(readBytes(kGoldenFolder / name));
    auto actual = gfx::decodePNG(readBytes(folder / name));
    ASSERT_TRUE(golden) << "unreadable golden";
    ASSERT_TRUE(actual) << "the gallery wrote no readable picture";
    // The sizes must match before compare, which indexes the actual picture with the golden's
    // dimensions.
    ASSERT_EQ(actual->bitmap.width(), golden->bitmap.width());
    ASSERT_EQ(actual->bitmap.height(), golden->bitmap.height());
    // value() throws if the bitmap cannot be created.
    auto diff = gfx::Bitmap::create(golden->bitmap.width(), golden->bitmap.height()).value();
    const Comparison c = compare(golden->bitmap, actual->bitmap, diff);
    if (c.differing == 0)
      continue;
    fs::create_directories(failures);
    const std::string stem = fs::path(name).stem().string();
    fs::copy_file(folder / name, failures / (stem + ".actual.png"),
                  fs::copy_options::overwrite_existing);
    writeBytes(failures / (stem + ".diff.png"), gfx::encodePNG(diff).value());
    // The report names the first differing pixel with un-premultiplied colours, matching what
    // compare measured.
    ADD_FAILURE() << c.differing << " pixels differ by more than " << kTolerance
                  << " (largest difference " << c.largest << "); first at x=" << c.firstX
                  << " y=" << c.firstY << ": golden " << describe(c.expected) << ", actual "
                  << describe(c.actual) << "\n  see " << (failures / (stem + ".actual.png"))
                  << " and " << (failures / (stem + ".diff.png"));
  }
}

} // namespace
