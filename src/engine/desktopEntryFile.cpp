/*
 * Reads and edits key=value entries in the text of a desktop entry file. Lines are split into text
 * and ending views, with group headers ([name]) and comment lines (# or ;) recognised. setEntry
 * rewrites only the key's line, or inserts one, and copies every other line with its own ending.
 * Keys are matched exactly, optionally ignoring ASCII case. The views returned by splitLines point
 * into the caller's text, which must outlive them.
 */
#include "engine/desktopEntryFile.h"

#include <stdexcept>
#include <vector>

namespace desktopEntryFile {

namespace {

struct line {
  std::string_view text;   // without its line ending
  std::string_view ending; // "\n", "\r\n" or empty for a last line without one
};

// Empty text gives no lines, and a final "\n" adds no empty line. Example: "a\r\nb" gives {"a",
// "\r\n"} and {"b", ""}.
std::vector<line> splitLines(std::string_view text) {
  std::vector<line> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back({text, {}});
      break;
    }
    const bool crlf = end > 0 && text[end - 1] == '\r';
    lines.push_back(
        {text.substr(0, crlf ? end - 1 : end), text.substr(crlf ? end - 1 : end, crlf ? 2 : 1)});
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Only spaces and tabs are trimmed; text that is all blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Case is folded for ASCII letters only; bytes outside A to Z compare as they are.
bool sameName(std::string_view a, std::string_view b, bool ignoreCase) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (ignoreCase) {
      if (x >= 'A' && x <= 'Z')
        x = char(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z')
        y = char(y - 'A' + 'a');
    }
    if (x != y)
      return false;
  }
  return true;
}

// The group a header line opens ("[Desktop Entry]" -> "Desktop Entry"), nothing for others.
std::optional<std::string_view> groupOf(std::string_view text) {
  const std::string_view t = trimmed(text);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']')
    return std::nullopt;
  // Only the outside is trimmed, so "[ x ]" gives " x ".
  return t.substr(1, t.size() - 2);
}

// The value when the line sets exactly this key ("Icon = x", not "Icon[de]=x").
std::optional<std::string_view> valueOf(std::string_view text, std::string_view key,
                                        bool ignoreCase) {
  // The line is split at its first '=', so the value may itself contain '='.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos)
    return std::nullopt;
  // Example: with key "Icon", "Icon[de]=x" is rejected because its trimmed key is "Icon[de]".
  if (!sameName(trimmed(text.substr(0, equals)), key, ignoreCase))
    return std::nullopt;
  return trimmed(text.substr(equals + 1));
}

bool isComment(std::string_view text) {
  const std::string_view t = trimmed(text);
  return !t.empty() && (t.front() == '#' || t.front() == ';');
}

void refuseLineBreaks(std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos)
    throw std::invalid_argument("desktopEntryFile.setEntry: a line break in a key or value");
}

} // namespace

std::string setEntry(std::string_view text, std::string_view group, std::string_view key,
                     std::string_view value, bool ignoreCase, std::string_view newline) {
  // Each of group, key and value is checked before any work is done, so a line break throws
  // std::invalid_argument and returns no text.
  refuseLineBreaks(group);
  refuseLineBreaks(key);
  refuseLineBreaks(value);
  const std::vector<line> lines = splitLines(text);
  // Any CRLF in the text makes CRLF the new-line sequence; otherwise any LF makes it LF. Only text
  // without line breaks, including empty text, uses `newline`.
  const std::string eol(text.find("\r\n") != std::string_view::npos ? "\r\n"
                        : text.find('\n') != std::string_view::npos ? "\n"
                                                                    : newline);
  // The written line has no spaces around '='.
  const std::string newLine = std::string(key) + "=" + std::string(value);

  // Where the key's line is, or where a new one goes (after the group's last entry).
  std::optional<std::size_t> replace;
  std::optional<std::size_t> insertAfter;
  bool inGroup = false;
  // Only the first group with a matching name is searched, and the search stops at the first line
  // that sets the key. A later duplicate of the key, or a second group of the same name, is left
  // as it was.
  for (std::size_t i = 0; i < lines.size() && !replace; ++i) {
    if (const auto name = groupOf(lines[i].text)) {
      if (inGroup)
        break; // the group ended without the key
      // Entering the group points insertAfter at its header, so an empty group gets the new line
      // right after the header.
      inGroup = sameName(*name, group, ignoreCase);
      if (inGroup)
        insertAfter = i;
      continue;
    }
    if (!inGroup)
      continue;
    // Blank lines and comments after the last entry are passed over, so the new line goes before
    // them.
    if (!trimmed(lines[i].text).empty() && !isComment(lines[i].text))
      insertAfter = i;
    if (valueOf(lines[i].text, key, ignoreCase))
      replace = i;
  }

  std::string out;
  const auto append = [&](const line& l) {
    out += l.text;
    out += l.ending;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (replace && *replace == i) {
      out += newLine;
      // The replaced line keeps its own ending, and a last line without one stays without.
      out += lines[i].ending.empty() ? std::string_view() : lines[i].ending;
      continue;
    }
    append(lines[i]);
    if (!replace && insertAfter && *insertAfter == i) {
      // The line inserted after has no ending only when it is the last line, so one is added
      // first.
      if (lines[i].ending.empty())
        out += eol;
      out += newLine + eol;
    }
  }
  // With no group of that name, the group is appended at the end. Example: "[A]\nx=1" becomes
  // "[A]\nx=1\n\n[G]\nkey=value\n".
  if (!replace && !insertAfter) {
    if (!out.empty() && out.back() != '\n')
      out += eol;
    if (!out.empty() && !trimmed(lines.back().text).empty())
      out += eol; // a blank line between groups
    out += "[" + std::string(group) + "]" + eol + newLine + eol;
  }
  return out;
}

std::optional<std::string> entry(std::string_view text, std::string_view group,
                                 std::string_view key, bool ignoreCase) {
  bool inGroup = false;
  for (const line& l : splitLines(text)) {
    if (const auto name = groupOf(l.text)) {
      // Unlike setEntry, every group with a matching name is searched; the first line that sets
      // the key wins. Lines before any header are never read.
      inGroup = sameName(*name, group, ignoreCase);
      continue;
    }
    if (inGroup)
      if (const auto value = valueOf(l.text, key, ignoreCase))
        return std::string(*value);
  }
  return std::nullopt;
}

} // namespace desktopEntryFile
