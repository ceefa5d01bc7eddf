#include "cli/commands.h"

#include <array>

bool isCommandLineCommand(std::string_view word) {
  static constexpr std::array<std::string_view, 5> kOptions = {"help", "-h", "--help", "-V",
                                                               "--version"};
  for (const std::string_view option : kOptions)
    if (word == option)
      return true;
  for (const CommandEntry& command : allCommands())
    if (command.spec.name == word)
      return true;
  return false;
}
