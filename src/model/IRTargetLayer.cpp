/*
 * Implements a layer's flag setters, the copying of its four placement keys, and the layer's own
 * undo cases. Those cases are swapping the placement back after a drag and taking the layer out
 * when its creation is undone. A flag set to false is removed, so a stored dictionary holds only
 * the flags that are set.
 */
#include "model/IRTargetLayer.h"

#include "model/IRTargetDescription.h"

namespace {
constexpr std::string_view kDimensionKeys[] = {
    IRLayerProperties::centerX.key, IRLayerProperties::centerY.key, IRLayerProperties::scale.key,
    IRLayerProperties::rotation.key};
}

void IRTargetLayer::setHidden(bool value) {
  if (value)
    write(IRLayerProperties::hidden.key, true);
  else
    removeKey(IRLayerProperties::hidden.key);
}

void IRTargetLayer::setClippedToPrevious(bool value) {
  if (value)
    write(IRLayerProperties::clipped.key, true);
  else
    removeKey(IRLayerProperties::clipped.key);
}

// Absent keys stay absent rather than taking defaults, so setDimensions on the result restores
// only what was there.
DictionaryPtr IRTargetLayer::dimensions() const {
  DictionaryPtr dims = Dictionary::make();
  for (const std::string_view key : kDimensionKeys)
    if (const Value* v = data->find(key))
      dims->set(key, *v);
  return dims;
}

void IRTargetLayer::setDimensions(const DictionaryPtr& dims) {
  if (!dims)
    return;
  for (const std::string_view key : kDimensionKeys)
    if (const Value* v = dims->find(key))
      write(key, *v);
}

std::shared_ptr<IRTargetDescription> IRTargetLayer::target() const {
  return std::dynamic_pointer_cast<IRTargetDescription>(parent());
}

bool IRTargetLayer::Event_performUndo(undoItem& item) {
  // The current placement is saved before the stored one is applied, so the same item serves redo.
  // Keys absent from the stored dictionary keep their current values.
  if (item.key == kUndoKeyLayerDimensions) {
    DictionaryPtr current = dimensions();
    setDimensions(item.value.isDictionary() ? item.value.asDictionary() : nullptr);
    item.value = std::move(current);
    return true;
  }
  // An empty snapshot value marks a layer that did not exist before the step being undone.
  if (item.key == kUndoKeyDictionarySnapshot && item.value.isEmpty()) {
    // Undoing the creation of this layer: keep it in the item so that redo can put it back.
    auto owner = target();
    if (!owner)
      return false;
    // The z-order is written before the clone, so the saved copy records where the layer stood in
    // the stack.
    setZOrder(owner->layerIndex(*this));
    item.value = IRKeys::clone(data);
    owner->removeLayer(*this);
    return true;
  }
  return false;
}

// Writes the current stack index into the dictionary just before a snapshot clones it.
void IRTargetLayer::Event_snapShotAboutToBeCreated() {
  if (auto owner = target())
    setZOrder(owner->layerIndex(*this));
}
