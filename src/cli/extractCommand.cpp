#include "cli/commands.h"
#include "iconfile/iconFileSummary.h"

#include "base/atomicWrite.h"
#include "codec/ImageCodec.h"

#include <filesystem>
#include <map>
#include <ostream>

namespace {

void printUsage(std::ostream& out) {
  out << "Usage: sigilcraft extract FILE -o DIR\n"
         "\n"
         "Decodes every image of an icon file (.icns or .ico) and writes it to DIR as a PNG\n"
         "named <identifier>-<width>x<height>.png (with -2, -3 ... when two images share\n"
         "identifier and size). DIR is created when missing.\n"
         "\n"
         "Options:\n"
         "  -o, --output DIR   Where to write the PNG files\n"
         "  -h, --help         Show this help\n";
}

// Keeps a file name inside the output folder whatever the identifier holds.
std::string safeName(const std::string& identifier) {
  std::string out;
  for (const char c : identifier) {
    const auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u >= 0x7F || c == '/' || c == '\\' || c == ':') ? '_' : c;
  }
  if (out.empty() || out == "." || out == "..")
    out = "_" + out;
  return out;
}

} // namespace

int extractCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string file, folder;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      printUsage(out);
      return 0;
    }
    if (arg == "-o" || arg == "--output") {
      if (i + 1 >= args.size()) {
        err << "sigilcraft extract: " << arg << " needs a folder\n";
        return 2;
      }
      folder = args[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      err << "sigilcraft extract: unknown option '" << arg << "'\n";
      printUsage(err);
      return 2;
    } else if (file.empty()) {
      file = arg;
    } else {
      err << "sigilcraft extract: unexpected argument '" << arg << "'\n";
      printUsage(err);
      return 2;
    }
  }
  if (file.empty() || folder.empty()) {
    err << "sigilcraft extract: " << (file.empty() ? "no file given" : "no output folder given")
        << "\n";
    printUsage(err);
    return 2;
  }

  iconReader::Alert alert;
  const auto reader = openIconFileByContent(file, alert);
  if (!reader) {
    err << alert.message << "\n" << alert.informativeText << "\n";
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    err << "sigilcraft extract: cannot create '" << folder << "': " << ec.message() << "\n";
    return 1;
  }

  int status = 0;
  std::map<std::string, int> used;
  for (const IconElementPtr& element : reader->elements) {
    const IconPicturePtr picture = reader->decodedPicture(*element);
    const std::string id = element->identifierText();
    if (reader->decodeBudget.exceeded()) {
      err << "sigilcraft extract: stopped before \"" << safeName(id)
          << "\": " << iconReader::budgetMessage() << "\n";
      return 1;
    }
    if (!picture) {
      err << "sigilcraft extract: the image \"" << safeName(id)
          << "\" cannot be decoded; skipped\n";
      status = 1;
      continue;
    }
    const std::string stem = safeName(id) + "-" + std::to_string(picture->width()) + "x" +
                             std::to_string(picture->height());
    const int n = ++used[stem];
    const std::filesystem::path path =
        std::filesystem::path(folder) / (stem + (n > 1 ? "-" + std::to_string(n) : "") + ".png");
    gfx::PNGEncodeOptions options;
    options.dpi = picture->dpi;
    const auto png = gfx::encodePNG(picture->bitmap, options);
    // Written pixels are not kept: only the budget remembers them.
    element->hostPicture.reset();
    if (!png) {
      err << "sigilcraft extract: cannot encode '" << path.string() << "' as PNG\n";
      status = 1;
      continue;
    }
    // A new file renamed over the name: a link there is replaced, never followed.
    if (const auto written = writeFileAtomically(path, *png); !written) {
      err << "sigilcraft extract: cannot write '" << path.string()
          << "': " << written.error().message << "\n";
      status = 1;
      continue;
    }
    out << path.string() << "\n";
  }
  return status;
}
