#pragma once

#include "cli/commands.h"

#include <sstream>
#include <string>
#include <vector>

// One run of the command line in this process, with what it printed.
struct Outcome {
  int status;
  std::string out, err;
};

inline Outcome run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = runCommandLine(args, out, err);
  return {status, out.str(), err.str()};
}
