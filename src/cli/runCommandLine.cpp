#include "cli/commands.h"

#include <ostream>

#ifndef SIGILCRAFT_VERSION
#define SIGILCRAFT_VERSION "0.0.0"
#endif

namespace {

void printUsage(std::ostream& out) {
  out << "Usage: sigilcraft <command> [options]\n"
         "\n"
         "Design icons and build icon files from the designs.\n"
         "\n"
         "Commands:\n"
         "  templates   List the built-in icons, their targets and styles, and the default fills\n"
         "  render      Render one target of the built-in templates into a PNG\n"
         "  gallery     Render every built-in style and the artwork into a folder of PNGs\n"
         "  build       Build the icon files of a document's targets (-o DIR)\n"
         "  export      Save one target as a PNG or TIFF at any size\n"
         "  apply       Make one target the icon of files, folders and disks\n"
         "  new         Make a new document from the templates and save it\n"
         "  info        Describe a document: icons, targets, styles, images and fills\n"
         "  inspect     List the images of an .icns or .ico file (--json for JSON)\n"
         "  extract     Write every image of an .icns or .ico file as PNG (-o DIR)\n"
         "\n"
         "Options:\n"
         "  -h, --help      Show this help\n"
         "  -V, --version   Show the version\n"
         "\n"
         "Run 'sigilcraft <command> --help' for the options of a command.\n";
}

} // namespace

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    printUsage(err);
    return 2;
  }
  const std::string& command = args.front();
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "-h" || command == "--help" || command == "help") {
    printUsage(out);
    return 0;
  }
  if (command == "-V" || command == "--version") {
    out << "sigilcraft " << SIGILCRAFT_VERSION << "\n";
    return 0;
  }
  if (command == "templates")
    return templatesCommand(rest, out, err);
  if (command == "render")
    return renderCommand(rest, out, err);
  if (command == "gallery")
    return galleryCommand(rest, out, err);
  if (command == "build")
    return buildCommand(rest, out, err);
  if (command == "export")
    return exportCommand(rest, out, err);
  if (command == "apply")
    return applyCommand(rest, out, err);
  if (command == "inspect")
    return inspectCommand(rest, out, err);
  if (command == "extract")
    return extractCommand(rest, out, err);
  if (command == "new")
    return newCommand(rest, out, err);
  if (command == "info")
    return infoCommand(rest, out, err);
  err << "sigilcraft: unknown command '" << command << "'\n";
  printUsage(err);
  return 2;
}
