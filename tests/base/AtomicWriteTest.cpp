// writeFileAtomically: the whole new file or the old one, never half; the mode of a new file
// from the umask; and nothing process-wide touched while writing.
#include "base/atomicWrite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Every umask call of this program passes here (the definition in the program comes before
// the C library's), so a test can see whether writing a file ever changed it.
namespace {
// Counts calls that reach the umask wrapper below; it is atomic so a call from any thread is
// counted exactly.
std::atomic<int> umaskCalls{0};
}
// Goes straight to the umask system call, so the wrapper adds exactly one to the counter per call
// and never calls itself.
extern "C" mode_t umask(mode_t mask) noexcept {
  ++umaskCalls;
  return mode_t(::syscall(SYS_umask, mask));
}

namespace {

namespace fs = std::filesystem;

// Each test gets its own fresh temporary folder, and the process umask it changes is put back
// afterwards.
struct AtomicWrite : ::testing::Test {
  fs::path folder;
  mode_t savedMask = 0;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sigil-atomic-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    // The umask can only be read by setting it, so SetUp sets 022 to get the old mask and restores
    // it at once; both go through syscall so umaskCalls stays untouched.
    savedMask = mode_t(::syscall(SYS_umask, 022));
    ::syscall(SYS_umask, savedMask);
  }
  void TearDown() override {
    ::syscall(SYS_umask, savedMask);
    std::error_code ec;
    // Gives the owner full rights again before removing, so remove_all can enter anything a test
    // narrowed; the error_code keeps TearDown from throwing.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder, ec);
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::span<const std::uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Keeps only the permission bits (07777), dropping the file-type bits; a failed stat gives 0,
  // which matches no expected mode.
  static unsigned modeOf(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0;
  }
};

struct ModeCase {
  mode_t umask;
  unsigned expected;
};

TEST_F(AtomicWrite, ANewFileTakesItsModeFromTheUmaskWhichStaysUntouched) {
  // Each expected mode is 0666 with the umask bits cleared, e.g. 0666 & ~027 = 0640.
  for (const ModeCase c :
       {ModeCase{022, 0644}, ModeCase{077, 0600}, ModeCase{002, 0664}, ModeCase{027, 0640}}) {
    SCOPED_TRACE(c.umask);
    ::syscall(SYS_umask, c.umask);
    const fs::path file = folder / ("mode-" + std::to_string(c.umask));
    // Reset for each case, so the count covers only this one write.
    umaskCalls = 0;
    ASSERT_TRUE(writeFileAtomically(file, bytes("data")));
    EXPECT_EQ(umaskCalls.load(), 0) << "writing a file changed the process umask";
    EXPECT_EQ(modeOf(file), c.expected);
    // newFileMode must report the same mode, again without calling umask.
    EXPECT_EQ(newFileMode(), c.expected);
    // Setting the mask again returns the one it replaces, which shows the write left the umask as
    // this case set it.
    EXPECT_EQ(mode_t(::syscall(SYS_umask, c.umask)), c.umask);
  }
}

TEST_F(AtomicWrite, ReplacingKeepsTheOldModeOnlyWhenAsked) {
  const fs::path file = folder / "kept";
  ASSERT_TRUE(writeFileAtomically(file, bytes("old")));
  // 0604 is a mode that no umask case above produces, so a kept mode can be told apart from a
  // fresh one.
  fs::permissions(file, fs::perms(0604));
  ASSERT_TRUE(writeFileAtomically(file, bytes("new"), AtomicWriteMode::keepExisting));
  EXPECT_EQ(modeOf(file), 0604u);
  // Without keepExisting, the mode goes back to the umask default.
  ASSERT_TRUE(writeFileAtomically(file, bytes("newer")));
  EXPECT_EQ(modeOf(file), newFileMode());
  EXPECT_EQ(read(file), "newer");
}

TEST_F(AtomicWrite, AFailedRenameLeavesTheTargetAndNoTemporaryFile) {
  // A folder where the file should go: the rename fails even for root.
  const fs::path target = folder / "target";
  fs::create_directory(target);
  std::ofstream(target / "inside") << "kept";
  const auto written = writeFileAtomically(target, bytes("replacement"));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, ErrorCode::Io);
  EXPECT_EQ(written.error().subject, target.string());
  EXPECT_EQ(written.error().message, "Is a directory");
  // Only the folder remains, so the write removed its temporary file after the rename failed.
  EXPECT_EQ(entries(), std::vector<std::string>{"target"}) << "the temporary file was left";
  EXPECT_EQ(read(target / "inside"), "kept");
}

TEST_F(AtomicWrite, AMissingFolderIsAnErrorNamingTheFile) {
  const fs::path file = folder / "missing" / "file";
  const auto written = writeFileAtomically(file, bytes("x"));
  ASSERT_FALSE(written);
  // text() joins the subject and the message with ": ".
  EXPECT_EQ(written.error().text(), file.string() + ": No such file or directory");
}

} // namespace
