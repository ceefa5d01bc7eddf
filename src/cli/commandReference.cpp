/*
 * Builds the manual page and the bash, zsh and fish completion scripts as text, each by walking
 * allCommands() and the arguments and options of every CommandSpec. Small helpers escape text for
 * roff or for shell single quotes, join words, and flatten a command's usage text into one
 * synopsis line. completionOf turns an option's value name into a valueKind and word list, and
 * each completion writer turns that kind into its own shell's syntax: a fixed word list, folder or
 * file completion, or nothing. No state is kept between calls, so every call rebuilds its text
 * from the table as it stands.
 */
#include "cli/commandReference.h"

#include "cli/CommandSpec.h"
#include "cli/commands.h"

#include "model/IRIconDescription.h"
#include "model/IRKeys.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace {

// Text for roff: backslashes doubled as \e, dashes as \-, and a line never starting with a
// control character.
std::string roff(const std::string& text) {
  // Escapes character by character, then guards the start. For example "--size" becomes
  // "\-\-size", and "'x" becomes "\&'x", because a leading dot or quote would make roff read the
  // line as a request.
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  if (!out.empty() && (out.front() == '.' || out.front() == '\''))
    out.insert(0, "\\&");
  return out;
}

// The separator is added only once out holds text, so {"a", "b"} with ", " gives "a, b", and an
// empty vector gives an empty string.
std::string joined(const std::vector<std::string>& words, const std::string& between = " ") {
  std::string out;
  for (const std::string& word : words)
    out += (out.empty() ? "" : between) + word;
  return out;
}

// Walks every base icon, each of its targets and each style available at the target's style path;
// the std::set drops IDs that several targets share and sorts them, so the completion lists each
// style once, in order.
std::vector<std::string> styleIDs() {
  std::set<std::string> ids;
  for (const auto& icon : IRKeys::baseIcons())
    for (const auto& target : icon->allTargets())
      for (const auto& style : IRKeys::availableStyles(target->stylePath()))
        ids.insert(style->ID());
  return {ids.begin(), ids.end()};
}

// The usage of a command without "Usage: " and its wrapping.
std::string synopsis(const CommandSpec& spec) {
  // Undoes the wrapping: each line loses its leading spaces, blank lines are skipped, and the rest
  // are joined with single spaces.
  std::istringstream lines(usageText(spec));
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos)
      out += (out.empty() ? "" : " ") + line.substr(start);
  }
  // Cuts the prefix by its length only, so the joined usage text must begin with "Usage: ".
  return out.substr(std::string("Usage: ").size());
}

// Single quotes for the shells: 'it'\''s'.
std::string quoted(const std::string& text) {
  // Inside single quotes only the quote itself needs care: each one closes the quote, adds an
  // escaped quote and reopens it.
  std::string out = "'";
  for (const char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// In allCommands() order; bash offers these as the first word, and fish uses them to tell whether
// a sub-command was already typed.
std::vector<std::string> commandNames() {
  std::vector<std::string> names;
  for (const CommandEntry& command : allCommands())
    names.push_back(command.spec.name);
  return names;
}

// The positional arguments complete as files, and folders where the command writes one.
commandReference::valueKind argumentKind(const CommandSpec& spec) {
  // Only whether the spec has positional arguments matters: none gives no completion, any gives
  // file completion, whatever the arguments are.
  return spec.arguments.empty() ? commandReference::valueKind::none
                                : commandReference::valueKind::file;
}

} // namespace

namespace commandReference {

// The order of the checks matters: the fixed names are tested before the '|' split, so "DOC|LOGO"
// completes as a file rather than as the words DOC and LOGO.
valueCompletion completionOf(const std::string& valueName) {
  if (valueName == "ICON")
    return {valueKind::words, {"application", "folder", "disk", "document", "custom", "web"}};
  if (valueName == "TARGET")
    return {valueKind::words, {"MACO", "Wind", "iOS", "WFAV", "SFRI"}};
  if (valueName == "STYLE")
    return {valueKind::words, styleIDs()};
  if (valueName == "KIND")
    return {valueKind::words, layerKindWords()};
  if (valueName == "DIR")
    return {valueKind::folder, {}};
  // Built once, on the first call that gets this far.
  static const std::set<std::string> files{"DOC",   "DOC|LOGO", "FILE",
                                           "IMAGE", "OUT.png",  "PATH..."};
  if (files.count(valueName))
    return {valueKind::file, {}};
  if (valueName.find('|') != std::string::npos) {
    valueCompletion words{valueKind::words, {}};
    std::size_t from = 0;
    // The bound is <= and a missing bar counts as the end of the string, so the piece after the
    // last bar is still taken. For "icns|iconset" (12 characters): bar 4 gives "icns", then from 5
    // the search fails, bar becomes 12, "iconset" is taken, and from becomes 13, which ends the
    // loop.
    while (from <= valueName.size()) {
      const std::size_t bar = std::min(valueName.find('|', from), valueName.size());
      words.words.push_back(valueName.substr(from, bar - from));
      from = bar + 1;
    }
    return words;
  }
  return {};
}

// The header and the closing sections are fixed text; between them each command gets a subsection
// built from its synopsis, summary, arguments, options and notes, every table string passed
// through roff().
std::string manPage(const std::string& version) {
  std::ostringstream out;
  out << ".TH SIGILCRAFT 1 \"\" \"Sigilcraft " << version << "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << "sigilcraft \\- design icons and build icon files from the designs\n"
      << ".SH SYNOPSIS\n"
      << ".B sigilcraft\n"
      << "[\\fIFILE\\fR...]\n"
      << ".br\n"
      << ".B sigilcraft\n"
      << "\\fICOMMAND\\fR [\\fIOPTION\\fR...]\n"
      << ".SH DESCRIPTION\n"
      << "Sigilcraft designs icons and builds icon files from the designs: .icns files and "
         ".iconset folders, .ico files, phone and tablet PNG sets, favicons and single PNG or "
         "TIFF bitmaps.\n"
      << ".PP\n"
      << "Without a command, \\fBsigilcraft\\fR opens the editor on each FILE (a Sigilcraft "
         "document, an .icns or an .ico file), or on a new document. With a command it works "
         "without a display. Every command answers \\fB\\-\\-help\\fR.\n"
      << ".SH COMMANDS\n";
  for (const CommandEntry& command : allCommands()) {
    const CommandSpec& spec = command.spec;
    // The synopsis is put in double quotes so that .SS takes the whole line as one heading.
    out << ".SS \"" << roff(synopsis(spec)) << "\"\n" << roff(spec.summary) << "\n";
    for (const ArgumentSpec& argument : spec.arguments)
      out << ".TP\n.I " << roff(argument.name) << "\n" << roff(argument.description) << "\n";
    for (const OptionSpec& option : spec.options) {
      // A name list such as "-o, --output" is set in bold, followed by the value name in italics
      // if the option takes one; repeatable options get "(repeatable)" after their description.
      out << ".TP\n\\fB" << roff(joined(optionNames(option), ", ")) << "\\fR";
      if (!option.value.empty())
        out << " \\fI" << roff(option.value) << "\\fR";
      out << "\n" << roff(option.description) << (option.repeatable ? " (repeatable)" : "") << "\n";
    }
    if (!spec.notes.empty())
      out << ".PP\n" << roff(spec.notes) << "\n";
  }
  out << ".SH EXIT STATUS\n"
      << ".TP\n.B 0\nsuccess\n"
      << ".TP\n.B 1\na request that failed (the reason is one line on stderr)\n"
      << ".TP\n.B 2\na request that cannot be understood: an unknown command or option, a "
         "missing or bad value\n"
      << ".TP\n.B 130\nCtrl\\-C stopped a build\n"
      << ".SH FILES\n"
      << ".TP\n.I ~/.config/Sigilcraft/Sigilcraft.conf\nthe editor's preferences\n"
      << ".TP\n.I ~/.local/share/Sigilcraft\nauto\\-saved new documents and the pictures of "
         "custom icons\n"
      << ".SH SEE ALSO\n"
      << ".BR pngquant (1)\n";
  return out.str();
}

// The generated function finds the sub-command as the first earlier word not starting with '-'.
// Without one, it offers --help and --version, or the command names together with files. With one,
// a case on the previous word completes an option's value; otherwise it offers the option names,
// or files.
std::string bashCompletion() {
  std::ostringstream out;
  out << "# bash completion for sigilcraft, made from its command table\n"
      << "_sigilcraft() {\n"
      << "  local cur prev command i\n"
      << "  cur=${COMP_WORDS[COMP_CWORD]}\n"
      << "  prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      << "  command=\n"
      << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "    case ${COMP_WORDS[i]} in -*) ;; *) command=${COMP_WORDS[i]}; break ;; esac\n"
      << "  done\n"
      << "  if [[ -z $command ]]; then\n"
      << "    if [[ $cur == -* ]]; then\n"
      << "      COMPREPLY=($(compgen -W '--help --version' -- \"$cur\"))\n"
      << "    else\n"
      << "      COMPREPLY=($(compgen -W " << quoted(joined(commandNames())) << " -- \"$cur\"))\n"
      << "      COMPREPLY+=($(compgen -f -- \"$cur\"))\n"
      << "    fi\n"
      << "    return\n"
      << "  fi\n"
      << "  case $command in\n";
  for (const CommandEntry& command : allCommands()) {
    const CommandSpec& spec = command.spec;
    // Seeded with --help because every command answers it, although it is not among spec.options.
    std::vector<std::string> all{"--help"};
    out << "  " << spec.name << ")\n    case $prev in\n";
    for (const OptionSpec& option : spec.options) {
      const auto names = optionNames(option);
      all.insert(all.end(), names.begin(), names.end());
      // An option without a value gets no branch in the case on the previous word; it only joins
      // the option word list.
      if (option.value.empty())
        continue;
      const valueCompletion value = completionOf(option.value);
      // Joined with '|' to make a bash case pattern such as "-o|--output)".
      out << "    " << joined(names, "|") << ")\n";
      if (value.kind == valueKind::words)
        out << "      COMPREPLY=($(compgen -W " << quoted(joined(value.words))
            << " -- \"$cur\"))\n";
      else if (value.kind == valueKind::folder)
        out << "      COMPREPLY=($(compgen -d -- \"$cur\"))\n";
      else if (value.kind == valueKind::file)
        out << "      COMPREPLY=($(compgen -f -- \"$cur\"))\n";
      else
        out << "      COMPREPLY=()\n";
      out << "      return ;;\n";
    }
    out << "    esac\n"
        << "    if [[ $cur == -* ]]; then\n"
        << "      COMPREPLY=($(compgen -W " << quoted(joined(all)) << " -- \"$cur\"))\n";
    if (argumentKind(spec) == valueKind::file)
      out << "    else\n      COMPREPLY=($(compgen -f -- \"$cur\"))\n";
    out << "    fi\n    ;;\n";
  }
  out << "  esac\n"
      << "}\n"
      << "complete -o filenames -F _sigilcraft sigilcraft\n";
  return out.str();
}

// The generated function treats CURRENT == 2 as the command position and offers the described
// commands and files there. After that it shifts the words so that _arguments sees the sub-command
// as the command word.
std::string zshCompletion() {
  std::ostringstream out;
  out << "#compdef sigilcraft\n"
      << "# zsh completion for sigilcraft, made from its command table\n"
      << "_sigilcraft() {\n"
      << "  local -a commands\n"
      << "  commands=(\n";
  for (const CommandEntry& command : allCommands())
    out << "    " << quoted(command.spec.name + ":" + command.spec.brief) << "\n";
  out << "  )\n"
      << "  if (( CURRENT == 2 )); then\n"
      << "    _describe -t commands 'sigilcraft command' commands\n"
      << "    _files\n"
      << "    return\n"
      << "  fi\n"
      << "  local command=${words[2]}\n"
      << "  shift 1 words\n"
      << "  (( CURRENT-- ))\n"
      << "  case $command in\n";
  for (const CommandEntry& command : allCommands()) {
    const CommandSpec& spec = command.spec;
    out << "  " << spec.name << ")\n    _arguments -s \\\n";
    for (const OptionSpec& option : spec.options) {
      const auto names = optionNames(option);
      std::string description = option.description;
      // _arguments uses brackets around the description and colons to separate the action, so
      // these characters in a description would break the spec; they become spaces.
      for (const char c : std::string("[]:\\"))
        std::replace(description.begin(), description.end(), c, ' ');
      std::string action;
      if (!option.value.empty()) {
        const valueCompletion value = completionOf(option.value);
        // The message part is the value name itself; then words become "(a b)", a folder becomes
        // "_files -/", a file "_files", and no completion a single space.
        action = ":" + option.value + ":";
        if (value.kind == valueKind::words)
          action += "(" + joined(value.words) + ")";
        else if (value.kind == valueKind::folder)
          action += "_files -/";
        else if (value.kind == valueKind::file)
          action += "_files";
        else
          action += " ";
      }
      // The leading "*" lets _arguments accept the option more than once.
      const std::string repeat = option.repeatable ? "*" : "";
      // A single name gives 'NAME[description]action'. Several names give an exclusion list
      // followed by brace expansion, for example '(-o --output)'{-o,--output}'[...]', which zsh
      // expands into one spec per name, each excluding the others.
      if (names.size() == 1)
        out << "      " << quoted(repeat + names[0] + "[" + description + "]" + action) << " \\\n";
      else
        out << "      " << quoted(repeat + "(" + joined(names) + ")") << "{" << joined(names, ",")
            << "}" << quoted("[" + description + "]" + action) << " \\\n";
    }
    // '(- *)' makes -h and --help exclude every other option and argument.
    out << "      '(- *)'{-h,--help}'[show the help]'";
    if (argumentKind(spec) == valueKind::file)
      out << " \\\n      '*:file:_files'";
    out << "\n    ;;\n";
  }
  out << "  esac\n"
      << "}\n"
      << "_sigilcraft \"$@\"\n";
  return out.str();
}

// Lines for the top-level options and for the command names apply only while no sub-command has
// been seen; each command's own lines apply once that command has been seen.
std::string fishCompletion() {
  std::ostringstream out;
  const std::string names = joined(commandNames());
  out << "# fish completion for sigilcraft, made from its command table\n"
      << "complete -c sigilcraft -n 'not __fish_seen_subcommand_from " << names
      << "' -s h -l help -d 'show the help'\n"
      << "complete -c sigilcraft -n 'not __fish_seen_subcommand_from " << names
      << "' -s V -l version -d 'show the version'\n";
  for (const CommandEntry& command : allCommands()) {
    const CommandSpec& spec = command.spec;
    out << "complete -c sigilcraft -n 'not __fish_seen_subcommand_from " << names << "' -f -a "
        << spec.name << " -d " << quoted(spec.brief) << "\n";
    const std::string when = "-n '__fish_seen_subcommand_from " + spec.name + "'";
    out << "complete -c sigilcraft " << when << " -s h -l help -d 'show the help'\n";
    for (const OptionSpec& option : spec.options) {
      out << "complete -c sigilcraft " << when;
      for (const std::string& name : optionNames(option))
        out << (name.starts_with("--") ? " -l " + name.substr(2) : " -s " + name.substr(1));
      if (!option.value.empty()) {
        const valueCompletion value = completionOf(option.value);
        // -r makes the value required. Word lists add -f so files are not offered beside the
        // words; a folder value asks fish's directory helper; a file value adds nothing, leaving
        // fish's file completion; no completion adds only -f.
        out << " -r";
        if (value.kind == valueKind::words)
          out << " -f -a " << quoted(joined(value.words));
        else if (value.kind == valueKind::folder)
          out << " -f -a '(__fish_complete_directories)'";
        else if (value.kind == valueKind::none)
          out << " -f";
      }
      out << " -d " << quoted(option.description) << "\n";
    }
  }
  return out.str();
}

} // namespace commandReference
