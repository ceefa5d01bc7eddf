#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The declaration of a sub-command: its arguments and options, each declared once with its
// value and description. Parsing, validation, the usage line and --help all come from it.

struct OptionSpec {
  std::string names;       // "--label", or "-o,--output" (the first name is the one shown)
  std::string value;       // the value's name in the usage and help ("TEXT"); empty: a switch
  std::string description; // one sentence; the help wraps it
  bool repeatable = false; // may be given several times, each with its own value
  bool required = false;
  // A whole number within these bounds (both included).
  std::optional<std::pair<long, long>> range{};
};

struct ArgumentSpec {
  std::string name; // "DOC"; a last argument named "PATH..." takes every remaining one
  std::string description;
  bool required = true;
  std::string missing{}; // the error when a required argument is missing
};

struct CommandSpec {
  std::string name;    // "new"
  std::string brief;   // one line for the list of commands
  std::string summary; // the paragraph under the usage line
  std::vector<ArgumentSpec> arguments;
  std::vector<OptionSpec> options;
  std::string notes{}; // a paragraph after the options
};

// Every name of an option ("-o", "--output").
std::vector<std::string> optionNames(const OptionSpec& option);

// The switch every command that opens documents offers (a function: the command tables are
// made during static initialisation).
OptionSpec openAnywayOption();

// "Usage: sigilcraft <name> ..." with every argument and option, wrapped under itself.
std::string usageText(const CommandSpec& spec);
// The line after a usage error: where the whole help is.
std::string helpHint(const CommandSpec& spec);
// The whole help: usage, summary, arguments, options, notes.
void printHelp(const CommandSpec& spec, std::ostream& out);

// A command's arguments parsed against its declaration.
class ParsedCommand {
public:
  // Parses `args` (what follows the command's name). When the command must not run, `done()`
  // holds its exit status and what to say has been said: the help on `out` (status 0), or on
  // `err` one line naming the fault, for an unknown option or a missing value followed by the
  // usage line and where the help is (status 2).
  ParsedCommand(const CommandSpec& spec, const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err);

  std::optional<int> done() const { return mdone; }

  // Options by any of their names ("-o" or "--output").
  bool has(std::string_view name) const;
  // The value given (the first, for repeatable options).
  std::optional<std::string> value(std::string_view name) const;
  std::vector<std::string> values(std::string_view name) const;
  // A ranged option's value, already checked against its range.
  std::optional<long> number(std::string_view name) const;
  const std::vector<std::string>& arguments() const { return marguments; }
  std::optional<std::string> argument(std::size_t index) const;

  // Tells the user on err ("sigilcraft <command>: <message>") and returns `status`.
  int fail(const std::string& message, int status = 2) const;
  // A warning line ("sigilcraft <command>: warning: <message>").
  void warn(const std::string& message) const;
  // A note line ("sigilcraft <command>: note: <message>").
  void note(const std::string& message) const;
  std::ostream& err() const { return *merr; }

private:
  const OptionSpec* find(std::string_view name) const;
  int usageError(const std::string& message);
  std::optional<std::string> check();

  const CommandSpec& mspec;
  std::ostream* merr;
  std::map<std::string, std::vector<std::string>> mvalues; // by the option's `names`
  std::map<std::string, std::size_t> mcounts;
  std::vector<std::string> marguments;
  std::optional<int> mdone;
};
