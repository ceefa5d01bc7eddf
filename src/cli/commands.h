#pragma once

#include "cli/CommandSpec.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// Each sub-command takes its arguments (after the sub-command's name) and the two streams,
// and returns the process exit status. Each is declared by its CommandSpec.
using CommandFunction = int (*)(const std::vector<std::string>& args, std::ostream& out,
                                std::ostream& err);

int templatesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int inspectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int extractCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int newCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int editCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int infoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int buildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int exportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int galleryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int renderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int applyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const CommandSpec kTemplatesCommand;
extern const CommandSpec kInspectCommand;
extern const CommandSpec kExtractCommand;
extern const CommandSpec kNewCommand;
extern const CommandSpec kEditCommand;
extern const CommandSpec kInfoCommand;
extern const CommandSpec kBuildCommand;
extern const CommandSpec kExportCommand;
extern const CommandSpec kGalleryCommand;
extern const CommandSpec kRenderCommand;
extern const CommandSpec kApplyCommand;

struct CommandEntry {
  const CommandSpec& spec;
  CommandFunction run;
};
// Every sub-command, in the order the help lists them.
const std::vector<CommandEntry>& allCommands();

// The layer kinds `edit --add-layer` takes.
std::vector<std::string> layerKindWords();

class IRDocument;
// Opens a document named on the command line; failures and the newer-version question go to
// err.
bool openDocumentArgument(IRDocument& document, const std::string& path, bool openAnyway,
                          const std::string& command, std::ostream& err);

// The whole command line: dispatches to the sub-commands.
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Whether a first argument is one of the commands (or a help or version option) rather than a
// file for the editor.
bool isCommandLineCommand(std::string_view word);
// Whether the program's arguments are for the command line rather than the editor: a command,
// an option, or a first argument that is neither a command nor an existing file (a mistyped
// command, which the command line answers).
bool isCommandLineRequest(const std::vector<std::string>& args);
