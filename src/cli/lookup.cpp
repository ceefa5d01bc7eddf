/*
 * Resolves names typed on the command line to icons, targets, layers and styles of a document.
 * Each finder gives firstNamed a list and a function that returns every key an item answers to. On
 * no match it returns a NotFound error listing what could have been named. selectIconTargetStyle
 * chains the finders and selects each result in the document as it goes, so later lookups run
 * inside the icon and target just chosen.
 */
#include "cli/lookup.h"

#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRTargetStyle.h"

#include <algorithm>
#include <cctype>

namespace {

// The origin tag of every NotFound error made here.
constexpr const char* kWhere = "sigilcraft.lookup";

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items)
    out += (out.empty() ? "" : ", ") + item;
  return out;
}

// The first of `items` whose key, by `keyOf`, is the text exactly; else in any letter case.
template <class Items, class KeyOf>
auto firstNamed(const Items& items, const std::string& text, KeyOf keyOf) ->
    typename Items::value_type {
  // The exact pass runs over all items before any case-insensitive match is tried. With keys "app"
  // then "App", the text "App" picks the second item even though the first matches ignoring case.
  for (const auto& item : items)
    for (const std::string& key : keyOf(*item))
      if (key == text)
        return item;
  for (const auto& item : items)
    for (const std::string& key : keyOf(*item))
      if (sameWord(key, text))
        return item;
  // nullptr is converted to Items::value_type, so the items must be pointer-like (here
  // shared_ptrs).
  return nullptr;
}

} // namespace

std::vector<std::string> iconKeys(const IRIconDescription& icon) {
  std::vector<std::string> keys{icon.name(), icon.value("ID").toString("")};
  const Value type = icon.value("type");
  // An icon with no numeric type answers only to its name and ID.
  if (!type.isNumber())
    return keys;
  keys.push_back(iconKindWord(IRKeys::iconType(type.toInteger(-1))));
  // Adds the ID of every base icon whose type value equals this icon's.
  for (const auto& base : IRKeys::baseIcons())
    if (base->value("type") == type)
      keys.push_back(base->ID());
  return keys;
}

bool sameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The unsigned char casts keep bytes above 127 from reaching tolower as negative
           // values.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

const char* fillKind(IRKeys::fillType type) {
  switch (type) {
  case IRKeys::fillType::solid:
    return "solid";
  case IRKeys::fillType::linearGradient:
    return "linear gradient";
  case IRKeys::fillType::radialGradient:
    return "radial gradient";
  }
  // Reached for a value outside the listed enumerators.
  return "unknown";
}

const char* iconKindWord(IRKeys::iconType type) {
  switch (type) {
  case IRKeys::iconType::application:
    return "application";
  case IRKeys::iconType::folder:
    return "folder";
  case IRKeys::iconType::disk:
    return "disk";
  case IRKeys::iconType::document:
    return "document";
  case IRKeys::iconType::custom:
    return "custom";
  case IRKeys::iconType::web:
    return "web";
  }
  // Reached for a value outside the listed enumerators.
  return "unknown";
}

Result<std::shared_ptr<IRIconDescription>> findIcon(const IRDocument& document,
                                                    const std::string& text) {
  if (auto icon = firstNamed(document.icons(), text, iconKeys))
    return icon;
  // Kind words are listed only for icons with a numeric type, so the two lists can differ in
  // length, and a kind shared by two icons is listed twice.
  std::vector<std::string> names, kinds;
  for (const auto& icon : document.icons()) {
    names.push_back("'" + icon->name() + "'");
    if (icon->value("type").isNumber())
      kinds.push_back(iconKindWord(IRKeys::iconType(icon->value("type").toInteger(-1))));
  }
  return Error{ErrorCode::NotFound, kWhere,
               "no icon named '" + text + "'; the icons: " + joined(names) +
                   " (or by kind: " + joined(kinds) + ")"};
}

Result<std::shared_ptr<IRTargetDescription>> findTarget(IRIconDescription& icon,
                                                        const std::string& text) {
  const auto keysOf = [](const IRTargetDescription& target) {
    // A target answers to its ID first, then its name.
    return std::vector<std::string>{target.value("ID").toString(""), target.name()};
  };
  if (auto target = firstNamed(icon.allTargets(), text, keysOf))
    return target;
  std::vector<std::string> targets;
  for (const auto& target : icon.allTargets())
    targets.push_back(target->value("ID").toString("") + " (" + target->name() + ")");
  return Error{ErrorCode::NotFound, kWhere,
               "the icon '" + icon.name() + "' has no target '" + text +
                   "'; its targets: " + joined(targets)};
}

Result<std::shared_ptr<IRTargetLayer>> findLayer(IRTargetDescription& target,
                                                 const std::string& text) {
  const auto keysOf = [](const IRTargetLayer& layer) {
    return std::vector<std::string>{layer.value("ID").toString(""), layer.name()};
  };
  if (auto layer = firstNamed(target.allLayers(), text, keysOf))
    return layer;
  std::vector<std::string> layers;
  for (const auto& layer : target.allLayers())
    layers.push_back("'" + layer->name() + "' (" + layer->value("ID").toString("") + ")");
  return Error{ErrorCode::NotFound, kWhere,
               "the " + target.name() + " target has no layer '" + text +
                   "'; its layers: " + (layers.empty() ? std::string("none") : joined(layers))};
}

Result<std::shared_ptr<IRTargetStyle>> findStyle(IRTargetDescription& target,
                                                 const std::string& text) {
  // Styles come from IRKeys::availableStyles for the target's style path, so the error lists what
  // may be chosen rather than what the target uses.
  const IRStyleList& styles = IRKeys::availableStyles(target.stylePath());
  const auto keysOf = [](const IRTargetStyle& style) {
    return std::vector<std::string>{style.ID()};
  };
  if (auto style = firstNamed(styles, text, keysOf))
    return style;
  std::vector<std::string> ids;
  for (const auto& style : styles)
    ids.push_back(style->ID());
  // A target without a parent leaves out the " of 'icon'" part of the message.
  const auto icon = target.parent();
  return Error{ErrorCode::NotFound, kWhere,
               "no style '" + text + "' for the " + target.name() + " target" +
                   (icon ? " of '" + icon->name() + "'" : std::string()) +
                   "; its styles: " + joined(ids)};
}

// The icon is selected before its target is looked up, and the target before its style. A failing
// later step returns its message with the earlier selections still made in the document.
std::string selectIconTargetStyle(IRDocument& document, const std::string& iconText,
                                  const std::string& targetText,
                                  const std::optional<std::string>& styleID) {
  const auto icon = findIcon(document, iconText);
  if (!icon)
    return icon.error().message;
  document.selectIcon(*icon);
  const auto target = findTarget(**icon, targetText);
  if (!target)
    return target.error().message;
  document.selectTarget(*target);
  if (!styleID)
    return {};
  const auto style = findStyle(**target, *styleID);
  if (!style)
    return style.error().message;
  // A style that already equals the target's last selected one is not selected again.
  if ((*style)->ID() != (*target)->lastSelectedStyleID())
    document.selectStyle(**style);
  return {};
}
