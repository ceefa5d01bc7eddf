// The panels' reading of stored options (displayScripts), their storing (saveSettings), the
// name rule and the iOS presets.
#include "base/diag.h"
#include "engine/IRExportPanels.h"
#include "engine/IROutputFiles.h"
#include "model/IRKeys.h"

#include <utility>

namespace {

using Box = IRExportPanels::macOSBox;
using Kind = IRExportPanels::panelKind;

// A null job or a non-array "elements" gives an empty list; otherwise the result is a copy of the
// stored array.
DictionaryArray elementsOf(const DictionaryPtr& job) {
  const Value elements = job ? job->value("elements") : Value();
  return elements.isArray() ? *elements.asArray() : DictionaryArray();
}

// The macOS box an element ID ticks; it32, il32 and is32 go to the modern column for an
// iconset, else to the classic one.
std::optional<Box> macOSBoxOf(const std::string& id, bool iconset) {
  // Each ID appears once, so the order of entries does not matter. An iconset file name and its
  // ICNS code tick the same box. "ix32", "ih32", "icsb" and "icsB" have no iconset name.
  static const std::vector<std::pair<std::vector<const char*>, Box>> table{
      {{"ic10", "icon_512x512@2x.png"}, Box::retina512},
      {{"ic09", "icon_512x512.png"}, Box::modern512},
      {{"ic14", "icon_256x256@2x.png"}, Box::retina256},
      {{"ic08", "icon_256x256.png"}, Box::modern256},
      {{"ic13", "icon_128x128@2x.png"}, Box::retina128},
      {{"ix32"}, Box::classic256},
      {{"ic07", "icon_128x128.png"}, Box::modern128},
      {{"ih32"}, Box::classic48},
      {{"ic12", "icon_32x32@2x.png"}, Box::retina32},
      {{"icp5", "icon_32x32.png"}, Box::modern32},
      {{"ic11", "icon_16x16@2x.png"}, Box::retina16},
      {{"icp4", "icon_16x16.png"}, Box::modern16},
      {{"icsb"}, Box::modern18},
      {{"icsB"}, Box::retina18}};
  // The three codes shared by two columns are resolved before the table, e.g. "it32" with iconset
  // true gives modern128.
  if (id == "it32")
    return iconset ? Box::modern128 : Box::classic128;
  if (id == "il32")
    return iconset ? Box::modern32 : Box::classic32;
  if (id == "is32")
    return iconset ? Box::modern16 : Box::classic16;
  for (const auto& [ids, box] : table)
    for (const char* known : ids)
      if (id == known)
        return box;
  // Unknown IDs give nothing; displayScripts skips them without logging.
  return std::nullopt;
}

// Ticks the boxes whose tags are the elements' IDs, logging IDs without a box.
void tickTags(Kind kind, const std::vector<std::string>& tags, const DictionaryArray& elements,
              std::set<std::string, std::less<>>& ticked) {
  for (const DictionaryPtr& element : elements) {
    // A null element yields "", which matches no tag and is logged with an empty ID.
    const std::string id = element ? element->value("ID").toString("") : "";
    bool found = false;
    for (const std::string& tag : tags)
      found = found || tag == id;
    // An ID stored twice is ticked once.
    if (found)
      ticked.insert(id);
    else
      diag::log(std::string(IRExportPanels::panelClassName(kind)) +
                ".displayScripts cannot find a checkbox for \"" + id + "\".");
  }
}

std::set<int> sizesOf(const std::set<std::string, std::less<>>& tags) {
  std::set<int> sizes;
  for (const std::string& tag : tags)
    sizes.insert(std::stoi(tag));
  return sizes;
}

} // namespace

std::optional<IRExportPanels::panelKind> IRExportPanels::panelFor(std::int64_t targetType) {
  // Raw values other than the five handled types give nothing.
  switch (IRKeys::targetType(targetType)) {
  case IRKeys::targetType::macOS:
    return Kind::macOS;
  case IRKeys::targetType::windows:
    return Kind::windows;
  case IRKeys::targetType::iOS:
    return Kind::iOS;
  case IRKeys::targetType::favicon:
    return Kind::favicon;
  case IRKeys::targetType::safari:
    return Kind::safari;
  default:
    return std::nullopt;
  }
}

const char* IRExportPanels::panelClassName(panelKind kind) {
  static const char* const names[] = {"macExportOptions", "ICOExportOptions", "iOSExportOptions",
                                      "faviconExportOptions", "safariExportOptions"};
  // Indexed by the enum value, so the names follow panelKind from 0 to 4.
  return names[int(kind)];
}

const std::vector<std::string>& IRExportPanels::panelTags(panelKind kind) {
  // The macOS panel has no tags; its boxes come back in macBoxes.
  static const std::vector<std::string> none;
  // Tag i is box index i, in the same order windowsOptions writes.
  static const std::vector<std::string> windows{"128", "48", "32", "16", "256", "64", "24",
                                                "96",  "40", "22", "14", "10",  "8"};
  static const std::vector<std::string> iOS{
      "AppIcon60x60.png",      "AppIcon60x60@2x.png",      "AppIcon60x60@3x.png",
      "AppIcon76x76~ipad.png", "AppIcon76x76@2x~ipad.png", "AppIcon83.5x83.5@2x~ipad.png",
      "Spotlight40x40.png",    "Spotlight40x40@2x.png",    "Spotlight40x40@3x.png",
      "Settings29x29.png",     "Settings29x29@2x.png",     "Settings29x29@3x.png",
      "appStore-LargeIcon.png"};
  // The same order faviconOptions writes.
  static const std::vector<std::string> favicon{"48", "32", "16", "64", "24"};
  static const std::vector<std::string> safari{
      "apple-touch-icon-180x180.png", "apple-touch-icon-120x120.png", "apple-touch-icon-60x60.png",
      "apple-touch-icon-152x152.png", "apple-touch-icon-76x76.png",   "apple-touch-icon.png",
      "apple-touch-icon-167x167.png"};
  switch (kind) {
  case Kind::windows:
    return windows;
  case Kind::iOS:
    return iOS;
  case Kind::favicon:
    return favicon;
  case Kind::safari:
    return safari;
  case Kind::macOS:
    break;
  }
  return none;
}

const std::vector<std::string>& IRExportPanels::faviconPNGTags() {
  static const std::vector<std::string> tags{"favicon-16x16.png", "favicon-32x32.png"};
  return tags;
}

IRExportPanels::shown IRExportPanels::displayScripts(panelKind kind, const DictionaryArray& options,
                                                     bool iconsetBefore) {
  shown result;
  // An empty list is treated like a missing job: no name, and no box ticked.
  const DictionaryPtr first = options.empty() ? nullptr : options.front();
  // The favicon and safari panels have no name field.
  if (first && first->hasKey("fileName") && kind != Kind::favicon && kind != Kind::safari)
    result.name = first->value("fileName").toString("");
  bool iconset = iconsetBefore;
  if (kind == Kind::macOS && first && first->hasKey("format")) {
    // Any format other than "com.apple.icns" counts as an iconset. Without a "format",
    // result.iconset stays empty, so saveSettings writes .icns.
    iconset = first->value("format").toString("") != "com.apple.icns";
    result.iconset = iconset;
  }
  const DictionaryArray elements = elementsOf(first);
  // macOS returns here: it has no tags, and unknown IDs are not logged.
  if (kind == Kind::macOS) {
    for (const DictionaryPtr& element : elements)
      if (element)
        if (const auto box = macOSBoxOf(element->value("ID").toString(""), iconset))
          result.macBoxes.insert(*box);
    return result;
  }
  tickTags(kind, panelTags(kind), elements, result.tags);
  // The second job is read only when it is non-null and holds an "elements" array. Otherwise
  // pngTags stays unset, which saveSettings treats as neither PNG box on.
  if (kind == Kind::favicon && options.size() > 1 && options[1] &&
      options[1]->value("elements").isArray()) {
    result.pngTags.emplace();
    tickTags(kind, faviconPNGTags(), elementsOf(options[1]), *result.pngTags);
  }
  return result;
}

DictionaryArray IRExportPanels::saveSettings(panelKind kind, const shown& controls) {
  // A missing name is stored as "".
  const std::string name = controls.name.value_or("");
  switch (kind) {
  case Kind::macOS:
    // Without an iconset choice the panel stores an .icns job.
    return macOSOptions(name, controls.iconset.value_or(false), controls.macBoxes);
  case Kind::windows:
    return windowsOptions(name, sizesOf(controls.tags));
  case Kind::iOS:
    return iOSOptions(name, controls.tags);
  case Kind::favicon: {
    // The PNG choices are read back only by these two exact names.
    const auto png = controls.pngTags.value_or(std::set<std::string, std::less<>>());
    return faviconOptions(sizesOf(controls.tags), png.count("favicon-16x16.png") > 0,
                          png.count("favicon-32x32.png") > 0);
  }
  case Kind::safari:
    return touchIconOptions(controls.tags);
  }
  // Reached only for a kind outside the enum.
  return {};
}

bool IRExportPanels::canExport(std::string_view name) {
  // Adds ":" and "\" to isValidOutputName's rules, so "a:b" is refused here though that function
  // accepts it.
  return IROutputFiles::isValidOutputName(name) &&
         name.find_first_of(":\\") == std::string_view::npos;
}

std::set<std::string, std::less<>> IRExportPanels::iOSPresetTags(int segment) {
  // Segment 0 is exactly the union of segments 1 and 2, 11 names. No segment ticks
  // "AppIcon60x60.png" or "appStore-LargeIcon.png".
  switch (segment) {
  case 0:
    return {"AppIcon60x60@2x.png",      "AppIcon60x60@3x.png",          "AppIcon76x76~ipad.png",
            "AppIcon76x76@2x~ipad.png", "AppIcon83.5x83.5@2x~ipad.png", "Spotlight40x40.png",
            "Spotlight40x40@2x.png",    "Spotlight40x40@3x.png",        "Settings29x29.png",
            "Settings29x29@2x.png",     "Settings29x29@3x.png"};
  case 1:
    return {"AppIcon60x60@2x.png",   "AppIcon60x60@3x.png",  "Spotlight40x40@2x.png",
            "Spotlight40x40@3x.png", "Settings29x29@2x.png", "Settings29x29@3x.png"};
  case 2:
    return {"AppIcon76x76~ipad.png", "AppIcon76x76@2x~ipad.png", "AppIcon83.5x83.5@2x~ipad.png",
            "Spotlight40x40.png",    "Spotlight40x40@2x.png",    "Settings29x29.png",
            "Settings29x29@2x.png"};
  // Any other segment ticks nothing.
  default:
    return {};
  }
}
