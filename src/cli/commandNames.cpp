#include "cli/commands.h"

#include <array>

bool isCommandLineCommand(std::string_view word) {
  static constexpr std::array<std::string_view, 13> kWords = {
      "templates", "render",  "gallery", "build", "export", "new", "info",
      "inspect",   "extract", "help",    "-h",    "--help", "-V"};
  if (word == "--version")
    return true;
  for (const std::string_view known : kWords)
    if (word == known)
      return true;
  return false;
}
