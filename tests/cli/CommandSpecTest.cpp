// Options declared once: parsing, validation, the usage line and --help of every command.
#include "cli/CommandSpec.h"
#include "cli/commands.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// DOC is required and has its own message, while MORE is optional. -o is a required value, --icon
// can be repeated, --size is limited to 1..64, and --force takes no value. The tests below depend
// on each of these.
const CommandSpec kSample{
    "sample",
    "a sample",
    "Does what a sample does.",
    {{"DOC", "the document", true, "the document is missing"}, {"MORE", "another one", false}},
    {{"-o,--output", "DIR", "where to write", false, true},
     {"--icon", "ICON", "an icon", true},
     {"--size", "N", "a size", false, false, {{1, 64}}},
     {"--force", "", "replace it"}},
    "A note after the options."};

// done holds an exit status when parsing has already finished the command (help or a refusal). It
// is empty when the command should go on.
struct Parsed {
  std::optional<int> done;
  std::string out, err;
  std::unique_ptr<ParsedCommand> line;
};

Parsed parse(const std::vector<std::string>& args) {
  auto out = std::make_unique<std::ostringstream>();
  auto err = std::make_unique<std::ostringstream>();
  auto line = std::make_unique<ParsedCommand>(kSample, args, *out, *err);
  // A braced list is evaluated from left to right, so done() and the two strings are read before
  // std::move empties `line`.
  return {line->done(), out->str(), err->str(), std::move(line)};
}

TEST(ParsedCommand, ReadsValuesSwitchesAndArguments) {
  // Short and long names, the separate and `=` forms, repeated --icon values (kept in order) and
  // arguments placed anywhere all mix here.
  const Parsed p =
      parse({"doc", "--icon", "a", "-o", "out", "--icon=b", "--size=12", "--force", "more"});
  ASSERT_FALSE(p.done) << p.err;
  EXPECT_EQ(p.line->arguments(), (std::vector<std::string>{"doc", "more"}));
  EXPECT_EQ(p.line->value("--output"), "out");
  EXPECT_EQ(p.line->value("-o"), "out");
  EXPECT_EQ(p.line->values("--icon"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p.line->number("--size"), 12);
  EXPECT_TRUE(p.line->has("--force"));
  // Asking for an undeclared option throws rather than returning an empty value.
  EXPECT_THROW(p.line->value("--undeclared"), std::logic_error) << "a typo in a command's code";
}

TEST(ParsedCommand, AValueMayStartWithADash) {
  // The word after -o is always its value, even when it starts with a dash.
  const Parsed p = parse({"doc", "-o", "-odd-name"});
  ASSERT_FALSE(p.done) << p.err;
  EXPECT_EQ(p.line->value("--output"), "-odd-name");
}

struct Refusal {
  std::vector<std::string> args;
  std::string firstLine;
  bool withUsage;
};

TEST(ParsedCommand, RefusesWithOneLineAndStatusTwo) {
  // This usage block follows the first line only for unknown options and missing values. Missing
  // arguments, required options, repeats and range faults give just the one line.
  const std::string usage = usageText(kSample) + "Run 'sigilcraft sample --help' for more.\n";
  // The suggestion for '--szie=3' is matched on the name before '=', while the message quotes the
  // whole word.
  const Refusal cases[] = {
      {{"doc", "-o", "x", "--bogus"}, "sigilcraft sample: unknown option '--bogus'", true},
      {{"doc", "-o", "x", "-z"}, "sigilcraft sample: unknown option '-z'", true},
      {{"doc", "-o", "x", "--frce"},
       "sigilcraft sample: unknown option '--frce' (did you mean '--force'?)",
       true},
      {{"doc", "-o", "x", "--szie=3"},
       "sigilcraft sample: unknown option '--szie=3' (did you mean '--size'?)",
       true},
      {{"doc", "-o"}, "sigilcraft sample: option --output needs a value (DIR)", true},
      {{"doc", "-o", "x", "--icon"}, "sigilcraft sample: option --icon needs a value (ICON)", true},
      {{"-o", "x"}, "sigilcraft sample: the document is missing", false},
      {{"doc"}, "sigilcraft sample: -o DIR is required", false},
      {{"a", "b", "c", "-o", "x"}, "sigilcraft sample: unexpected argument 'c'", false},
      {{"doc", "-o", "x", "--output", "y"},
       "sigilcraft sample: option --output is given more than once",
       false},
      {{"doc", "-o", "x", "--size", "65"},
       "sigilcraft sample: --size must be a whole number from 1 to 64, not '65'",
       false},
      {{"doc", "-o", "x", "--size", "3.5"},
       "sigilcraft sample: --size must be a whole number from 1 to 64, not '3.5'",
       false},
  };
  for (const Refusal& c : cases) {
    std::string joined;
    for (const auto& a : c.args)
      joined += a + " ";
    SCOPED_TRACE(joined);
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.done, 2);
    // For example, {"doc"} expects exactly "sigilcraft sample: -o DIR is required\n", with no
    // usage after it.
    EXPECT_EQ(p.err, c.firstLine + "\n" + (c.withUsage ? usage : ""));
    EXPECT_EQ(p.out, "");
  }
}

TEST(CommandSpec, HelpAndUsageComeFromTheDeclaration) {
  const Parsed p = parse({"--help"});
  EXPECT_EQ(p.done, 0);
  EXPECT_EQ(p.err, "");
  // The --help output goes to stdout. Required items appear bare and optional ones in brackets,
  // and repeatable ones get "..." and "(repeatable)". -h, --help is added to every list, and the
  // descriptions line up in one column.
  EXPECT_EQ(p.out, "Usage: sigilcraft sample DOC [MORE] -o DIR [--icon ICON]... [--size N] "
                   "[--force]\n"
                   "\n"
                   "Does what a sample does.\n"
                   "\n"
                   "  DOC                   the document\n"
                   "  MORE                  another one\n"
                   "  -o, --output DIR      where to write\n"
                   "  --icon ICON           an icon (repeatable)\n"
                   "  --size N              a size\n"
                   "  --force               replace it\n"
                   "  -h, --help            show this help\n"
                   "\n"
                   "A note after the options.\n");
  // --help wins even after an unknown option and with -o missing.
  EXPECT_EQ(parse({"doc", "--bogus", "-h"}).done, 0) << "help wins over other faults";
}

TEST(CommandSpec, LongUsageLinesWrapUnderTheFirstArgument) {
  // Twelve "[--option-N VALUE]" groups are far too wide for one line, so the usage line has to
  // wrap.
  CommandSpec wide{"wide", "", "", {{"DOC", ""}}, {}};
  for (int i = 0; i < 12; ++i)
    wide.options.push_back({"--option-" + std::to_string(i), "VALUE", ""});
  const std::string usage = usageText(wide);
  std::istringstream lines(usage);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_LE(line.size(), 96u) << line;
    if (count > 0) {
      // 23 is the width of "Usage: sigilcraft wide ", so every continuation line starts under DOC.
      EXPECT_EQ(line.rfind(std::string(23, ' ') + "[--option-", 0), 0u) << line;
    }
  }
  // At least three lines, so the usage line wrapped more than once.
  EXPECT_GT(count, 2);
}

// Every command parses through its declaration: the same faults give the same answers.
TEST(CommandLine, EveryCommandAnswersHelpAndRefusesUnknownOptionsAndMissingValues) {
  for (const CommandEntry& command : allCommands()) {
    const std::string& name = command.spec.name;
    SCOPED_TRACE(name);
    std::ostringstream out, err;
    EXPECT_EQ(runCommandLine({name, "--help"}, out, err), 0);
    // --help output begins with the same usage text that refusals print.
    EXPECT_EQ(out.str().rfind(usageText(command.spec), 0), 0u) << out.str();

    std::ostringstream out2, err2;
    EXPECT_EQ(runCommandLine({name, "--no-such-option"}, out2, err2), 2);
    EXPECT_EQ(err2.str(), "sigilcraft " + name + ": unknown option '--no-such-option'\n" +
                              usageText(command.spec) + helpHint(command.spec));
    for (const OptionSpec& option : command.spec.options) {
      if (option.value.empty())
        continue;
      // This keeps the last name: "-o,--output" gives "--output". With no comma, rfind returns
      // npos, npos + 1 wraps to 0, and the whole name is kept.
      const std::string flag = option.names.substr(option.names.rfind(',') + 1);
      std::ostringstream out3, err3;
      // The flag is the last argument, so its value is missing.
      EXPECT_EQ(runCommandLine({name, flag}, out3, err3), 2) << flag;
      EXPECT_EQ(err3.str(), "sigilcraft " + name + ": option " + flag + " needs a value (" +
                                option.value + ")\n" + usageText(command.spec) +
                                helpHint(command.spec));
      EXPECT_EQ(out3.str(), "");
    }
  }
}

} // namespace
