/*
 * Checks how CVBookmark stores a file reference and resolves it again. The text form is
 * "cvbookmark:" followed by upper-case hex, and reading accepts either case. Each file test makes
 * a bookmark from a file in the fixture's folder, saves it with saveData(0), changes the file, and
 * then builds a fresh bookmark from the saved text. That fresh bookmark reports the path, an error
 * text, staleness, replacement, or a renamed file in the same folder.
 */
#include "StorageFixture.h"

#include "storage/CVBookmark.h"

#include <thread>

namespace {

using Bookmark = StorageFixture;

// saveData(0) gives the prefixed hex text, 1 gives the raw bytes, and 2 gives an empty string.
// Reading back accepts lower-case hex.
TEST(BookmarkText, SavedFormIsPrefixAndUpperCaseHex) {
  CVBookmark fromRaw(std::string("\x01\xAB", 2));
  EXPECT_EQ(fromRaw.saveData(0), "cvbookmark:01AB");
  EXPECT_EQ(fromRaw.saveData(1), std::string("\x01\xAB", 2));
  EXPECT_EQ(fromRaw.saveData(2), "");
  CVBookmark back("cvbookmark:01ab");
  ASSERT_TRUE(back.bookmarkData());
  EXPECT_EQ(*back.bookmarkData(), (Bytes{0x01, 0xAB}));
}

struct DamagedText {
  const char* text;
  const char* error;
};

class DamagedBookmarkText : public ::testing::TestWithParam<DamagedText> {};

TEST_P(DamagedBookmarkText, ResolvesToNothingWithTheError) {
  CVBookmark bookmark(GetParam().text);
  EXPECT_FALSE(bookmark.folderitemValue());
  EXPECT_EQ(bookmark.error(), GetParam().error);
  EXPECT_EQ(bookmark.path(), "");
}

// Empty hex, an odd number of digits, non-hex digits and a wrong prefix all give "No bookmark
// data". Well-formed hex of bytes that are not a bookmark, and text without the prefix, give
// "damaged".
INSTANTIATE_TEST_SUITE_P(Texts, DamagedBookmarkText,
                         ::testing::Values(DamagedText{"cvbookmark:", "No bookmark data"},
                                           DamagedText{"cvbookmark:ABC", "No bookmark data"},
                                           DamagedText{"cvbookmark:ZZ", "No bookmark data"},
                                           DamagedText{"cvbookmark:0102",
                                                       "The bookmark data is damaged"},
                                           DamagedText{"raw bytes", "The bookmark data is damaged"},
                                           DamagedText{"x_bookmark:01AAAA", "No bookmark data"}));

TEST_F(Bookmark, ResolvesTheSameFileAsNotStale) {
  const fs::path file = folder / "logo.png";
  writeText(file, "picture");
  CVBookmark made(file, CVBookmark::kCreateSecurityScopeReadOnly);
  ASSERT_TRUE(made.bookmarkData()) << made.error();
  // With security scoping on, the creation options come out as 4096 | 2048 for
  // kCreateSecurityScopeReadOnly. The test at 658 shows 4096 staying alone when scoping is off.
  EXPECT_EQ(made.creationOptions(), 4096 | 2048);

  CVBookmark restored(made.saveData(0));
  const auto resolved = restored.folderitemValue();
  ASSERT_TRUE(resolved) << restored.error();
  EXPECT_EQ(*resolved, file);
  EXPECT_FALSE(restored.isStale());
  EXPECT_EQ(restored.name(), "logo.png");
  // The token carries the resolved file and the method name passed to startAccessing.
  const auto token = restored.startAccessing("test.method");
  ASSERT_TRUE(token);
  EXPECT_EQ(token->URLRef, file);
  EXPECT_EQ(token->methodName, "test.method");
}

struct Change {
  const char* name;
  // apply changes the file after its bookmark text has been saved.
  void (*apply)(const fs::path& file);
};

class BookmarkStaleness : public StorageFixture, public ::testing::WithParamInterface<Change> {};

TEST_P(BookmarkStaleness, AChangedOrReplacedFileResolvesAsStale) {
  const fs::path file = folder / "logo.png";
  writeText(file, "picture");
  const std::string saved = CVBookmark(file, 0).saveData(0);
  GetParam().apply(file);
  CVBookmark restored(saved);
  ASSERT_TRUE(restored.folderitemValue()) << restored.error();
  EXPECT_TRUE(restored.isStale());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BookmarkStaleness,
    ::testing::Values(Change{"contentChanged",
                             [](const fs::path& f) { StorageFixture::writeText(f, "other!!"); }},
                      Change{"replacedBySameSize",
                             [](const fs::path& f) {
                               const fs::path other = f.parent_path() / "other";
                               StorageFixture::writeText(other, "pictur2");
                               fs::rename(other, f);
                             }},
                      Change{"timeChanged",
                             [](const fs::path& f) {
                               fs::last_write_time(f,
                                                   fs::last_write_time(f) - std::chrono::hours(1));
                             }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Bookmark, AFileThatIsGoneFailsCleanly) {
  const fs::path file = folder / "logo.png";
  writeText(file, "picture");
  CVBookmark bookmark(file, 0);
  ASSERT_TRUE(bookmark.folderitemValue());
  fs::remove(file);
  CVBookmark restored(bookmark.saveData(0));
  EXPECT_FALSE(restored.folderitemValue());
  // Resolution fails with the system's "No such file" text, and no access token is given.
  EXPECT_NE(restored.error().find("No such file"), std::string::npos) << restored.error();
  EXPECT_FALSE(restored.startAccessing("x"));
  // A reference that had resolved lets the file go too.
  EXPECT_FALSE(bookmark.folderitemValue());
}

TEST_F(Bookmark, WithoutSecurityScopeNoScopeOptionIsAdded) {
  writeText(folder / "f", "x");
  // useSecurityScopedBookmarks is static, so it is set back to true right after construction for
  // the tests that follow.
  CVBookmark::useSecurityScopedBookmarks = false;
  CVBookmark bookmark(folder / "f", 4096);
  CVBookmark::useSecurityScopedBookmarks = true;
  EXPECT_EQ(bookmark.creationOptions(), 4096);
  // A path that does not exist gives no bookmark data and a "No such file" error.
  CVBookmark missing(folder / "missing", 0);
  EXPECT_FALSE(missing.bookmarkData());
  EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();
}

} // namespace

// What a reload tells the user: an edited file, another file at the place, a file renamed in
// its folder, a file gone.
TEST_F(Bookmark, TellsEditedFromReplacedAndFindsARenamedFile) {
  const fs::path file = folder / "logo.png";
  writeText(file, "picture");
  const std::string saved = CVBookmark(file, 0).saveData(0);

  // Writing in place keeps the same file, so the bookmark is stale but neither replaced nor moved.
  writeText(file, "edited!!"); // written in place: the same file
  CVBookmark edited(saved);
  ASSERT_TRUE(edited.folderitemValue());
  EXPECT_TRUE(edited.isStale());
  EXPECT_FALSE(edited.isReplaced());
  EXPECT_FALSE(edited.movedTo());

  const std::string savedAgain = CVBookmark(file, 0).saveData(0);
  // After the rename the old path resolves to nothing, and movedTo finds the new name in the same
  // folder.
  fs::rename(file, folder / "renamed.png");
  CVBookmark moved(savedAgain);
  EXPECT_FALSE(moved.folderitemValue());
  ASSERT_TRUE(moved.movedTo());
  EXPECT_EQ(*moved.movedTo(), folder / "renamed.png");

  // A new file at the old path resolves and counts as replaced. movedTo stays empty even though
  // renamed.png still exists.
  writeText(file, "another");
  CVBookmark replaced(savedAgain);
  ASSERT_TRUE(replaced.folderitemValue());
  EXPECT_TRUE(replaced.isReplaced());
  EXPECT_FALSE(replaced.movedTo()); // something is at the path: not a move

  fs::remove(file);
  fs::remove(folder / "renamed.png");
  // With both files removed, neither the path nor a moved file is found.
  CVBookmark gone(savedAgain);
  EXPECT_FALSE(gone.folderitemValue());
  EXPECT_FALSE(gone.movedTo());
}
