/*
 * Lays out usage and help text for a CommandSpec and parses a sub-command's arguments against it
 * with the CLI library. ParsedCommand's constructor declares one library option per OptionSpec,
 * parses, and turns library errors into messages on the error stream. check() then applies the
 * spec's own rules on positional arguments and option counts, and any outcome lands in mdone. The
 * lookup methods map any one of an option's comma-separated names to its whole names string, which
 * is the key into mvalues and mcounts.
 */
#include "cli/CommandSpec.h"
#include "cli/suggestion.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <ostream>

namespace {

constexpr std::size_t kLineWidth = 96;
constexpr std::size_t kLabelWidth = 22;

std::string usageItem(const OptionSpec& option) {
  // For example, names "--size,-s" with value "N", not required and repeatable, give "[--size
  // N]...".
  std::string item = optionNames(option).front();
  if (!option.value.empty())
    item += " " + option.value;
  if (!option.required)
    item = "[" + item + "]";
  return option.repeatable ? item + "..." : item;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    // Runs of spaces collapse; only ' ' separates words, so tabs and line breaks stay inside them.
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string::npos)
      break;
    const std::size_t end = std::min(text.find(' ', start), text.size());
    out.push_back(text.substr(start, end - start));
    at = end;
  }
  return out;
}

// The items laid out after `head`, continuing lines indented by `indent`, each line at most
// kLineWidth wide (an item longer than a line gets one to itself). A space separates an item
// from what stands before it unless that ends in a space already.
std::string flow(std::string head, const std::vector<std::string>& items, std::size_t indent) {
  std::string out;
  std::string line = std::move(head);
  bool lineHasItem = false;
  for (const std::string& item : items) {
    // The first item on a line is always placed, even if it is too long. For example, a
    // 90-character line plus a 10-character item needs 101 > 96, so the item starts a new indented
    // line.
    if (lineHasItem && line.size() + 1 + item.size() > kLineWidth) {
      out += line + "\n";
      line = std::string(indent, ' ');
      lineHasItem = false;
    }
    // A line that is only indentation already ends in a space, and an empty head with indent 0
    // stays empty, so no leading space is added.
    if (!line.empty() && line.back() != ' ')
      line += ' ';
    line += item;
    lineHasItem = true;
  }
  return out + line + "\n";
}

void printEntry(std::ostream& out, const std::string& label, const std::string& description) {
  const std::string left = "  " + label;
  const std::size_t column = 2 + kLabelWidth;
  // Entries start at column 24. "  --output FILE" is 15 characters plus a gap of 2, so it is
  // padded to 24; a longer label gets its own line, and the description goes below it.
  if (left.size() + 2 > column) {
    out << left << "\n";
    out << flow(std::string(column, ' '), words(description), column);
  } else {
    out << flow(left + std::string(column - left.size(), ' '), words(description), column);
  }
}

std::optional<long> wholeNumber(const std::string& text) {
  long n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be a number: "12x" and "+5" are both rejected.
  if (ec != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return n;
}

} // namespace

std::vector<std::string> optionNames(const OptionSpec& option) {
  std::vector<std::string> names;
  std::size_t from = 0;
  // With `<=`, a names string ending in a comma yields a last empty name, and an empty string
  // yields one empty name.
  while (from <= option.names.size()) {
    const std::size_t comma = std::min(option.names.find(',', from), option.names.size());
    names.push_back(option.names.substr(from, comma - from));
    from = comma + 1;
  }
  return names;
}

OptionSpec openAnywayOption() {
  return {"--open-anyway", "", "open a document made by a newer version all the same"};
}

std::string helpHint(const CommandSpec& spec) {
  return "Run 'sigilcraft " + spec.name + " --help' for more.\n";
}

std::string usageText(const CommandSpec& spec) {
  std::vector<std::string> items;
  for (const ArgumentSpec& argument : spec.arguments)
    items.push_back(argument.required ? argument.name : "[" + argument.name + "]");
  for (const OptionSpec& option : spec.options)
    items.push_back(usageItem(option));
  const std::string head = "Usage: sigilcraft " + spec.name;
  // Continuation lines line up under the first item after the command name.
  return flow(head, items, head.size() + 1);
}

void printHelp(const CommandSpec& spec, std::ostream& out) {
  out << usageText(spec) << "\n" << flow("", words(spec.summary), 0) << "\n";
  for (const ArgumentSpec& argument : spec.arguments)
    printEntry(out, argument.name, argument.description);
  for (const OptionSpec& option : spec.options) {
    std::string label;
    for (const std::string& name : optionNames(option))
      label += (label.empty() ? "" : ", ") + name;
    if (!option.value.empty())
      label += " " + option.value;
    // Names are joined with ", " before the value placeholder, and repeatable options are marked
    // in their description.
    printEntry(out, label, option.description + (option.repeatable ? " (repeatable)" : ""));
  }
  printEntry(out, "-h, --help", "show this help");
  if (!spec.notes.empty())
    out << "\n" << flow("", words(spec.notes), 0);
}

ParsedCommand::ParsedCommand(const CommandSpec& spec, const std::vector<std::string>& args,
                             std::ostream& out, std::ostream& err)
    : mspec(spec), merr(&err) {
  // With allow_extras, unknown options end up in remaining() instead of throwing, which lets the
  // code below suggest the closest name.
  CLI::App app{"", "sigilcraft " + spec.name};
  app.set_help_flag("-h,--help");
  app.allow_extras(true);
  std::vector<std::pair<const OptionSpec*, CLI::Option*>> declared;
  for (const OptionSpec& option : spec.options) {
    CLI::Option* parsed = nullptr;
    if (option.value.empty()) {
      parsed = app.add_flag(option.names);
    } else {
      // allow_extra_args(false) makes each occurrence take exactly one value.
      parsed = app.add_option(option.names, mvalues[option.names])->allow_extra_args(false);
      // The validator's message starts with "must be"; option.value is passed as the validator's
      // name.
      if (const auto range = option.range)
        parsed->check(CLI::Validator(
            [range](std::string& text) {
              const auto n = wholeNumber(text);
              if (n && *n >= range->first && *n <= range->second)
                return std::string();
              return "must be a whole number from " + std::to_string(range->first) + " to " +
                     std::to_string(range->second) + ", not '" + text + "'";
            },
            option.value));
    }
    declared.emplace_back(&option, parsed);
  }
  app.add_option("arguments", marguments);

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    printHelp(spec, out);
    // Help is a finished command with status 0, and nothing more is parsed or checked.
    mdone = 0;
    return;
  } catch (const CLI::ValidationError& error) {
    // "--size: must be ..." reads as "--size must be ...".
    std::string message = error.what();
    // Removes the first colon, turning "--size: must be ..." into "--size must be ...".
    if (const std::size_t colon = message.find(": "); colon != std::string::npos)
      message.erase(colon, 1);
    mdone = fail(message);
    return;
  } catch (const CLI::ArgumentMismatch& error) {
    const std::string message = error.what();
    // The option name is the library message up to its first ':'; if the spec knows that option,
    // its value placeholder is added, as in "(N)".
    const std::string name = message.substr(0, message.find(':'));
    const OptionSpec* option = find(name);
    mdone = usageError("option " + name + " needs a value" +
                       (option ? " (" + option->value + ")" : std::string()));
    return;
  } catch (const CLI::ParseError& error) {
    mdone = usageError(error.what());
    return;
  }
  for (const std::string& extra : app.remaining())
    if (extra.size() > 1 && extra.front() == '-' && extra != "--") {
      std::vector<std::string> known;
      for (const OptionSpec& option : spec.options)
        for (const std::string& name : optionNames(option))
          if (name.starts_with("--"))
            known.push_back(name);
      // Only long names are offered, and text after "=" is dropped, so "--sise=4" is compared as
      // "--sise".
      const std::string typed = extra.substr(0, extra.find('='));
      const auto meant = closestWord(typed, known);
      mdone = usageError("unknown option '" + extra + "'" +
                         (meant ? " (did you mean '" + *meant + "'?)" : std::string()));
      return;
    }
  for (const auto& [option, parsed] : declared)
    mcounts[option->names] = parsed->count();
  if (const auto problem = check())
    mdone = fail(*problem);
}

std::optional<std::string> ParsedCommand::check() {
  const std::size_t wanted = mspec.arguments.size();
  // A last argument whose name ends in "..." takes any number of extra words.
  const bool takesTheRest = wanted > 0 && mspec.arguments.back().name.ends_with("...");
  if (!takesTheRest && marguments.size() > wanted)
    return "unexpected argument '" + marguments[wanted] + "'";
  // The first missing required argument is reported, with its own message if it has one.
  for (std::size_t i = marguments.size(); i < mspec.arguments.size(); ++i)
    if (mspec.arguments[i].required)
      return mspec.arguments[i].missing.empty() ? mspec.arguments[i].name + " is required"
                                                : mspec.arguments[i].missing;
  for (const OptionSpec& option : mspec.options) {
    const std::size_t count = mcounts[option.names];
    if (option.required && count == 0)
      return usageItem(OptionSpec{optionNames(option).front(), option.value, {}, false, true}) +
             " is required";
    if (!option.repeatable && count > 1)
      return "option " + optionNames(option).back() + " is given more than once";
  }
  return std::nullopt;
}

int ParsedCommand::usageError(const std::string& message) {
  *merr << "sigilcraft " << mspec.name << ": " << message << "\n"
        << usageText(mspec) << helpHint(mspec);
  // Usage errors exit with status 2.
  return 2;
}

int ParsedCommand::fail(const std::string& message, int status) const {
  *merr << "sigilcraft " << mspec.name << ": " << message << "\n";
  return status;
}

void ParsedCommand::warn(const std::string& message) const {
  *merr << "sigilcraft " << mspec.name << ": warning: " << message << "\n";
}

void ParsedCommand::note(const std::string& message) const {
  *merr << "sigilcraft " << mspec.name << ": note: " << message << "\n";
}

const OptionSpec* ParsedCommand::find(std::string_view name) const {
  for (const OptionSpec& option : mspec.options)
    for (const std::string& each : optionNames(option))
      if (each == name)
        return &option;
  return nullptr;
}

bool ParsedCommand::has(std::string_view name) const {
  const OptionSpec* option = find(name);
  // Asking for an undeclared option is a programming error, not a user error, so it throws.
  if (!option)
    throw std::logic_error("ParsedCommand.has no option " + std::string(name) + " is declared");
  const auto count = mcounts.find(option->names);
  return count != mcounts.end() && count->second > 0;
}

std::vector<std::string> ParsedCommand::values(std::string_view name) const {
  const OptionSpec* option = find(name);
  if (!option)
    throw std::logic_error("ParsedCommand.values no option " + std::string(name) + " is declared");
  const auto found = mvalues.find(option->names);
  return found == mvalues.end() ? std::vector<std::string>{} : found->second;
}

std::optional<std::string> ParsedCommand::value(std::string_view name) const {
  const std::vector<std::string> all = values(name);
  return all.empty() ? std::nullopt : std::optional<std::string>(all.front());
}

std::optional<long> ParsedCommand::number(std::string_view name) const {
  const auto text = value(name);
  // Text that is not a whole number gives nullopt here with no message; a declared range was
  // already checked while parsing.
  return text ? wholeNumber(*text) : std::nullopt;
}

std::optional<std::string> ParsedCommand::argument(std::size_t index) const {
  // An index past the given arguments gives nullopt.
  return index < marguments.size() ? std::optional<std::string>(marguments[index]) : std::nullopt;
}
