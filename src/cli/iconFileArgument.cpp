#include "cli/iconFileArgument.h"

#include "cli/CommandSpec.h"
#include "cli/output.h"
#include "iconfile/iconFileSummary.h"

std::shared_ptr<iconReader> openIconFileArgument(const ParsedCommand& line,
                                                 const std::string& file) {
  if (const auto reason = unreadableReason(file)) {
    line.fail(file + ": " + *reason, 1);
    return nullptr;
  }
  iconReader::Alert alert;
  auto reader = openIconFileByContent(file, alert);
  if (!reader) {
    std::string reason = alert.informativeText;
    for (char& c : reason)
      if (c == '\n')
        c = ' ';
    line.fail(file + ": " + reason, 1);
  }
  return reader;
}
