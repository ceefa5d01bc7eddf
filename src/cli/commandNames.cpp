#include "cli/commands.h"

#include <array>
#include <filesystem>
#include <system_error>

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

bool isCommandLineRequest(const std::vector<std::string>& args) {
  if (args.empty() || args.front() == "--")
    return false;
  const std::string& first = args.front();
  if (isCommandLineCommand(first) || first.starts_with('-'))
    return true;
  // Neither a command nor something that exists: a mistyped command, answered by the command
  // line, never a window (nor a start that needs a display).
  std::error_code ec;
  return !std::filesystem::exists(std::filesystem::symlink_status(first, ec));
}
