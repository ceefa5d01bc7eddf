// sigilcraft-reference OUTDIR: writes the manual page and the shell completions made from the
// command table into OUTDIR (man/man1/sigilcraft.1, bash-completion/completions/sigilcraft,
// zsh/vendor-completions/_sigilcraft, fish/vendor_completions.d/sigilcraft.fish).
#include "cli/commandReference.h"
#include "engine/coreServices.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#ifndef SIGILCRAFT_VERSION
// Used when the build defines no version; this string goes into the manual page.
#define SIGILCRAFT_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: sigilcraft-reference OUTDIR\n";
    return 2;
  }
  // Core services are installed before any reference text is generated from the command table.
  installCoreServices();
  const std::filesystem::path root = argv[1];
  // The paths are relative to OUTDIR. Files are written in this order, and the first failure stops
  // the run with status 1, leaving the files already written in place.
  const std::pair<const char*, std::string> files[] = {
      {"man/man1/sigilcraft.1", commandReference::manPage(SIGILCRAFT_VERSION)},
      {"bash-completion/completions/sigilcraft", commandReference::bashCompletion()},
      {"zsh/vendor-completions/_sigilcraft", commandReference::zshCompletion()},
      {"fish/vendor_completions.d/sigilcraft.fish", commandReference::fishCompletion()},
  };
  for (const auto& [name, text] : files) {
    const std::filesystem::path file = root / name;
    std::error_code ec;
    // A failure to make the folder is not reported here. The stream then fails to open, and the
    // check after close reports the file.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::cerr << "sigilcraft-reference: cannot write '" << file.string() << "'\n";
      return 1;
    }
  }
  return 0;
}
