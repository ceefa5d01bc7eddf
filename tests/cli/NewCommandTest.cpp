// `new` checks everything before writing, builds the document beside its place and puts it
// there in one step: no failure, full disk or kill may lose the document that was there or
// leave a half-made one under its name.
#include "CommandRun.h"
#include "codec/ImageCodec.h"
#include "gfx/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as text. A missing file gives an empty string.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Encodes a side-by-side picture of one opaque colour as JPEG or PNG bytes.
std::string encoded(int side, bool jpeg) {
  auto bitmap = gfx::Bitmap::create(side, side).value();
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      bitmap.setPixel(x, y, {200, 40, 40, 255});
  const auto bytes = jpeg ? gfx::encodeJPEG(bitmap).value() : gfx::encodePNG(bitmap).value();
  return {bytes.begin(), bytes.end()};
}

class NewCommand : public ::testing::Test {
protected:
  // Each test gets a fresh temporary folder with images and documents subfolders. doc is a folder
  // path: the document keeps files such as mainData.plist inside it.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sigil-newcli-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    images = folder / "images";
    fs::create_directory(images);
    documents = folder / "documents";
    fs::create_directory(documents);
    doc = documents / "Made.sigilcraft";
  }
  void TearDown() override { fs::remove_all(folder); }

  // A document labelled "Old", and its stored model.
  std::string makeOldDocument() {
    // Makes the document labelled "Old" at doc and returns its stored model, so later checks can
    // prove it was left untouched.
    const Outcome made = run({"new", doc.string(), "--label", "Old"});
    EXPECT_EQ(made.status, 0) << made.err;
    return readText(doc / "mainData.plist");
  }
  // The names in the documents folder: the document and nothing else, when all went well.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(documents))
      names.push_back(entry.path().filename().string());
    // Sorted so comparisons do not depend on directory order. Any leftover beside the document
    // shows up here.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder, images, documents, doc;
};

// Each bad image is tried twice. First with no document, where nothing may appear. Then with
// --force over an existing document, whose model must stay byte for byte the same.
TEST_F(NewCommand, AnImageThatIsNoPictureIsRefusedAndNothingIsLost) {
  const std::string png = encoded(64, false), jpeg = encoded(64, true);
  writeBytes(images / "text.png", "a text file named like a picture\n");
  writeBytes(images / "empty.png", "");
  writeBytes(images / "truncated.png", png.substr(0, png.size() / 2));
  writeBytes(images / "truncated.jpg", jpeg.substr(0, jpeg.size() / 2));
  writeBytes(images / "broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=");
  // A folder named like a PNG picture.
  fs::create_directory(images / "folder.png");
  const auto named = [&](const char* name) { return (images / name).string(); };
  // A 20000x20000 PNG, beyond the 16384-pixel side limit.
  const std::string huge = SIGIL_TEST_DATA_DIR "/cli/huge-20000x20000.png";
  const struct {
    std::string option, file, reason;
  } cases[] = {
      {"--logo", named("text.png"),
       "the image '" + named("text.png") +
           "' is not a picture (PNG, JPEG, TIFF, SVG, .icns or .ico); --file-preview takes a "
           "page showing it instead"},
      {"--logo", named("empty.png"), "the image '" + named("empty.png") + "' is an empty file"},
      {"--badge", named("truncated.png"),
       "the image '" + named("truncated.png") + "' is a damaged PNG picture"},
      {"--logo", named("truncated.jpg"),
       "the image '" + named("truncated.jpg") + "' is a damaged JPEG picture"},
      {"--background", named("broken.svg"),
       "the image '" + named("broken.svg") + "' is a damaged SVG picture"},
      {"--logo", named("folder.png"),
       "the image '" + named("folder.png") + "' is a folder, not a file"},
      {"--logo", huge,
       "the image '" + huge + "' is too large: at most 16384 pixels a side are read"},
      {"--logo", named("missing.png"),
       "cannot read the image '" + named("missing.png") + "': No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Outcome fresh = run({"new", doc.string(), c.option, c.file});
    EXPECT_EQ(fresh.status, 1);
    EXPECT_EQ(fresh.err, "sigilcraft new: " + c.reason + "\n");
    EXPECT_TRUE(entries().empty()) << "nothing is made under the document's name";
  }
  const std::string old = makeOldDocument();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Outcome replaced = run({"new", doc.string(), "--force", c.option, c.file});
    EXPECT_EQ(replaced.status, 1);
    EXPECT_EQ(replaced.err, "sigilcraft new: " + c.reason + "\n");
    EXPECT_EQ(readText(doc / "mainData.plist"), old) << "--force kept the old document";
    EXPECT_EQ(entries(), std::vector<std::string>{"Made.sigilcraft"});
  }
}

// --force replaces a document or a file, never a folder of something else or what a link
// points at.
TEST_F(NewCommand, ForceLeavesFoldersAndLinksThatAreNoDocumentAlone) {
  // A folder that is no document, and a symbolic link to it. --force must refuse both and change
  // neither.
  const fs::path folderOfPhotos = documents / "Photos.sigilcraft";
  fs::create_directory(folderOfPhotos);
  writeBytes(folderOfPhotos / "holiday.jpg", "photo");
  const fs::path link = documents / "Link.sigilcraft";
  fs::create_directory_symlink(folderOfPhotos, link);
  const struct {
    fs::path target;
    std::string reason;
  } cases[] = {{folderOfPhotos, "is a folder but no document"}, {link, "is a symbolic link"}};
  for (const auto& c : cases) {
    const Outcome r = run({"new", c.target.string(), "--force"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "sigilcraft new: '" + c.target.string() + "' " + c.reason + "; it is left alone\n");
  }
  EXPECT_EQ(readText(folderOfPhotos / "holiday.jpg"), "photo");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(entries(), (std::vector<std::string>{"Link.sigilcraft", "Photos.sigilcraft"}));
}

// With --file-preview, a file that is no picture is taken as a page showing it, stored in the
// document as sharedLogo-001.tiff.
TEST_F(NewCommand, AFileThatIsNoPictureIsTakenAsItsPreviewOnlyWhenAsked) {
  writeBytes(images / "notes.txt", "Release notes\nline two\n");
  const Outcome made =
      run({"new", doc.string(), "--logo", (images / "notes.txt").string(), "--file-preview"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(fs::is_regular_file(doc / "sharedLogo-001.tiff")) << "the page, stored as TIFF";
}

TEST_F(NewCommand, ALabelADocumentCannotStoreMakesNothing) {
  const std::string old = makeOldDocument();
  for (const char* option : {"--label", "--filetype"}) {
    // The literal is split after \x01 because a hex escape would otherwise take in the B. The
    // control character is refused with status 2, and the old document stays.
    const Outcome r = run({"new", doc.string(), "--force", option,
                           "A\x01"
                           "B"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "sigilcraft new: " + std::string(option) +
                         " holds a control character, which a document cannot store\n");
    EXPECT_EQ(readText(doc / "mainData.plist"), old);
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"Made.sigilcraft"});
}

// A 48-pixel PNG logo warns. A 512-pixel PNG and an SVG logo give no warning.
TEST_F(NewCommand, ASmallBitmapLogoWarnsThatLargeIconsLookSoft) {
  writeBytes(images / "small.png", encoded(48, false));
  writeBytes(images / "large.png", encoded(512, false));
  const Outcome small = run({"new", doc.string(), "--logo", (images / "small.png").string()});
  ASSERT_EQ(small.status, 0) << small.err;
  EXPECT_EQ(small.err, "sigilcraft new: warning: the logo '" + (images / "small.png").string() +
                           "' is 48 pixels; icons up to 1024 pixels will look soft (at least 512 "
                           "pixels look sharp)\n");
  for (const std::string& logo : {(images / "large.png").string(),
                                  std::string(SIGIL_SOURCE_DIR "/resources/examples/logo.svg")}) {
    const Outcome sharp = run({"new", doc.string(), "--force", "--logo", logo});
    ASSERT_EQ(sharp.status, 0) << sharp.err;
    EXPECT_EQ(sharp.err, "") << logo;
  }
}

// A picture that shows nothing would make blank icons: it is refused, and nothing is made. A
// 24-bit .ico (alpha from its AND mask) is no such picture.
TEST_F(NewCommand, ABlankLogoIsRefused) {
  // A bitmap fresh from create is entirely transparent, which is what the refusal message below
  // describes.
  const auto blank = gfx::encodePNG(gfx::Bitmap::create(64, 64).value()).value();
  writeBytes(images / "blank.png", std::string(blank.begin(), blank.end()));
  const Outcome refused = run({"new", doc.string(), "--logo", (images / "blank.png").string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "sigilcraft new: the logo '" + (images / "blank.png").string() +
                             "' is blank: every pixel of it is transparent, so the icons would "
                             "show nothing of it\n");
  EXPECT_EQ(entries(), std::vector<std::string>{});
  // A 24-bit .ico takes its alpha from its AND mask and must not be judged blank.
  const std::string ico = ICONFILE_TEST_DATA "/rgb24-mask.ico";
  const Outcome made = run({"new", doc.string(), "--logo", ico});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err.find("blank"), std::string::npos) << made.err;
}

// Writes fail part way, as on a full disk: each limit, from nothing to just under the size of
// the stored model (about 18 KB), fails a different write.
TEST_F(NewCommand, AWriteFailureLeavesTheOldDocumentAndNoLeftovers) {
  const std::string old = makeOldDocument();
  const std::string logo = SIGIL_SOURCE_DIR "/resources/examples/logo.svg";
  // The second argument of runProgram is the file-size limit. At each limit, replacing with
  // --force must keep the old model, and making "Other" must leave nothing.
  for (const long limit : {0L, 100L, 1000L, 5000L, 15000L}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(runProgram({"new", doc.string(), "--force", "--logo", logo}, limit), 1);
    EXPECT_EQ(readText(doc / "mainData.plist"), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"Made.sigilcraft"});
    EXPECT_EQ(runProgram({"new", (documents / "Other").string(), "--logo", logo}, limit), 1);
    EXPECT_EQ(entries(), std::vector<std::string>{"Made.sigilcraft"});
  }
}

// Killed at moments spread over a whole run, `new --force` leaves either the old document or
// the whole new one, and a plain `new` leaves a whole document or nothing under the name.
TEST_F(NewCommand, KilledAtAnyMomentLeavesAWholeDocumentOrNone) {
  const std::string old = makeOldDocument();
  const std::string logo = SIGIL_SOURCE_DIR "/resources/examples/logo.svg";
  const std::vector<std::string> replace{"new", doc.string(), "--force", "--logo", logo};
  // A full run is timed first, so kill moments can be spread across its length.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(runProgram(replace), 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  const std::string made = readText(doc / "mainData.plist");
  ASSERT_NE(made, old);

  constexpr int kKills = 24;
  const fs::path plain = documents / "Plain.sigilcraft";
  for (int i = 0; i < kKills; ++i) {
    // Moment i is whole * (i + 1) / 25. For a 50000-microsecond run this gives 2000, 4000 and so
    // on up to 48000.
    const auto moment = whole * (i + 1) / (kKills + 1);
    SCOPED_TRACE(std::to_string(moment.count()) + " microseconds");
    // Run with -1 in place of a size limit and killed at the moment. The document must then still
    // open, whether the old or the new one is in place.
    runProgram(replace, -1, moment);
    const Outcome opened = run({"info", doc.string()});
    EXPECT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(readText(doc / "mainData.plist").empty(), false);

    // Removed first, so each plain run starts with no document under the name. Whatever a killed
    // run leaves there must open.
    fs::remove_all(plain);
    runProgram({"new", plain.string(), "--logo", logo}, -1, moment);
    if (fs::exists(plain)) {
      const Outcome plainOpened = run({"info", plain.string()});
      EXPECT_EQ(plainOpened.status, 0) << plainOpened.err;
    }
  }
  // The next run clears what killed runs left beside the documents.
  ASSERT_EQ(runProgram(replace), 0);
  fs::remove_all(plain);
  ASSERT_EQ(runProgram({"new", plain.string()}), 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Made.sigilcraft", "Plain.sigilcraft"}));
}

} // namespace
