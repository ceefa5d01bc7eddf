#pragma once

#include <optional>
#include <string>
#include <string_view>

// Editing one "key=value" line of an INI-style text file (".directory", "autorun.inf",
// ".xdg-volume-info") while keeping everything else as it was: other groups and keys,
// comments, localised variants ("Icon[de]=") and the file's line endings. Other programs own
// these files; we change only the line we need.
namespace desktopEntryFile {

// The text with `key` of `group` set to `value`. The first line of the key in the group is
// rewritten; without one, a line is added after the group's last entry; without the group,
// the group is appended at the end. `ignoreCase` compares group and key names without regard
// to ASCII case (as Windows reads autorun.inf). An empty text gets `newline` as its line
// ending, an existing one keeps its own ("\r\n" when it has any). Throws std::invalid_argument
// for a key, group or value holding a line break.
std::string setEntry(std::string_view text, std::string_view group, std::string_view key,
                     std::string_view value, bool ignoreCase, std::string_view newline = "\n");

// The value of the key's first line in the group (surrounding spaces removed); nothing when
// there is none.
std::optional<std::string> entry(std::string_view text, std::string_view group,
                                 std::string_view key, bool ignoreCase);

} // namespace desktopEntryFile
