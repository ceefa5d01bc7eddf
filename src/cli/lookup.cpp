#include "cli/lookup.h"

#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"

const char* fillKind(IRKeys::fillType type) {
  switch (type) {
  case IRKeys::fillType::solid:
    return "solid";
  case IRKeys::fillType::linearGradient:
    return "linear gradient";
  case IRKeys::fillType::radialGradient:
    return "radial gradient";
  }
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
  return "unknown";
}

std::shared_ptr<IRIconDescription> findIcon(const IRDocument& document, const std::string& text) {
  for (const auto& icon : document.icons())
    if (icon->name() == text || icon->value("ID") == Value(text))
      return icon;
  for (const auto& icon : document.icons())
    if (icon->value("type").isNumber() &&
        iconKindWord(IRKeys::iconType(icon->value("type").toInteger(-1))) == text)
      return icon;
  return nullptr;
}

std::shared_ptr<IRTargetDescription> findTarget(IRIconDescription& icon, const std::string& text) {
  if (auto target = icon.targetViaID(text))
    return target;
  for (const auto& target : icon.allTargets())
    if (target->name() == text)
      return target;
  return nullptr;
}

std::shared_ptr<IRTargetStyle> findStyle(const IRStyleList& styles, const std::string& id) {
  for (const auto& style : styles)
    if (style->ID() == id)
      return style;
  return nullptr;
}

std::string selectIconTargetStyle(IRDocument& document, const std::string& iconText,
                                  const std::string& targetText,
                                  const std::optional<std::string>& styleID) {
  const auto icon = findIcon(document, iconText);
  if (!icon)
    return "no icon named '" + iconText + "'";
  document.selectIcon(icon);
  const auto target = findTarget(*icon, targetText);
  if (!target)
    return "the icon '" + icon->name() + "' has no target '" + targetText + "'";
  document.selectTarget(target);
  if (!styleID)
    return {};
  const auto style = findStyle(document.availableStyles(), *styleID);
  if (!style)
    return "no style '" + *styleID + "' for the " + target->name() + " target of '" + icon->name() +
           "' (see 'sigilcraft templates')";
  if (style->ID() != target->lastSelectedStyleID())
    document.selectStyle(*style);
  return {};
}
