#pragma once

#include <string>
#include <vector>

// The reference pages made from the command table (allCommands()), so that what they say is
// what the program parses: the manual page sigilcraft(1) and the completions of bash, zsh and
// fish. The build writes them (sigilcraft-reference); a test compares them with the table.
namespace commandReference {

// What an option's value or an argument completes to.
enum class valueKind : int { none = 0, words = 1, file = 2, folder = 3 };
struct valueCompletion {
  valueKind kind = valueKind::none;
  std::vector<std::string> words; // for `words`
};
// From the value's name: "png|tiff" lists its words; ICON, TARGET, STYLE and KIND the icon
// kinds, target IDs, style IDs and layer kinds; DIR a folder; DOC, FILE, IMAGE, PATH... and
// the like a file; anything else (TEXT, N, ...) nothing.
valueCompletion completionOf(const std::string& valueName);

std::string manPage(const std::string& version);
std::string bashCompletion();
std::string zshCompletion();
std::string fishCompletion();

} // namespace commandReference
