/*
 * Lists the images of an .icns or .ico file for the inspect command, as padded columns or, with
 * --json, as a JSON array. ParsedCommand checks the arguments against kInspectCommand. The file is
 * then opened, checked for images and summarised into rows. A diagnosticSummary is created before
 * the file is opened and is passed to hasImages and damageStatus, which decide the exit status
 * after the rows are printed.
 */
#include "base/diagnosticSummary.h"
#include "cli/commands.h"
#include "cli/iconFileArgument.h"
#include "iconfile/iconFileSummary.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace {

// Pads with spaces up to width, so "ic07" at width 6 gives "ic07  ". Text already at or over the
// width still gets one space, so "ic07xx" gives "ic07xx " and the columns never run together.
std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

} // namespace

const CommandSpec kInspectCommand{
    "inspect",
    "List the images of an .icns or .ico file (--json for JSON)",
    "Lists the images of an icon file (.icns or .ico) in file order, one per line: identifier, "
    "pixel size, stored encoding and resolution in dpi; the images of a dark-appearance set "
    "are marked \"dark\". Skipped metadata and chunks of unknown types are noted on stderr. A "
    "damaged file lists the images that could be read, then says it is damaged (exit status "
    "1).",
    {{"FILE", "the .icns or .ico file", true, "no file given"}},
    {{"--json", "", "print the same as a JSON array"}}};

int inspectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedCommand line(kInspectCommand, args, out, err);
  // done() holds a status when the command line ends the command early; that status is returned as
  // is.
  if (const auto status = line.done())
    return *status;
  // Dereferenced without a check: FILE is declared required in kInspectCommand, with "no file
  // given" as its message.
  const std::string file = *line.argument(0);

  const diagnosticSummary problems(iconReader::kUnknownChunkLog);
  const auto reader = openIconFileArgument(line, file);
  // Exit status 1 when the file cannot be opened or hasImages reports against it; nothing is
  // listed then.
  if (!reader || !hasImages(line, file, *reader, problems))
    return 1;
  printRemarks(line, file, *reader);
  const std::vector<IconElementSummary> rows = summariseElements(*reader);
  if (line.has("--json")) {
    auto array = nlohmann::ordered_json::array();
    for (const IconElementSummary& r : rows) {
      nlohmann::ordered_json row;
      // Numeric identifiers go out as JSON numbers ("7" becomes 7); all others stay strings.
      if (r.numericIdentifier)
        row["identifier"] = std::stol(r.identifier);
      else
        row["identifier"] = r.identifier;
      row["width"] = r.width;
      row["height"] = r.height;
      row["encoding"] = r.encoding;
      row["dpi"] = r.dpi;
      row["dark"] = r.dark;
      array.push_back(std::move(row));
    }
    // Indent 2, non-ASCII kept as is; with error_handler_t::replace, invalid UTF-8 in a text
    // becomes U+FFFD instead of making dump throw.
    out << array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return damageStatus(line, file, problems);
  }
  // Columns of 6, 11 and 12 characters, so 128 by 128 becomes "128x128    ".
  for (const IconElementSummary& r : rows)
    out << padded(r.identifier, 6)
        << padded(std::to_string(r.width) + "x" + std::to_string(r.height), 11)
        << padded(r.encoding, 12) << r.dpi << (r.dark ? "  dark" : "") << "\n";
  return damageStatus(line, file, problems);
}
