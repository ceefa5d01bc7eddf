/*
 * Checks that desktopEntryFile::setEntry rewrites one key of an INI-style text and keeps every
 * other byte, and that entry reads the value back. The cases cover desktop entries, .directory
 * files and autorun.inf with CRLF and case-blind names. Key or value text holding a line break
 * must throw rather than add lines.
 */
#include "engine/desktopEntryFile.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// One edit: the text before, the group and key to set, whether names match case-blind, the line
// ending for added lines, and the exact text expected after.
struct EntryCase {
  const char* what;
  const char* before;
  const char* group;
  const char* key;
  bool ignoreCase;
  const char* newline;
  const char* after;
};
class SetEntry : public ::testing::TestWithParam<EntryCase> {};

// Setting the same value a second time must return its input unchanged. This shows the first edit
// left no duplicate key or stray line.
TEST_P(SetEntry, ChangesOnlyTheOneLine) {
  const EntryCase& c = GetParam();
  EXPECT_EQ(desktopEntryFile::setEntry(c.before, c.group, c.key, "NEW", c.ignoreCase, c.newline),
            c.after)
      << c.what;
  // The value reads back, and setting it again changes nothing.
  EXPECT_EQ(desktopEntryFile::entry(c.after, c.group, c.key, c.ignoreCase), "NEW") << c.what;
  EXPECT_EQ(desktopEntryFile::setEntry(c.after, c.group, c.key, "NEW", c.ignoreCase, c.newline),
            c.after)
      << c.what;
}

// In the second case, Icon in [Dolphin] and Icon[de] are other keys and stay put, while "Icon =
// old.png" with spaces is matched and rewritten as Icon=NEW. In the Windows case, "autorun"
// matches [AutoRun], and ICON becomes icon, in the caller's spelling, with CRLF kept.
INSTANTIATE_TEST_SUITE_P(
    IniFiles, SetEntry,
    ::testing::Values(
        EntryCase{"a new file", "", "Desktop Entry", "Icon", false, "\n",
                  "[Desktop Entry]\nIcon=NEW\n"},
        EntryCase{"another program's file: localised icons, comments and other groups stay",
                  "# made by a file manager\n[Dolphin]\nTimestamp=2024,1,1\nIcon=not-ours\n\n"
                  "[Desktop Entry]\nIcon[de]=ordner\n; note\nIcon = old.png\nName=Photos\n",
                  "Desktop Entry", "Icon", false, "\n",
                  "# made by a file manager\n[Dolphin]\nTimestamp=2024,1,1\nIcon=not-ours\n\n"
                  "[Desktop Entry]\nIcon[de]=ordner\n; note\nIcon=NEW\nName=Photos\n"},
        EntryCase{"the key goes after the group's last entry, before the next group",
                  "[Desktop Entry]\nName=Photos\n\n[Settings]\nHiddenFilesShown=true\n",
                  "Desktop Entry", "Icon", false, "\n",
                  "[Desktop Entry]\nName=Photos\nIcon=NEW\n\n[Settings]\nHiddenFilesShown=true\n"},
        EntryCase{"a missing group is appended after a blank line",
                  "[Settings]\nHiddenFilesShown=true", "Desktop Entry", "Icon", false, "\n",
                  "[Settings]\nHiddenFilesShown=true\n\n[Desktop Entry]\nIcon=NEW\n"},
        EntryCase{"Windows' file: any letter case, CRLF kept",
                  "[AutoRun]\r\nICON=old.ico\r\nlabel=Stick\r\n", "autorun", "icon", true, "\r\n",
                  "[AutoRun]\r\nicon=NEW\r\nlabel=Stick\r\n"},
        EntryCase{"a new Windows file uses CRLF", "", "autorun", "icon", true, "\r\n",
                  "[autorun]\r\nicon=NEW\r\n"},
        EntryCase{"a last line without a line ending", "[Volume Info]\nName=Stick", "Volume Info",
                  "IconFile", false, "\n", "[Volume Info]\nName=Stick\nIconFile=NEW\n"},
        EntryCase{"names differing in case are other keys where case matters",
                  "[Volume Info]\niconfile=x\n", "Volume Info", "IconFile", false, "\n",
                  "[Volume Info]\niconfile=x\nIconFile=NEW\n"}));

// Five arguments here, so the newline argument has a default.
TEST(DesktopEntryFile, RefusesLineBreaksThatWouldAddLines) {
  EXPECT_THROW(desktopEntryFile::setEntry("", "Desktop Entry", "Icon", "a\nExec=x", false),
               std::invalid_argument);
  EXPECT_THROW(desktopEntryFile::setEntry("", "Desktop Entry", "Icon\r", "a", false),
               std::invalid_argument);
  // A key under another group does not count: lookup is limited to the named group.
  EXPECT_EQ(desktopEntryFile::entry("[Other]\nIcon=x\n", "Desktop Entry", "Icon", false),
            std::nullopt);
}

} // namespace
