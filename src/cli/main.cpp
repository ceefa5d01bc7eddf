/*
 * Entry point: hands the arguments after the program name to runCommandLine with the standard
 * streams.
 */
#include "cli/commands.h"
#include "engine/coreServices.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Installed before any command runs.
  installCoreServices();
  try {
    return runCommandLine(args, std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "sigilcraft: internal error: " << error.what() << "\n";
    // Exit status 70 for any std::exception escaping a command.
    return 70;
  }
}
