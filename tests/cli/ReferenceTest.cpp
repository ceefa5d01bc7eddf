// The manual page and the completions the build writes say what the command table declares:
// every command and option, and nothing the program does not take.
#include "cli/CommandSpec.h"
#include "cli/commandReference.h"
#include "cli/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const fs::path kReference = SIGIL_REFERENCE_DIR;

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// roff back to text: "\-" is "-", "\e" a backslash, "\&" nothing.
std::string plain(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      out += next == 'e' ? "\\" : next == '&' ? "" : std::string(1, next);
    } else {
      out += text[i];
    }
  }
  return out;
}

// The manual page's commands: each ".SS" heading's command name, with the option names in bold
// that begin its entries.
std::map<std::string, std::set<std::string>> manualCommands(const std::string& page) {
  std::map<std::string, std::set<std::string>> commands;
  std::istringstream lines(page);
  std::string current;
  bool inCommands = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH ", 0) == 0)
      inCommands = line == ".SH COMMANDS";
    if (!inCommands)
      continue;
    if (line.rfind(".SS \"", 0) == 0) {
      std::istringstream words(plain(line.substr(5, line.size() - 6))); // inside the quotes
      std::string program;
      words >> program >> current;
      commands[current];
    } else if (line.rfind("\\fB", 0) == 0 && !current.empty()) {
      // "\fB\-o, \-\-output\fR \fIDIR\fR": the names between \fB and \fR.
      std::string names = plain(line.substr(3, line.find("\\fR") - 3));
      std::size_t from = 0;
      while (from < names.size()) {
        const std::size_t comma = std::min(names.find(", ", from), names.size());
        commands[current].insert(names.substr(from, comma - from));
        from = comma + 2;
      }
    }
  }
  return commands;
}

TEST(Reference, TheManualPageAndTheCommandTableAgree) {
  const std::string page = readText(kReference / "man/man1/sigilcraft.1");
  ASSERT_FALSE(page.empty()) << "the build writes " << (kReference / "man/man1/sigilcraft.1");
  EXPECT_EQ(page.rfind(".TH SIGILCRAFT 1 ", 0), 0u);
  std::map<std::string, std::set<std::string>> table;
  for (const CommandEntry& command : allCommands()) {
    auto& options = table[command.spec.name];
    for (const OptionSpec& option : command.spec.options)
      for (const std::string& name : optionNames(option))
        options.insert(name);
  }
  EXPECT_EQ(manualCommands(page), table);
  EXPECT_EQ(page, commandReference::manPage(SIGILCRAFT_VERSION))
      << "the manual page is older than the table: rebuild";
}

// Each option of each command appears in every shell's completion, and the values of a fixed
// set are offered where the option takes them.
TEST(Reference, EveryCompletionOffersEveryCommandAndOption) {
  const std::map<std::string, std::string> scripts{
      {"bash", readText(kReference / "bash-completion/completions/sigilcraft")},
      {"zsh", readText(kReference / "zsh/vendor-completions/_sigilcraft")},
      {"fish", readText(kReference / "fish/vendor_completions.d/sigilcraft.fish")}};
  for (const auto& [shell, script] : scripts) {
    SCOPED_TRACE(shell);
    ASSERT_FALSE(script.empty());
    for (const CommandEntry& command : allCommands()) {
      EXPECT_NE(script.find(command.spec.name), std::string::npos) << command.spec.name;
      for (const OptionSpec& option : command.spec.options) {
        const std::string name = optionNames(option).back();
        // fish names a long option without its dashes ("-l icon").
        const std::string written = shell == "fish" ? "-l " + name.substr(2) : name;
        EXPECT_NE(script.find(written), std::string::npos) << command.spec.name << " " << name;
      }
    }
    for (const char* value : {"iconset", "macCircle", "rounded-square", "clipboard", "WFAV"})
      EXPECT_NE(script.find(value), std::string::npos) << value;
  }
}

TEST(Reference, ValuesCompleteFromWhatTheProgramTakes) {
  using commandReference::valueKind;
  EXPECT_EQ(commandReference::completionOf("png|tiff").words,
            (std::vector<std::string>{"png", "tiff"}));
  EXPECT_EQ(commandReference::completionOf("KIND").words, layerKindWords());
  EXPECT_EQ(commandReference::completionOf("DIR").kind, valueKind::folder);
  EXPECT_EQ(commandReference::completionOf("IMAGE").kind, valueKind::file);
  EXPECT_EQ(commandReference::completionOf("TEXT").kind, valueKind::none);
  const auto styles = commandReference::completionOf("STYLE").words;
  EXPECT_NE(std::find(styles.begin(), styles.end(), "macCircle"), styles.end());
}

} // namespace
