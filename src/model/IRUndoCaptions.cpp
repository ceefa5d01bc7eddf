/*
 * Turns an undo item into its menu caption. It tries the item's explicit action first, then the
 * style sheet path, then the number of fields in the record path: three for a layer, two for a
 * target, otherwise an icon or image. At each level, special undo keys and snapshots get fixed
 * captions. Any other key becomes "Change <type> <property>", with the property word taken from
 * the tables here or from the layer property table.
 */
#include "model/IRUndoCaptions.h"

#include "model/IRDocument.h"
#include "model/IRImageContainer.h"
#include "model/IRLayerProperties.h"
#include "model/IRTargetLayer.h"
#include "model/identifiers.h"

#include <string_view>

namespace {

struct propertyWord {
  std::string_view key;
  LocalText word;
};

// The properties of icons and targets that undo records.
constexpr propertyWord kTargetWords[] = {
    {"name", IRLayerProperties::name.caption},
    {"includeInBuild", IRUndoCaptions::kCaptionIncludeInBuild},
    {"exportOptions", IRUndoCaptions::kCaptionExportOptions},
    {"LSID", IRUndoCaptions::kCaptionLastStyle},
};
constexpr propertyWord kIconWords[] = {{"name", IRLayerProperties::name.caption}};

// Returns the localized word for the key from the given table, or the raw key when the table lacks
// it.
template <size_t N>
std::string wordOf(const propertyWord (&words)[N], const std::string& key) {
  for (const propertyWord& w : words)
    if (w.key == key)
      return localized(w.word);
  return key; // a key no part of the program records
}

// A key missing from the layer property table shows as itself.
std::string layerWord(const std::string& key) {
  const IRLayerProperty* p = IRLayerProperties::find(key);
  return p ? localized(p->caption) : key;
}

// Example: kCaptionLayer with the word "opacity" turns "Change <_type> <_property>" into "Change
// layer opacity".
std::string changeCaption(const LocalText& type, const std::string& property) {
  std::string text = localized(IRUndoCaptions::kCaptionChangeTypeProperty);
  text = replaceToken(std::move(text), "<_type>", localized(type));
  return replaceToken(std::move(text), "<_property>", property);
}

// A canvas drag: the item holds the placement on one side of the drag, the layer the other.
// Resizing wins over rotating, rotating over moving.
std::string dragCaption(const IRDocument& document, const undoItem& item) {
  // Scale and rotation are compared as numbers, with the property default standing in for a
  // missing key. Without the layer or a dictionary in the item nothing differs, so the caption is
  // Move Layer. Example: an item scale of 1.0 against a layer scale of 0.8 gives Resize Layer,
  // whatever the rotation.
  const auto layer = std::dynamic_pointer_cast<IRTargetLayer>(document.findObject(item.path));
  const DictionaryPtr other = item.value.isDictionary() ? item.value.asDictionary() : nullptr;
  const auto differs = [&](const IRLayerProperty& p) {
    return layer && other &&
           other->value(p.key).toDouble(p.defaultNumber) !=
               layer->value(p.key).toDouble(p.defaultNumber);
  };
  if (differs(IRLayerProperties::scale))
    return localized(IRUndoCaptions::kCaptionResizeLayer);
  if (differs(IRLayerProperties::rotation))
    return localized(IRUndoCaptions::kCaptionRotateLayer);
  return localized(IRUndoCaptions::kCaptionMoveLayer);
}

// change, and any value not listed, gives an empty string, so caption goes on to look at the path.
std::string actionCaption(undoAction action) {
  switch (action) {
  case undoAction::addLayer:
    return localized(IRUndoCaptions::kCaptionAddLayer);
  case undoAction::deleteLayer:
    return localized(IRUndoCaptions::kCaptionDeleteLayer);
  case undoAction::changeStyle:
    return localized(IRUndoCaptions::kCaptionChangeStyle);
  case undoAction::resetStyle:
    return localized(IRUndoCaptions::kCaptionResetStyle);
  case undoAction::pasteStyle:
    return localized(IRUndoCaptions::kCaptionPasteStyle);
  case undoAction::removeIcon:
    return localized(IRUndoCaptions::kCaptionRemoveIcon);
  case undoAction::removeTarget:
    return localized(IRUndoCaptions::kCaptionRemoveTarget);
  case undoAction::change:
    break;
  }
  return {};
}

} // namespace

// An explicit action wins, so the item keeps that name whatever its path or key.
std::string IRUndoCaptions::caption(const IRDocument& document, const undoItem& item) {
  if (std::string text = actionCaption(item.action); !text.empty())
    return text;
  if (item.path == IRDocument::kStyleSheetPath)
    return localized(kCaptionStyleSheet);
  const bool snapshot = item.key == kUndoKeyDictionarySnapshot;
  // The path says the kind of record: icon/target/layer; an image is named by its ID alone.
  switch (recordPathFields(item.path).size()) {
  case 3:
    if (item.key == kUndoKeyLayerDimensions)
      return dragCaption(document, item);
    if (snapshot) // recorded without saying why: the editor's two layer snapshots
      return localized(item.value.isEmpty() ? kCaptionAddLayer : kCaptionDeleteLayer);
    return changeCaption(kCaptionLayer, layerWord(item.key));
  case 2:
    if (item.key == kUndoKeyLayerOrder)
      return localized(kCaptionReorderLayers);
    if (snapshot)
      return localized(kCaptionChangeStyle);
    return changeCaption(kCaptionTarget, wordOf(kTargetWords, item.key));
  default:
    // Only an object found at the path that is an image container gets the image caption.
    if (std::dynamic_pointer_cast<IRImageContainer>(document.findObject(item.path)))
      return localized(kCaptionChangeImage);
    // A snapshot at icon level is captioned Remove Icon.
    if (snapshot)
      return localized(kCaptionRemoveIcon);
    return changeCaption(kCaptionIcon, wordOf(kIconWords, item.key));
  }
}
