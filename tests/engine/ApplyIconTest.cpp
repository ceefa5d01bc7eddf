/*
 * Exercises IRApplyIcon::applyIconToFile on temporary folders, files and disk roots, with
 * ApplyFixture providing the settings. Its picture callback makes blank bitmaps with one set pixel
 * and records each size and resolution asked for. Its setCustomIcon callback records every item
 * and picture and returns whatever answer the test chose, and isDisk returns the chosen flag. The
 * tests check what lands on disk, the result's flags and messages, that refusals happen before any
 * render, and that a failed apply leaves the contents exactly as they were. Desktop-service path
 * helpers are checked last.
 */
#include "BuildTestSupport.h"
#include "engine/IRApplyIcon.h"
#include "engine/desktopServices.h"
#include "gfx/Bitmap.h"
#include "picture/DKPicture.h"
#include "render/IRRenderingOptions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

using namespace buildtest;

// An apply whose images are plain squares (fast) and whose GIO attribute is a stand-in, with
// what it was asked for recorded.
struct ApplyFixture {
  // Every fixture opens its own demo document. data is the temporary folder the settings use for
  // file icons.
  std::unique_ptr<IRDocument> document = openDemo();
  TempFolder data;
  std::vector<std::pair<int, int>> rendered; // pixels, dpi
  std::vector<std::pair<fs::path, fs::path>> customIcons;
  // Tests assign an Error here to make every setCustomIcon call fail with it.
  Result<void> customIconAnswer = Result<void>();
  bool disk = false;
  gfx::Rgba8 corner{255, 0, 0, 255}; // the one pixel the stand-in images set

  // The callbacks capture this, so disk, corner or customIconAnswer changed after construction
  // take effect at the next apply. The fixture must outlive any settings it returns.
  IRApplyIcon::settings settings() {
    IRApplyIcon::settings s;
    s.fileIconFolder = data / "Custom Icons";
    s.isDisk = [this](const fs::path&) { return disk; };
    // Records the icon area's width and the DPI, then returns a bitmap of the requested size with
    // only pixel (0,0) set to corner, at that DPI on both axes. A failed bitmap creation returns
    // its error unchanged.
    s.createPicture = [this](IRRenderingOptions& options) -> Result<std::shared_ptr<DKPicture>> {
      rendered.emplace_back(int(options.iconArea.width), options.DPI);
      auto bitmap = gfx::Bitmap::create(int(options.iconArea.width), int(options.iconArea.height));
      if (!bitmap)
        return bitmap.error();
      bitmap->setPixel(0, 0, corner);
      return DKPicture::initWithCGImageRef(*bitmap, {double(options.DPI), double(options.DPI)});
    };
    s.setCustomIcon = [this](const fs::path& item, const fs::path& picture) {
      customIcons.emplace_back(item, picture);
      return customIconAnswer;
    };
    return s;
  }
  // Every apply uses the document's MACO application target.
  IRApplyIcon::result apply(const fs::path& item) {
    return IRApplyIcon::applyIconToFile(*document, item, appTarget(*document, "MACO"), settings());
  }
};

// Sets both access and modification times to 1,000,000,000 seconds after the epoch. A later
// modification time above that value then shows the apply updated the item.
void makeOld(const fs::path& item) {
  const utimbuf old{1'000'000'000, 1'000'000'000};
  ASSERT_EQ(utime(item.c_str(), &old), 0);
}

// If stat fails, the zero-initialised struct makes this return 0.
std::time_t modified(const fs::path& item) {
  struct stat s {};
  stat(item.c_str(), &s);
  return s.st_mtime;
}

// Every name in the folder with its bytes: "nothing changed" compares two of these.
std::map<std::string, std::string> contents(const fs::path& folder) {
  std::map<std::string, std::string> all;
  for (const auto& name : entries(folder))
    all[name] = fs::is_regular_file(folder / name) ? readText(folder / name) : "<not a file>";
  return all;
}

// Eight renders in exactly this order: 64 appears only at 144 dpi and 16 only at 72.
TEST(IRApplyIcon, RendersTheFixedImageListFrom512DownTo16) {
  ApplyFixture f;
  TempFolder folder;
  ASSERT_TRUE(f.apply(folder.path()).applied);
  EXPECT_EQ(
      f.rendered,
      (std::vector<std::pair<int, int>>{
          {512, 144}, {256, 72}, {256, 144}, {128, 72}, {64, 144}, {32, 72}, {32, 144}, {16, 72}}));
}

// The existing .directory keeps Icon[de] and the [Dolphin] group, and only its plain Icon line
// changes. .DS_Store and "Icon\r" are removed, which are the two entries in removed. The hidden
// picture is checked at 512x512 with ImageMagick's identify, and it is the picture passed to
// setCustomIcon.
TEST(IRApplyIcon, FolderGetsAHiddenPictureTheDirectoryLineAndTheAttribute) {
  ApplyFixture f;
  TempFolder folder;
  // Another program's .directory, and what other systems' custom icons left behind.
  writeText(folder / ".directory",
            "[Desktop Entry]\nIcon[de]=ordner\nIcon=old\n\n[Dolphin]\nViewMode=1\n");
  writeText(folder / ".DS_Store", "x");
  writeText(folder / "Icon\r", "");
  writeText(folder / "keep.txt", "mine");
  makeOld(folder.path());

  const auto r = f.apply(folder.path());
  ASSERT_TRUE(r.applied) << r.message;
  EXPECT_TRUE(r.isFolder);
  EXPECT_FALSE(r.isDisk);
  EXPECT_TRUE(r.directoryEntrySet);
  EXPECT_TRUE(r.customIconSet);
  EXPECT_EQ(readText(folder / ".directory"),
            "[Desktop Entry]\nIcon[de]=ordner\nIcon=./.folder-icon.png\n\n[Dolphin]\nViewMode=1\n");
  ASSERT_EQ(f.customIcons.size(), 1u);
  EXPECT_EQ(f.customIcons[0].second, folder / ".folder-icon.png");
  EXPECT_NE(
      runTool("identify -format '%wx%h' " + quoted(folder / ".folder-icon.png")).find("512x512"),
      std::string::npos);
  EXPECT_EQ(entries(folder.path()),
            (std::set<std::string>{".directory", ".folder-icon.png", "keep.txt"}));
  EXPECT_EQ(r.removed.size(), 2u);
  EXPECT_GT(modified(folder.path()), 1'000'000'000) << "the folder's times were not touched";
}

// A second apply with a different corner pixel rewrites the picture. The .directory written by the
// first apply still holds only the one line.
TEST(IRApplyIcon, ApplyingAgainReplacesTheFirstIcon) {
  ApplyFixture f;
  TempFolder folder;
  ASSERT_TRUE(f.apply(folder.path()).applied);
  const std::string first = readText(folder / ".folder-icon.png");
  f.corner = {0, 0, 255, 255};
  ASSERT_TRUE(f.apply(folder.path()).applied);
  EXPECT_NE(readText(folder / ".folder-icon.png"), first);
  EXPECT_EQ(readText(folder / ".directory"), "[Desktop Entry]\nIcon=./.folder-icon.png\n");
  EXPECT_EQ(entries(folder.path()), (std::set<std::string>{".directory", ".folder-icon.png"}));
}

// setCustomIcon fails as unsupported, yet the apply succeeds because the .directory line was
// written. customIconProblem carries the error's message text.
TEST(IRApplyIcon, FolderWithoutDesktopSessionTakesTheDirectoryLineAlone) {
  ApplyFixture f;
  f.customIconAnswer = Error(ErrorCode::Unsupported, "test",
                             "Setting attribute metadata::custom-icon not supported");
  TempFolder folder;
  const auto r = f.apply(folder.path());
  ASSERT_TRUE(r.applied) << r.message;
  EXPECT_TRUE(r.directoryEntrySet);
  EXPECT_FALSE(r.customIconSet);
  EXPECT_EQ(r.customIconProblem, "Setting attribute metadata::custom-icon not supported");
  EXPECT_EQ(readText(folder / ".directory"), "[Desktop Entry]\nIcon=./.folder-icon.png\n");
}

// Here setCustomIcon fails and .directory is a folder, so neither route works. The earlier picture
// and .DS_Store must then still be there byte for byte.
TEST(IRApplyIcon, AFolderWhereNeitherTookIsLeftAsItWas) {
  ApplyFixture f;
  f.customIconAnswer = Error(ErrorCode::Unsupported, "test", "not supported");
  TempFolder folder;
  writeText(folder / ".folder-icon.png", "earlier icon");
  writeText(folder / ".DS_Store", "x");
  fs::create_directory(folder / ".directory"); // cannot be edited
  const auto before = contents(folder.path());
  const auto r = f.apply(folder.path());
  EXPECT_FALSE(r.applied);
  EXPECT_NE(r.message.find("wasn't completed correctly"), std::string::npos) << r.message;
  EXPECT_EQ(contents(folder.path()), before);
}

// The owner can only read and enter the folder. Write permission is restored before any
// expectation, so TempFolder can remove the folder whatever the result.
TEST(IRApplyIcon, ReadOnlyFolderIsRefusedBeforeAnythingIsRendered) {
  ApplyFixture f;
  TempFolder parent;
  const fs::path folder = parent / "Locked";
  fs::create_directory(folder);
  writeText(folder / ".DS_Store", "x");
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const auto before = contents(folder);
  const auto r = f.apply(folder);
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_FALSE(r.applied);
  EXPECT_EQ(r.message, "Unable to apply the icon to the folder \"Locked\" because we can't write "
                       "data there.\n\nPlease make sure that you can write to that folder before "
                       "trying again.");
  // Neither a render nor setCustomIcon happened: the writability check comes first.
  EXPECT_TRUE(f.rendered.empty());
  EXPECT_TRUE(f.customIcons.empty());
  EXPECT_EQ(contents(folder), before);
}

// The upper-case .APP suffix is still recognised as an application bundle. Nothing is rendered,
// and nothing is written inside it.
TEST(IRApplyIcon, ApplicationBundleIsRefusedWithItsMessage) {
  ApplyFixture f;
  TempFolder parent;
  fs::create_directory(parent / "Editor.APP");
  const auto r = f.apply(parent / "Editor.APP");
  EXPECT_FALSE(r.applied);
  EXPECT_EQ(r.message, "\"Sigilcraft\" doesn't yet support adding icons to existing applications.");
  EXPECT_TRUE(f.rendered.empty());
  EXPECT_TRUE(entries(parent / "Editor.APP").empty());
}

TEST(IRApplyIcon, MissingItemSaysWhy) {
  ApplyFixture f;
  TempFolder parent;
  const auto r = f.apply(parent / "gone");
  EXPECT_FALSE(r.applied);
  EXPECT_NE(r.message.find("No such file or directory"), std::string::npos) << r.message;
}

// A file's picture goes into the data folder's Custom Icons, and nothing is added beside the file.
TEST(IRApplyIcon, FileIconIsKeptInTheDataFolderAndRemovedWhenRefused) {
  ApplyFixture f;
  TempFolder folder;
  writeText(folder / "report.pdf", "%PDF");
  makeOld(folder / "report.pdf");
  const auto r = f.apply(folder / "report.pdf");
  ASSERT_TRUE(r.applied) << r.message;
  EXPECT_GT(modified(folder / "report.pdf"), 1'000'000'000) << "the file's times were not touched";
  ASSERT_EQ(f.customIcons.size(), 1u);
  EXPECT_EQ(f.customIcons[0].first, folder / "report.pdf");
  EXPECT_EQ(f.customIcons[0].second.parent_path(), f.data / "Custom Icons");
  EXPECT_TRUE(fs::is_regular_file(f.customIcons[0].second));
  EXPECT_EQ(entries(folder.path()), (std::set<std::string>{"report.pdf"}));

  // A second file refused by the system: its picture does not stay behind.
  ApplyFixture refused;
  // A second fixture with its own data folder lets the test check that the refused file's picture
  // was deleted from it.
  refused.customIconAnswer = Error(ErrorCode::Io, "test", "Operation not permitted");
  writeText(folder / "notes.txt", "n");
  const auto no = refused.apply(folder / "notes.txt");
  EXPECT_FALSE(no.applied);
  EXPECT_NE(no.message.find("The system refused to let us apply the icon to the"),
            std::string::npos)
      << no.message;
  EXPECT_NE(no.message.find("\"notes.txt\""), std::string::npos);
  EXPECT_NE(no.message.find("Operation not permitted"), std::string::npos);
  EXPECT_TRUE(entries(refused.data / "Custom Icons").empty());
}

// The existing upper-case AUTORUN.INF gains an icon line, keeping its CRLF endings, and
// .xdg-volume-info gains IconFile. icns2png and icotool list the image types and widths written.
// The AppleDouble "._" companion of the old icon is removed.
TEST(IRApplyIcon, DiskGetsTheSameIconForMacWindowsAndLinux) {
  ApplyFixture f;
  f.disk = true;
  TempFolder root;
  // What earlier systems left: an old volume icon (replaced, never a failure), Windows'
  // upper-case AUTORUN.INF with a label, and a volume name.
  writeText(root / ".VolumeIcon.icns", "old icns");
  writeText(root / "AUTORUN.INF", "[AutoRun]\r\nlabel=Stick\r\n");
  writeText(root / ".xdg-volume-info", "[Volume Info]\nName=Stick\n");
  writeText(root / "._.VolumeIcon.icns", "x");

  const auto r = f.apply(root.path());
  ASSERT_TRUE(r.applied) << r.message;
  EXPECT_TRUE(r.isDisk);
  EXPECT_EQ(readText(root / "AUTORUN.INF"), "[AutoRun]\r\nlabel=Stick\r\nicon=.VolumeIcon.ico\r\n");
  EXPECT_EQ(readText(root / ".xdg-volume-info"),
            "[Volume Info]\nName=Stick\nIconFile=.VolumeIcon.png\n");
  const std::string icns = runTool("icns2png -l " + quoted(root / ".VolumeIcon.icns"));
  for (const char* type : {"ic14", "ic08", "ic13", "ic07", "ic12", "il32", "ic11", "is32"})
    EXPECT_NE(icns.find(type), std::string::npos) << type << " missing from\n" << icns;
  EXPECT_EQ(icns.find("ic10"), std::string::npos) << "no 1024-pixel image";
  const std::string ico = runTool("icotool -l " + quoted(root / ".VolumeIcon.ico"));
  for (const char* size : {"--width=256", "--width=128", "--width=64", "--width=32", "--width=16"})
    EXPECT_NE(ico.find(size), std::string::npos) << size << " missing from\n" << ico;
  EXPECT_TRUE(fs::is_regular_file(root / ".VolumeIcon.png"));
  EXPECT_FALSE(fs::exists(root / "._.VolumeIcon.icns"));
  EXPECT_FALSE(fs::exists(root / ".directory")) << "a disk is not treated as a plain folder";
}

// .xdg-volume-info is a folder, so the last write fails. The old icns and the lower-case
// autorun.inf must return to their earlier bytes, and setCustomIcon is never reached.
TEST(IRApplyIcon, DiskFailureMidwayPutsEveryFileBack) {
  ApplyFixture f;
  f.disk = true;
  TempFolder root;
  writeText(root / ".VolumeIcon.icns", "old icns");
  writeText(root / "autorun.inf", "[autorun]\r\nicon=old.ico\r\n");
  fs::create_directory(root / ".xdg-volume-info"); // the last file cannot be written
  const auto before = contents(root.path());
  const auto r = f.apply(root.path());
  EXPECT_FALSE(r.applied);
  EXPECT_NE(r.message.find("Applying the icon to the disk"), std::string::npos) << r.message;
  EXPECT_EQ(contents(root.path()), before);
  EXPECT_TRUE(f.customIcons.empty());
}

// isMountRoot accepts "/" and "/proc/" with its trailing separator, and rejects ordinary or
// missing folders. cleanPath resolves ".." and drops empty and trailing components. fileURI
// percent-encodes the space and '#'.
TEST(DesktopServices, MountRootsAreDisksAndTrailingSeparatorsNameTheFolder) {
  TempFolder folder;
  EXPECT_TRUE(desktopServices::isMountRoot("/"));
  EXPECT_TRUE(desktopServices::isMountRoot("/proc/"));
  EXPECT_FALSE(desktopServices::isMountRoot(folder.path()));
  EXPECT_FALSE(desktopServices::isMountRoot(folder / "missing"));
  EXPECT_EQ(desktopServices::cleanPath(folder.path().string() + "/sub/../x//"), folder / "x");
  EXPECT_EQ(desktopServices::cleanPath("/"), fs::path("/"));
  EXPECT_EQ(desktopServices::fileURI(folder / "a b#.png"),
            "file://" + (folder / "a%20b%23.png").string());
}

} // namespace
