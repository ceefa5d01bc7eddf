// Replacing a folder in one step: the old one or the whole new one under the name, never a
// mix; staging folders of killed runs do not pile up.
#include "base/atomicReplace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct AtomicReplace : ::testing::Test {
  fs::path folder, target;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sigil-replace-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    target = folder / "Doc.sigilcraft";
  }
  void TearDown() override { fs::remove_all(folder); }

  // A package in a new staging folder holding one file with that text.
  fs::path stagedPackage(const std::string& text) {
    const auto staging = atomicReplace::makeStagingFolder(target);
    EXPECT_TRUE(staging) << staging.error().text();
    const fs::path built = *staging / target.filename();
    fs::create_directory(built);
    std::ofstream(built / "mainData.plist") << text;
    return built;
  }
};

TEST_F(AtomicReplace, ANewFolderTakesAFreeNameButNeverAnOccupiedOne) {
  const fs::path built = stagedPackage("new");
  ASSERT_TRUE(atomicReplace::moveIntoPlace(built, target, false));
  EXPECT_EQ(readText(target / "mainData.plist"), "new");
  EXPECT_FALSE(fs::exists(built));

  const fs::path second = stagedPackage("second");
  const auto refused = atomicReplace::moveIntoPlace(second, target, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "File exists");
  EXPECT_EQ(readText(target / "mainData.plist"), "new");
  EXPECT_EQ(readText(second / "mainData.plist"), "second") << "nothing moved";
}

TEST_F(AtomicReplace, ReplacingExchangesSoTheOldOneIsLeftToRemove) {
  fs::create_directory(target);
  std::ofstream(target / "mainData.plist") << "old";
  const fs::path built = stagedPackage("new");
  ASSERT_TRUE(atomicReplace::moveIntoPlace(built, target, true));
  EXPECT_EQ(readText(target / "mainData.plist"), "new");
  EXPECT_EQ(readText(built / "mainData.plist"), "old");

  // With nothing to replace, replacing is a plain move.
  const fs::path other = folder / "Other.sigilcraft";
  const fs::path free = stagedPackage("free");
  ASSERT_TRUE(atomicReplace::moveIntoPlace(free, other, true));
  EXPECT_EQ(readText(other / "mainData.plist"), "free");
}

// A staging folder whose process is gone is removed by the next run for the same target;
// one of a running process, and folders that only look alike, stay.
TEST_F(AtomicReplace, StagingFoldersOfKilledRunsAreRemoved) {
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const fs::path dead = folder / (".Doc.sigilcraft.new-" + std::to_string(child) + "-abcdef");
  const fs::path alive =
      folder / (".Doc.sigilcraft.new-" + std::to_string(::getppid()) + "-abcdef");
  const fs::path alike = folder / (".Doc.sigilcraft.new-" + std::to_string(child) + "-x");
  const fs::path otherTarget =
      folder / (".Other.sigilcraft.new-" + std::to_string(child) + "-abcdef");
  for (const fs::path& each : {dead, alive, alike, otherTarget})
    fs::create_directories(each / "Doc.sigilcraft");

  const auto staging = atomicReplace::makeStagingFolder(target);
  ASSERT_TRUE(staging);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(alike));
  EXPECT_TRUE(fs::exists(otherTarget));
  EXPECT_EQ(fs::status(*staging).permissions() & fs::perms::all, fs::perms::owner_all);
}

} // namespace
