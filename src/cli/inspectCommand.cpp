#include "cli/commands.h"
#include "iconfile/iconFileSummary.h"

#include <cstdio>
#include <ostream>

namespace {

void printUsage(std::ostream& out) {
  out << "Usage: sigilcraft inspect FILE [--json]\n"
         "\n"
         "Lists the images of an icon file (.icns or .ico) in file order, one per line:\n"
         "identifier, pixel size, stored encoding and resolution in dpi.\n"
         "\n"
         "Options:\n"
         "  --json       Print the same as a JSON array\n"
         "  -h, --help   Show this help\n";
}

std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

} // namespace

int inspectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string file;
  bool json = false;
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help") {
      printUsage(out);
      return 0;
    }
    if (arg == "--json") {
      json = true;
    } else if (!arg.empty() && arg[0] == '-') {
      err << "sigilcraft inspect: unknown option '" << arg << "'\n";
      printUsage(err);
      return 2;
    } else if (file.empty()) {
      file = arg;
    } else {
      err << "sigilcraft inspect: unexpected argument '" << arg << "'\n";
      printUsage(err);
      return 2;
    }
  }
  if (file.empty()) {
    err << "sigilcraft inspect: no file given\n";
    printUsage(err);
    return 2;
  }

  iconReader::Alert alert;
  const auto reader = openIconFileByContent(file, alert);
  if (!reader) {
    err << alert.message << "\n" << alert.informativeText << "\n";
    return 1;
  }
  const std::vector<IconElementSummary> rows = summariseElements(*reader);
  if (json) {
    out << "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const IconElementSummary& r = rows[i];
      out << (i ? ",\n " : "\n ")
          << "{\"identifier\": " << (r.numericIdentifier ? r.identifier : jsonString(r.identifier))
          << ", \"width\": " << r.width << ", \"height\": " << r.height
          << ", \"encoding\": " << jsonString(r.encoding) << ", \"dpi\": " << r.dpi << "}";
    }
    out << (rows.empty() ? "]\n" : "\n]\n");
    return 0;
  }
  for (const IconElementSummary& r : rows)
    out << padded(r.identifier, 6)
        << padded(std::to_string(r.width) + "x" + std::to_string(r.height), 11)
        << padded(r.encoding, 12) << r.dpi << "\n";
  return 0;
}
