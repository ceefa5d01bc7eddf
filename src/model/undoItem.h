#pragma once

#include "base/Value.h"

#include <string>

// What a recorded change did, where its key alone does not tell: a whole-record snapshot is
// taken before adding or deleting a layer, switching or pasting a style and removing an icon
// or target alike. The undo caption says it (IRUndoCaptions).
enum class undoAction : int {
  change = 0, // a change of the item's key, worded from the key
  addLayer = 1,
  deleteLayer = 2,
  changeStyle = 3,
  resetStyle = 4,
  pasteStyle = 5,
  removeIcon = 6,
  removeTarget = 7,
};

// One recorded change: the record it belongs to (record path), the key, and the value to put
// back. Applying an item swaps the record's state with the item's value, so the same item
// serves for undo and redo. An empty value means the key is absent.
struct undoItem {
  std::string path;
  std::string key;
  Value value;
  undoAction action = undoAction::change;
};

// Special keys of undo items.
inline constexpr const char* kUndoKeyDictionarySnapshot = "#DictionarySnapshot";
inline constexpr const char* kUndoKeyLayerOrder = "#layerOrder";
inline constexpr const char* kUndoKeyLayerDimensions = "#layerDimensions";
