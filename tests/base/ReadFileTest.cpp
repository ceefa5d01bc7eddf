// fileRead: outside files are read only when they are regular files, opening never blocks, and
// links are refused where the caller asks.
#include "base/readFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each fixture file is a separate case for the reader: a regular file, a symbolic link to another
// file, a fifo and a folder.
struct ReadFile : ::testing::Test {
  fs::path folder;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sigil-read-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    std::ofstream(folder / "plain") << "0123456789";
    std::ofstream(folder / "outside") << "secret";
    fs::create_symlink(folder / "outside", folder / "link");
    // Opening a fifo for reading would wait for a writer, so this entry shows that the reader
    // never blocks on open.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    fs::create_directory(folder / "folder");
  }
  void TearDown() override { fs::remove_all(folder); }
};

struct ReadCase {
  const char* name;
  fileRead::Links links;
  std::uint64_t maxBytes;
  bool ok;
  std::string contentOrMessage;
};

TEST_F(ReadFile, ReadsOnlyRegularFilesWithoutEverBlocking) {
  // Each case gives the name, the link policy and the size limit, then either the whole content or
  // the exact error message; the ten-byte file against a limit of 9 must fail, not come back cut
  // short.
  const ReadCase cases[] = {
      {"plain", fileRead::Links::follow, 100, true, "0123456789"},
      {"plain", fileRead::Links::refuse, 100, true, "0123456789"},
      {"plain", fileRead::Links::follow, 9, false, "larger than 9 bytes"},
      {"link", fileRead::Links::follow, 100, true, "secret"},
      {"link", fileRead::Links::refuse, 100, false, "a symbolic link"},
      {"fifo", fileRead::Links::follow, 100, false, "not a regular file"},
      {"folder", fileRead::Links::follow, 100, false, "a folder, not a file"},
      {"missing", fileRead::Links::follow, 100, false, "cannot open: No such file or directory"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = fileRead::readRegularFile(folder / c.name, c.maxBytes, c.links);
    ASSERT_EQ(read.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(std::string(read->begin(), read->end()), c.contentOrMessage);
    } else {
      EXPECT_EQ(read.error().message, c.contentOrMessage);
      // The subject is the path as asked for, even when a link points elsewhere.
      EXPECT_EQ(read.error().subject, (folder / c.name).string());
    }
  }
}

TEST_F(ReadFile, APrefixOfALargerFileIsNoError) {
  // Unlike readRegularFile with a limit of 9, the prefix read of the same ten-byte file succeeds
  // and returns just the first bytes.
  const auto head = fileRead::readRegularFilePrefix(folder / "plain", 4);
  ASSERT_TRUE(head);
  EXPECT_EQ(std::string(head->begin(), head->end()), "0123");
  // The prefix read still refuses anything that is not a regular file.
  EXPECT_FALSE(fileRead::readRegularFilePrefix(folder / "fifo", 4));
}

} // namespace
