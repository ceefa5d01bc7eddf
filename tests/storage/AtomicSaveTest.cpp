// Saving replaces each file of the package whole: a reader sees the old file or the new one,
// a failed save leaves the old file and no temporary file, and new files get the usual mode.
#include "StorageFixture.h"

#include "model/IRIconDescription.h"
#include "storage/IRDocumentStorage.h"
#include "support/CapturingSink.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct AtomicSave : StorageFixture {
  IRDocument document;
  fs::path package;

  void SetUp() override {
    StorageFixture::SetUp();
    document.newFile();
    package = folder / "Doc.sigilcraft";
  }
  // Names in the package that begin with "." (the writer's temporary files do).
  std::vector<std::string> hiddenEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(package))
      if (entry.path().filename().string().front() == '.')
        names.push_back(entry.path().string());
    return names;
  }
  static unsigned modeOf(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0;
  }
};

TEST_F(AtomicSave, MainDataIsReplacedByARenameNeverRewrittenInPlace) {
  ASSERT_TRUE(IRDocumentStorage::save(document, package, true));
  const fs::path main = package / "mainData.plist";
  const std::string before = readText(main);
  // A second name for the old file: a write in place would change what it shows.
  fs::create_hard_link(main, folder / "old-main.plist");
  document.sharedLabelSettings->set("sharedLabel", "Changed");
  ASSERT_TRUE(IRDocumentStorage::save(document, package, true));
  EXPECT_EQ(readText(folder / "old-main.plist"), before);
  EXPECT_NE(readText(main), before);
  EXPECT_NE(readText(main).find("Changed"), std::string::npos);
}

TEST_F(AtomicSave, AFailedRenameKeepsTheOldFileAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(IRDocumentStorage::save(document, package, true));
  // A folder where mainData.plist goes: the rename over it fails, for root as for anyone.
  const fs::path main = package / "mainData.plist";
  fs::remove(main);
  fs::create_directory(main);
  writeText(main / "old", "kept");
  CapturingSink sink;
  const auto saved = IRDocumentStorage::save(document, package, false);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text(), main.string() + ": Is a directory") << "the file and the cause";
  EXPECT_EQ(readText(main / "old"), "kept");
  EXPECT_TRUE(hiddenEntries().empty()) << hiddenEntries().front();
  EXPECT_EQ(sink.lines(), (std::vector<std::string>{
                              "IRDocumentStorage.save failed to write the dictionary to "
                              "disk.",
                              "IRDocumentStorage.save " + main.string() + ": Is a directory"}));
}

TEST_F(AtomicSave, FilesGetTheirModeFromTheUmask) {
  const mode_t previous = ::umask(027);
  const bool saved = IRDocumentStorage::save(document, package, false).ok();
  ::umask(previous);
  ASSERT_TRUE(saved);
  for (const char* name : {"mainData.plist", "Info.plist", "PkgInfo", "QuickLook/Preview.jpeg",
                           "QuickLook/Thumbnail.jpeg"})
    EXPECT_EQ(modeOf(package / name), 0640u) << name;
  EXPECT_TRUE(hiddenEntries().empty());
}

} // namespace

namespace {

// A process ID that ran and is gone.
pid_t goneProcess() {
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

} // namespace

// A save killed part-way leaves its temporary files; the next save removes those of our own
// naming whose process is gone, and nothing else.
TEST_F(AtomicSave, TheNextSaveRemovesTemporaryFilesOfProcessesThatAreGone) {
  ASSERT_TRUE(IRDocumentStorage::save(document, package, true));
  const std::string gone = std::to_string(goneProcess());
  const std::string alive = std::to_string(::getpid());
  fs::create_directories(package / "Images");
  const std::vector<fs::path> stale{package / (".mainData.plist.tmp-" + gone + "-a1B2c3"),
                                    package / "Images" / (".logo.png.tmp-" + gone + "-a1B2c3")};
  const std::vector<fs::path> kept{package / (".mainData.plist.tmp-" + alive + "-a1B2c3"),
                                   package / (".mainData.plist.tmp-" + gone + "-short"),
                                   package / ".hidden-by-the-user"};
  for (const fs::path& file : stale)
    writeText(file, "half");
  for (const fs::path& file : kept)
    writeText(file, "keep");
  const fs::path staleStaging = folder / (".Doc.sigilcraft.new-" + gone + "-Xy12Zw");
  const fs::path liveStaging = folder / (".Doc.sigilcraft.new-" + alive + "-Xy12Zw");
  fs::create_directories(staleStaging / "Doc.sigilcraft");
  fs::create_directories(liveStaging);

  ASSERT_TRUE(IRDocumentStorage::save(document, package, false));
  for (const fs::path& file : stale)
    EXPECT_FALSE(fs::exists(file)) << file;
  for (const fs::path& file : kept)
    EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_FALSE(fs::exists(staleStaging));
  EXPECT_TRUE(fs::exists(liveStaging)) << "a running process may still be using it";
}
