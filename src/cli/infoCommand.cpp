/*
 * Implements the info command and the document opening that other commands share.
 * openDocumentArgument checks the path, then opens the package with a diagnostic sink that drops
 * two kinds of reader lines, and with a callback that uses --open-anyway to decide whether to read
 * on when the storage asks. info then lists the icons with their targets, the images with their
 * file facts, and the fills, either as text or as JSON. In both forms the terminal control
 * characters in document text are escaped.
 */
#include "cli/CommandSpec.h"
#include "cli/commands.h"
#include "cli/lookup.h"
#include "cli/output.h"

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

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// While a document opens, the reader's lines about why it cannot open at all, or about an
// image file it cannot read, stay out of the diagnostics: the commands tell the user the same
// themselves (the reason it cannot open; a warning naming the layer whose image is missing,
// "present": false in info).
class OpenFailureSink : public diag::Sink {
public:
  // Installs itself as the diag sink when built and puts the previous sink back when destroyed, so
  // sinks must be destroyed in the reverse of the order they were made. Lines it does not drop
  // pass on to the previous sink.
  OpenFailureSink() : mPrevious(diag::setSink(this)) {}
  ~OpenFailureSink() override { diag::setSink(mPrevious); }
  void write(std::string_view line) override {
    static constexpr std::string_view kPrefix = "IRDocumentStorage.openFile file ";
    static constexpr std::string_view kImage =
        "IRDocumentStorage.openFile unable to read the image";
    // Lines are matched by prefix only: any line starting with either text is dropped, whatever
    // follows.
    if (line.substr(0, kPrefix.size()) == kPrefix || line.substr(0, kImage.size()) == kImage)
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
    // C0 controls and DEL are single bytes. The C1 controls U+0080 to U+009F are the pairs C2 80
    // to C2 9F in UTF-8, so each pair is replaced by one escape of its second byte, which equals
    // the code point: C2 9B becomes \x9B in shown().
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

// JSON text as the library writes it (C0 controls already escaped) with DEL and the C1
// controls, which it leaves as they are, escaped too.
std::string withAllControlsEscaped(const std::string& json) {
  std::string out;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto c = static_cast<unsigned char>(json[i]);
    const auto next = i + 1 < json.size() ? static_cast<unsigned char>(json[i + 1]) : 0u;
    if (c == 0x7F) {
      out += hexEscape("\\u%04X", c);
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      out += hexEscape("\\u%04X", next);
      ++i;
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string colourText(const std::optional<RGBAColor>& color) {
  if (!color)
    return "none";
  // Channels are clamped to 0..1 and rounded: 0.5 gives lround(127.5) = 128, written 80, so an
  // opaque mid-grey reads #808080FF.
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
  // Present means the container holds an image. Without a bookmark, source stays empty and stale
  // stays false.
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
    // A missing type reads as -1 and is passed to iconKindWord unchanged.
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
    // Solid fills show only their primary colour; other fills add the secondary colour and the
    // direction in degrees.
    if (fill->type() != IRKeys::fillType::solid)
      out << " to " << colourText(fill->secondaryColor()) << ", " << fill->direction() << " deg";
    out << "\n";
  }
}

void printJSON(IRDocument& document, const fs::path& file, std::ostream& out) {
  using json = nlohmann::ordered_json;
  json icons = json::array();
  for (const auto& icon : document.icons()) {
    const std::int64_t type = icon->value("type").toInteger(-1);
    json targets = json::array();
    for (const auto& target : icon->allTargets())
      targets.push_back({{"ID", target->value("ID").toString("")},
                         {"name", target->name()},
                         {"style", target->lastSelectedStyleID()},
                         {"layers", target->layerCount()}});
    icons.push_back({{"ID", icon->value("ID").toString("")},
                     {"name", icon->name()},
                     {"kind", iconKindWord(IRKeys::iconType(type))},
                     {"targets", std::move(targets)}});
  }
  json images = json::array();
  for (const auto& [id, image] : document.imageStore) {
    const ImageFacts facts = factsOf(*image);
    images.push_back({{"ID", id},
                      {"name", image->name()},
                      {"file", facts.file},
                      {"present", facts.present},
                      {"source", facts.source},
                      {"stale", facts.stale}});
  }
  json fills = json::array();
  for (const auto& [id, fill] : document.styleSheet)
    fills.push_back({{"ID", id},
                     {"name", fill->name()},
                     {"type", fillKind(fill->type())},
                     {"primary", colourText(fill->primaryColor())},
                     {"secondary", colourText(fill->secondaryColor())},
                     {"direction", fill->direction()}});
  const json listing{{"document", file.string()},
                     {"icons", std::move(icons)},
                     {"images", std::move(images)},
                     {"fills", std::move(fills)}};
  // Indented by two spaces, with non-ASCII kept as UTF-8 and invalid UTF-8 replaced by U+FFFD
  // instead of throwing.
  out << withAllControlsEscaped(listing.dump(2, ' ', false, json::error_handler_t::replace))
      << "\n";
}

} // namespace

bool openDocumentArgument(IRDocument& document, const std::string& path, bool openAnyway,
                          const std::string& command, std::ostream& err) {
  bool told = false;
  // When the storage calls this without --open-anyway, it prints the message, the explanation and
  // the hint, marks the failure as told, and answers false. With --open-anyway it prints nothing
  // and answers true.
  const auto openNewerAnyway = [&](const std::string& message, const std::string& explanation) {
    told = !openAnyway;
    if (!openAnyway)
      err << "sigilcraft " << command << ": " << message << "\n"
          << explanation << "\n(--open-anyway reads it all the same)\n";
    return openAnyway;
  };
  // A path that is not there is no damaged package: the system's reason says what is wrong.
  if (const auto reason = unreadableReason(path, true)) {
    err << "sigilcraft " << command << ": " << path << ": " << *reason << "\n";
    return false;
  }
  // The sink is installed just for the open and removed when this function returns.
  OpenFailureSink sink;
  const auto opened = IRDocumentStorage::openFile(document, path, openNewerAnyway);
  if (opened)
    return true;
  // A refusal already printed by the callback is not printed a second time as the open's error.
  if (!told)
    err << "sigilcraft " << command << ": " << path << ": " << opened.error().message << "\n";
  return false;
}

const CommandSpec kInfoCommand{
    "info",
    "Describe a document: icons, targets, styles, images and fills",
    "Lists a document's icons with their targets (applied style, layer count), its images with "
    "their files, and its fills.",
    {{"DOC", "the document", true, "the document is missing"}},
    {{"--json", "", "print the listing as JSON"}, openAnywayOption()}};

int infoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedCommand line(kInfoCommand, args, out, err);
  if (const auto status = line.done())
    return *status;
  const fs::path file = *line.argument(0);
  IRDocument document;
  if (!openDocumentArgument(document, file.string(), line.has("--open-anyway"), "info", err))
    return 1;
  if (line.has("--json"))
    printJSON(document, file, out);
  else
    printText(document, file, out);
  return 0;
}
