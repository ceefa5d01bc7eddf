#include "base/diagnosticSummary.h"

void diagnosticSummary::write(std::string_view line) {
  // diag::log calls sinks one at a time, so no lock is needed here.
  if (!mexpected.empty() && line.substr(0, mexpected.size()) == mexpected)
    return;
  if (mcount++ == 0) {
    const std::size_t space = line.find(' ');
    mfirst = std::string(space == std::string_view::npos ? line : line.substr(space + 1));
    while (!mfirst.empty() && (mfirst.back() == '.' || mfirst.back() == ' '))
      mfirst.pop_back();
    // The line may quote bytes of the file; none of them may drive the terminal.
    for (char& c : mfirst)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        c = '?';
  }
}

std::string diagnosticSummary::describe() const {
  if (mcount == 1)
    return "1 problem (" + mfirst + ")";
  return std::to_string(mcount) + " problems, the first: " + mfirst;
}
