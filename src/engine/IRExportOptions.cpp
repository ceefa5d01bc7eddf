/*
 * Describes what a target exports: a list of jobs, each a dictionary with a file name, a format,
 * an optional file type and an array of elements (ID, width, height, dpi). Targets without stored
 * jobs get per-type defaults built here from fixed tables, and named phone and touch icons take
 * their sizes from kNamedSizes. elementProblems checks a job's elements against the limits of its
 * format, returning one message slot per element.
 */
#include "engine/IRExportOptions.h"

#include "iconfile/iconFileTypes.h"
#include "iconfile/iconWriter.h"
#include "model/IRTargetDescription.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <tuple>

namespace {

// One named output file: up to two alternative names (unused slots are empty) sharing the same
// square pixel side and resolution.
struct NamedSize {
  std::string_view name;
  std::array<std::string_view, 2> aliases;
  int pixels;
  int dpi;
};

constexpr std::array<NamedSize, 13> kNamedSizes{{
    {"appStore-LargeIcon.png", {}, 1024, 144},
    {"AppIcon60x60.png", {"apple-touch-icon-60x60.png", {}}, 60, 72},
    {"AppIcon60x60@2x.png", {"apple-touch-icon-120x120.png", {}}, 120, 144},
    {"AppIcon60x60@3x.png", {"apple-touch-icon-180x180.png", "apple-touch-icon.png"}, 180, 216},
    {"AppIcon76x76~ipad.png", {"apple-touch-icon-76x76.png", {}}, 76, 72},
    {"AppIcon76x76@2x~ipad.png", {"apple-touch-icon-152x152.png", {}}, 152, 144},
    {"AppIcon83.5x83.5@2x~ipad.png", {"apple-touch-icon-167x167.png", {}}, 167, 144},
    {"Spotlight40x40.png", {}, 40, 72},
    {"Spotlight40x40@2x.png", {}, 80, 144},
    {"Spotlight40x40@3x.png", {}, 120, 216},
    {"Settings29x29.png", {}, 29, 72},
    {"Settings29x29@2x.png", {}, 58, 144},
    {"Settings29x29@3x.png", {}, 87, 216},
}};

// Byte-wise comparison that folds ASCII letter case; the cast to unsigned char keeps std::tolower
// defined for bytes above 127.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Each name becomes an element through makeiOSElement, which gives null for a name missing from
// kNamedSizes; every name passed below is in the table.
DictionaryArray iOSElements(std::initializer_list<const char*> names) {
  DictionaryArray elements;
  for (const char* name : names)
    elements.push_back(IRExportOptions::makeiOSElement(name));
  return elements;
}

// Square elements whose ID is the side as decimal text; for example, 48 gives ID "48" at 48 x 48
// pixels.
DictionaryArray squareElements(std::initializer_list<int> sizes, int dpi) {
  DictionaryArray elements;
  for (const int size : sizes)
    elements.push_back(IRExportOptions::makeElement(std::to_string(size), size, size, dpi));
  return elements;
}

} // namespace

DictionaryPtr IRExportOptions::makeElement(const std::string& id, std::int64_t width,
                                           std::int64_t height, std::int64_t dpi) {
  return Dictionary::make({{"ID", id}, {"width", width}, {"height", height}, {"dpi", dpi}});
}

DictionaryPtr IRExportOptions::makeiOSElement(const std::string& name) {
  const auto size = iOSIconSize(name);
  if (!size)
    return nullptr;
  return makeElement(name, size->width, size->height, size->dpi);
}

// Scans the entries in order; width and height are both set to the entry's pixel side.
std::optional<IRExportOptions::iconSize> IRExportOptions::iOSIconSize(std::string_view name) {
  for (const NamedSize& entry : kNamedSizes) {
    const bool matches =
        equalsIgnoringCase(entry.name, name) ||
        std::any_of(entry.aliases.begin(), entry.aliases.end(), [name](std::string_view alias) {
          return !alias.empty() && equalsIgnoringCase(alias, name);
        });
    if (matches)
      return iconSize{entry.pixels, entry.pixels, entry.dpi};
  }
  return std::nullopt;
}

DictionaryPtr IRExportOptions::makeJob(const std::string& fileName, std::string_view format,
                                       std::string_view fileType, DictionaryArray elements) {
  auto job = Dictionary::make({{"fileName", fileName}, {"format", format}});
  // An empty file type leaves the key out, as the PNG jobs below do.
  if (!fileType.empty())
    job->set("fileType", fileType);
  job->set("elements", std::move(elements));
  return job;
}

DictionaryArray IRExportOptions::defaultOptions(std::int64_t targetType) {
  using T = IRKeys::targetType;
  // A number that matches no case falls through to the empty list after the switch; exportOptions
  // passes -1 when the target has no type.
  switch (T(targetType)) {
  case T::macOS: {
    DictionaryArray elements;
    // ICNS element types with their side and dpi, largest first; the type code becomes each
    // element's ID, which sizeProblem later checks against that type's known size.
    for (const auto& [id, pixels, dpi] :
         std::initializer_list<std::tuple<const char*, int, int>>{{"ic10", 1024, 144},
                                                                  {"ic09", 512, 72},
                                                                  {"ic14", 512, 144},
                                                                  {"ic08", 256, 72},
                                                                  {"ic13", 256, 144},
                                                                  {"it32", 128, 72},
                                                                  {"ic12", 64, 144},
                                                                  {"il32", 32, 72},
                                                                  {"ic11", 32, 144},
                                                                  {"is32", 16, 72}})
      elements.push_back(makeElement(id, pixels, pixels, dpi));
    return {makeJob("macOS App icon", kICNS, kICNS, std::move(elements))};
  }
  case T::windows:
    return {makeJob("Windows App icon", kICO, kICO, squareElements({256, 48, 32, 16}, 96))};
  case T::iOS:
    // Twelve named PNGs; "AppIcon60x60.png" has a table entry but is not among these defaults.
    return {
        makeJob("iOS App Icon", kPNG, {},
                iOSElements({"appStore-LargeIcon.png", "AppIcon60x60@2x.png", "AppIcon60x60@3x.png",
                             "AppIcon76x76~ipad.png", "AppIcon76x76@2x~ipad.png",
                             "AppIcon83.5x83.5@2x~ipad.png", "Spotlight40x40.png",
                             "Spotlight40x40@2x.png", "Spotlight40x40@3x.png", "Settings29x29.png",
                             "Settings29x29@2x.png", "Settings29x29@3x.png"}))};
  case T::favicon:
    return {makeJob("favicon", kICO, kICO, squareElements({48, 32, 16}, 96))};
  case T::safari:
    return {makeJob("apple-touch-icons", kPNG, {},
                    iOSElements({"apple-touch-icon-76x76.png", "apple-touch-icon-120x120.png",
                                 "apple-touch-icon-152x152.png", "apple-touch-icon.png"}))};
  }
  return {};
}

DictionaryArray IRExportOptions::exportOptions(const IRTargetDescription& target) {
  // When the key is stored, the target's own list is returned and the defaults are not consulted;
  // otherwise the defaults are rebuilt on every call.
  if (target.dictionaryValue()->hasKey("exportOptions"))
    return target.exportOptions();
  return defaultOptions(target.value("type").toInteger(-1));
}

void IRExportOptions::setExportOptions(IRTargetDescription& target,
                                       const DictionaryArray& options) {
  target.setExportOptions(options);
}

std::string IRExportOptions::preferredExtension(std::string_view typeIdentifier) {
  if (typeIdentifier.empty())
    return {};
  // The first record whose identifier matches gives its first extension; a matching record without
  // extensions gives empty text.
  for (const FileTypeRecord& record : iconFileTypes::all())
    if (record.UTI == typeIdentifier) {
      const auto extensions = record.extensionList();
      return extensions.empty() ? std::string() : extensions.front();
    }
  return {};
}

namespace {

// Fills the <ID>, <width> and <height> tokens of a localized message.
std::string elementText(const LocalText& text, const std::string& id, std::int64_t width,
                        std::int64_t height) {
  std::string line = replaceToken(localized(text), "<ID>", id);
  line = replaceToken(std::move(line), "<width>", std::to_string(width));
  return replaceToken(std::move(line), "<height>", std::to_string(height));
}

// Why one element cannot go into a file of the format; empty when it can.
std::string sizeProblem(std::string_view format, const std::string& id, std::int64_t width,
                        std::int64_t height) {
  if (format == IRExportOptions::kICNS) {
    // For .icns the ID is the element type: it must have a known size and be writable, and the
    // element must match that size exactly. <side> is filled afterwards from the type's width.
    const auto side = IconIO::knownICNSTypeSize(id);
    if (!side || !iconWriter::canWriteICNSType(id))
      return elementText(IRExportOptions::kNotICNSType, id, width, height);
    if (width != side->width || height != side->height)
      return replaceToken(elementText(IRExportOptions::kNotICNSTypeSize, id, width, height),
                          "<side>", std::to_string(side->width));
  } else if (format == IRExportOptions::kICO) {
    // ICO entries only need each side within 1 to 256; PNG and other formats are not checked, so
    // their elements give an empty text.
    if (width < 1 || width > 256 || height < 1 || height > 256)
      return elementText(IRExportOptions::kNotICOEntrySize, id, width, height);
  }
  return {};
}

} // namespace

std::vector<std::string> IRExportOptions::elementProblems(const Dictionary& job) {
  const std::string format = job.value("format").toString("");
  const Value elements = job.value("elements");
  std::vector<std::string> problems;
  // A job without an elements array yields no entries at all.
  if (!elements.isArray())
    return problems;
  std::set<std::string> seen;
  for (const DictionaryPtr& element : *elements.asArray()) {
    // A slot is added before any check so the result stays index-aligned with the elements; a null
    // element keeps its empty slot.
    problems.emplace_back();
    if (!element)
      continue;
    const std::string id = element->value("ID").toString("");
    // Only the first use of an ID is size-checked; later ones get the duplicate message instead. A
    // missing ID reads as empty text, so two elements without IDs count as duplicates.
    if (!seen.insert(id).second) {
      problems.back() = replaceToken(replaceToken(localized(kDuplicateElementID), "<ID>", id),
                                     "<fileName>", job.value("fileName").toString(""));
      continue;
    }
    problems.back() = sizeProblem(format, id, element->value("width").toInteger(0),
                                  element->value("height").toInteger(0));
  }
  return problems;
}
