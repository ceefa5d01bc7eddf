#pragma once

#include <memory>
#include <string>

class iconReader;
class ParsedCommand;

// Opens the .icns or .ico file named on the command line. Nil when it cannot be read at all,
// after one line on the command's error stream: the path and the reason.
std::shared_ptr<iconReader> openIconFileArgument(const ParsedCommand& line,
                                                 const std::string& file);
