/*
 * Holds the steps shared by commands that read an icon file: opening it by its content, passing on
 * the reader's remarks, and turning an empty or damaged read into one error line and status 1.
 */
#include "cli/iconFileArgument.h"

#include "base/diagnosticSummary.h"
#include "cli/CommandSpec.h"
#include "cli/output.h"
#include "iconfile/iconFileSummary.h"

std::shared_ptr<iconReader> openIconFileArgument(const ParsedCommand& line,
                                                 const std::string& file) {
  // An unreadable path is reported with the system's reason before any attempt to parse it.
  if (const auto reason = unreadableReason(file)) {
    line.fail(file + ": " + *reason, 1);
    return nullptr;
  }
  iconReader::Alert alert;
  auto reader = openIconFileByContent(file, alert);
  if (!reader) {
    std::string reason = alert.informativeText;
    // The alert's text may span several lines; newlines become spaces so that the failure stays on
    // one line.
    for (char& c : reason)
      if (c == '\n')
        c = ' ';
    line.fail(file + ": " + reason, 1);
  }
  return reader;
}

void printRemarks(const ParsedCommand& line, const std::string& file, const iconReader& reader) {
  for (const iconReader::Remark& remark : reader.remarks) {
    if (remark.kind == iconReader::Remark::Kind::warning)
      line.warn(file + ": " + remark.text);
    else
      line.note(file + ": " + remark.text);
  }
}

bool hasImages(const ParsedCommand& line, const std::string& file, const iconReader& reader,
               const diagnosticSummary& problems) {
  if (!reader.elements.empty())
    return true;
  // The damage summary is added only when reading met problems.
  line.fail("'" + file + "' holds no image that can be read" +
                (problems.count() ? ": it is damaged, " + problems.describe() : std::string()),
            1);
  return false;
}

int damageStatus(const ParsedCommand& line, const std::string& file,
                 const diagnosticSummary& problems) {
  if (problems.count() == 0)
    return 0;
  return line.fail("'" + file + "' is damaged: " + problems.describe() +
                       "; only what is listed above could be read",
                   1);
}
