#pragma once

#include <memory>
#include <string>

class iconReader;
class ParsedCommand;

// Opens the .icns or .ico file named on the command line. Nil when it cannot be read at all,
// after one line on the command's error stream: the path and the reason.
std::shared_ptr<iconReader> openIconFileArgument(const ParsedCommand& line,
                                                 const std::string& file);

// Says what the reader remarked about the file (skipped metadata, unknown chunks), one line
// each on the command's error stream: "note: ..." and "warning: ...".
void printRemarks(const ParsedCommand& line, const std::string& file, const iconReader& reader);

class diagnosticSummary;
// After reading: false, with one line saying so, when the file gave no image at all.
bool hasImages(const ParsedCommand& line, const std::string& file, const iconReader& reader,
               const diagnosticSummary& problems);
// After listing what the file gave: 1 and one line saying the file is damaged when reading it
// met problems, else 0.
int damageStatus(const ParsedCommand& line, const std::string& file,
                 const diagnosticSummary& problems);
