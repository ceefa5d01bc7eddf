/*
 * Dispatches a command line. allCommands pairs each command's spec with its run function.
 * runCommandLine first checks the first word for help and version, then passes the remaining words
 * to the command whose name matches. Any other first word returns 2 with a message on err: an
 * unknown option, a path-like word, or an unknown command with a suggestion from closestWord when
 * one is close enough.
 */
#include "cli/commands.h"
#include "cli/suggestion.h"

#include <ostream>

#ifndef SIGILCRAFT_VERSION
#define SIGILCRAFT_VERSION "0.0.0"
#endif

// The list is built once, on the first call, and its order is the order of commands in the usage
// text.
const std::vector<CommandEntry>& allCommands() {
  static const std::vector<CommandEntry> commands{{kTemplatesCommand, templatesCommand},
                                                  {kRenderCommand, renderCommand},
                                                  {kGalleryCommand, galleryCommand},
                                                  {kBuildCommand, buildCommand},
                                                  {kExportCommand, exportCommand},
                                                  {kApplyCommand, applyCommand},
                                                  {kNewCommand, newCommand},
                                                  {kEditCommand, editCommand},
                                                  {kInfoCommand, infoCommand},
                                                  {kInspectCommand, inspectCommand},
                                                  {kExtractCommand, extractCommand}};
  return commands;
}

namespace {

constexpr const char* kHelpHint = "Run 'sigilcraft --help' for the commands.\n";

void printUsage(std::ostream& out) {
  out << "Usage: sigilcraft <command> [options]\n"
         "\n"
         "Design icons and build icon files from the designs.\n"
         "\n"
         "Commands:\n";
  for (const CommandEntry& command : allCommands()) {
    const std::string& name = command.spec.name;
    // Names are padded to 12 columns, and longer names get a single space. "render" (6 letters)
    // gets 6 spaces; a 14-letter name gets 1.
    out << "  " << name << std::string(name.size() < 12 ? 12 - name.size() : 1, ' ')
        << command.spec.brief << "\n";
  }
  out << "\n"
         "Options:\n"
         "  -h, --help      Show this help\n"
         "  -V, --version   Show the version\n"
         "\n"
         "Run 'sigilcraft <command> --help' for the options of a command.\n";
}

} // namespace

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // An empty line prints the usage on err and returns 2, unlike an explicit help request, which
  // prints to out and returns 0.
  if (args.empty()) {
    printUsage(err);
    return 2;
  }
  const std::string& command = args.front();
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "-h" || command == "--help" || command == "help") {
    printUsage(out);
    return 0;
  }
  if (command == "-V" || command == "--version") {
    out << "sigilcraft " << SIGILCRAFT_VERSION << "\n";
    return 0;
  }
  // Names are compared exactly, and only after the help and version words have been handled.
  for (const CommandEntry& entry : allCommands())
    if (entry.spec.name == command)
      return entry.run(rest, out, err);
  // A lone "-" is not treated as an option; it falls through to the checks below.
  if (command.size() > 1 && command.front() == '-') {
    err << "sigilcraft: unknown option '" << command << "'\n"
        << "Usage: sigilcraft <command> [options]\n"
        << kHelpHint;
    return 2;
  }
  // The names are collected only for the suggestion at the end.
  std::vector<std::string> names;
  for (const CommandEntry& entry : allCommands())
    names.push_back(entry.spec.name);
  // A word that names a path was meant as a file for the editor.
  if (command.find('/') != std::string::npos || command.find('.') != std::string::npos) {
    err << "sigilcraft: '" << command << "' is neither a command nor an existing file\n"
        << kHelpHint;
    return 2;
  }
  err << "sigilcraft: unknown command '" << command << "'";
  // When no candidate is close enough, the message carries no hint.
  if (const auto meant = closestWord(command, names))
    err << " (did you mean '" << *meant << "'?)";
  err << "\n" << kHelpHint;
  return 2;
}
