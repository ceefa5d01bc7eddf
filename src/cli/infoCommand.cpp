#include "cli/Arguments.h"
#include "cli/commands.h"
#include "cli/lookup.h"

#include "base/diag.h"
#include "model/IRDocument.h"
#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "storage/CVBookmark.h"
#include "storage/IRDocumentStorage.h"
#include "storage/documentPackage.h"
#include "storage/imageStorage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

void printUsage(std::ostream& out) {
  out << "Usage: sigilcraft info DOC [--json] [--open-anyway]\n"
         "\n"
         "Lists a document's icons with their targets (applied style, layer count), its images\n"
         "with their files, and its fills.\n"
         "\n"
         "  --json          print the listing as JSON\n"
         "  --open-anyway   read a document made by a newer version\n";
}

// While a document opens, the reader's lines about why it cannot open at all stay out of the
// diagnostics: the command tells the user the same reason itself.
class OpenFailureSink : public diag::Sink {
public:
  OpenFailureSink() : mPrevious(diag::setSink(this)) {}
  ~OpenFailureSink() override { diag::setSink(mPrevious); }
  void write(std::string_view line) override {
    static constexpr std::string_view kPrefix = "IRDocumentStorage.openFile file ";
    if (line.substr(0, kPrefix.size()) == kPrefix)
      return;
    if (mPrevious)
      mPrevious->write(line);
    else
      std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); // the default sink
  }

private:
  diag::Sink* mPrevious;
};

// The control characters of UTF-8 text (C0, DEL and C1), which a terminal would act on: each
// is given to `escape` with its code; the other bytes are copied.
template <typename Escape>
std::string withControlsEscaped(std::string_view text, Escape escape) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
    if (c < 0x20 || c == 0x7F) {
      out += escape(c);
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      out += escape(next);
      ++i;
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string hexEscape(const char* format, unsigned code) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, format, code);
  return escaped;
}

// A name from the document as the terminal may show it: control characters as \xNN.
std::string shown(std::string_view text) {
  return withControlsEscaped(text, [](unsigned c) { return hexEscape("\\x%02X", c); });
}

std::string jsonText(const std::string& text) {
  std::string quoted;
  for (const char c : text) {
    if (c == '"' || c == '\\')
      quoted += '\\';
    quoted += c;
  }
  return "\"" + withControlsEscaped(quoted, [](unsigned c) { return hexEscape("\\u%04X", c); }) +
         "\"";
}

std::string colourText(const std::optional<RGBAColor>& color) {
  if (!color)
    return "none";
  const auto byte = [](double c) { return int(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(color->red), byte(color->green),
                byte(color->blue), byte(color->alpha));
  return text;
}

struct ImageFacts {
  std::string file, source;
  bool present = false, stale = false;
};

ImageFacts factsOf(IRImageContainer& image) {
  ImageFacts facts;
  facts.file = image.bundleFileName();
  facts.present = image.NSImage() != nullptr;
  if (const auto reference = imageStorage::bookmark(image)) {
    facts.source = reference->path();
    facts.stale = reference->isStale();
  }
  return facts;
}

void printText(IRDocument& document, const fs::path& file, std::ostream& out) {
  out << "Document: " << shown(file.string()) << "\n";
  if (const auto info = document.docPkg->packageInfo())
    out << "Created with: " << shown(info->value("creatorApplicationName").toString("?")) << " "
        << shown(info->value("creatorApplicationDisplayVersion").toString("?")) << "\n";
  out << "Icons:\n";
  for (const auto& icon : document.icons()) {
    const std::int64_t type = icon->value("type").toInteger(-1);
    out << "  " << shown(icon->name()) << " (" << iconKindWord(IRKeys::iconType(type)) << ")\n";
    for (const auto& target : icon->allTargets()) {
      const size_t layers = target->layerCount();
      out << "    " << shown(target->name()) << " [" << shown(target->value("ID").toString(""))
          << "]: style "
          << (target->lastSelectedStyleID().empty() ? "none" : shown(target->lastSelectedStyleID()))
          << ", " << layers << (layers == 1 ? " layer\n" : " layers\n");
    }
  }
  out << "Images:\n";
  for (const auto& [id, image] : document.imageStore) {
    const ImageFacts facts = factsOf(*image);
    out << "  " << shown(id) << ": " << shown(image->name()) << ", file "
        << (facts.file.empty() ? "none" : shown(facts.file)) << (facts.present ? "" : " (missing)");
    if (!facts.source.empty())
      out << ", from " << shown(facts.source) << (facts.stale ? " (changed since)" : "");
    out << "\n";
  }
  out << "Fills:\n";
  for (const auto& [id, fill] : document.styleSheet) {
    out << "  " << shown(id) << " \"" << shown(fill->name()) << "\": " << fillKind(fill->type())
        << " " << colourText(fill->primaryColor());
    if (fill->type() != IRKeys::fillType::solid)
      out << " to " << colourText(fill->secondaryColor()) << ", " << fill->direction() << " deg";
    out << "\n";
  }
}

void printJSON(IRDocument& document, const fs::path& file, std::ostream& out) {
  out << "{\n  \"document\": " << jsonText(file.string()) << ",\n  \"icons\": [";
  const char* separator = "\n";
  for (const auto& icon : document.icons()) {
    const std::int64_t type = icon->value("type").toInteger(-1);
    out << separator << "    {\"ID\": " << jsonText(icon->value("ID").toString(""))
        << ", \"name\": " << jsonText(icon->name())
        << ", \"kind\": " << jsonText(iconKindWord(IRKeys::iconType(type))) << ", \"targets\": [";
    const char* inner = "";
    for (const auto& target : icon->allTargets()) {
      out << inner << "{\"ID\": " << jsonText(target->value("ID").toString(""))
          << ", \"name\": " << jsonText(target->name())
          << ", \"style\": " << jsonText(target->lastSelectedStyleID())
          << ", \"layers\": " << target->layerCount() << "}";
      inner = ", ";
    }
    out << "]}";
    separator = ",\n";
  }
  out << "\n  ],\n  \"images\": [";
  separator = "\n";
  for (const auto& [id, image] : document.imageStore) {
    const ImageFacts facts = factsOf(*image);
    out << separator << "    {\"ID\": " << jsonText(id) << ", \"name\": " << jsonText(image->name())
        << ", \"file\": " << jsonText(facts.file)
        << ", \"present\": " << (facts.present ? "true" : "false")
        << ", \"source\": " << jsonText(facts.source)
        << ", \"stale\": " << (facts.stale ? "true" : "false") << "}";
    separator = ",\n";
  }
  out << "\n  ],\n  \"fills\": [";
  separator = "\n";
  for (const auto& [id, fill] : document.styleSheet) {
    out << separator << "    {\"ID\": " << jsonText(id) << ", \"name\": " << jsonText(fill->name())
        << ", \"type\": " << jsonText(fillKind(fill->type()))
        << ", \"primary\": " << jsonText(colourText(fill->primaryColor()))
        << ", \"secondary\": " << jsonText(colourText(fill->secondaryColor()))
        << ", \"direction\": " << fill->direction() << "}";
    separator = ",\n";
  }
  out << "\n  ]\n}\n";
}

} // namespace

bool openDocumentArgument(IRDocument& document, const std::string& path, bool openAnyway,
                          const std::string& command, std::ostream& err) {
  bool told = false;
  document.askOpenAnyway = [&](const std::string& message, const std::string& explanation) {
    told = !openAnyway;
    if (!openAnyway)
      err << "sigilcraft " << command << ": " << message << "\n"
          << explanation << "\n(--open-anyway reads it all the same)\n";
    return openAnyway;
  };
  document.showMessage = [&](const std::string& message) {
    told = true;
    err << "sigilcraft " << command << ": " << message << "\n";
  };
  OpenFailureSink sink;
  const auto opened = IRDocumentStorage::openFile(document, path);
  if (opened)
    return true;
  if (!told)
    err << "sigilcraft " << command << ": " << path << ": " << opened.error().message << "\n";
  return false;
}

int infoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Arguments a(args, {}, {"--json", "--open-anyway", "--help", "-h"});
  if (a.has("--help") || a.has("-h")) {
    printUsage(out);
    return 0;
  }
  if (!a.ok()) {
    err << "sigilcraft info: " << a.error() << "\n";
    return 2;
  }
  if (a.positional().size() != 1) {
    err << "sigilcraft info: "
        << (a.positional().empty() ? "the document is missing" : "too many arguments") << "\n";
    return 2;
  }
  const fs::path file = a.positional().front();
  IRDocument document;
  if (!openDocumentArgument(document, file.string(), a.has("--open-anyway"), "info", err))
    return 1;
  if (a.has("--json"))
    printJSON(document, file, out);
  else
    printText(document, file, out);
  return 0;
}
