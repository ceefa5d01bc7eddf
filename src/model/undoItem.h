#pragma once

#include "base/Value.h"

#include <string>

// One recorded change: the record it belongs to (record path), the key, and the value to put
// back. Applying an item swaps the record's state with the item's value, so the same item
// serves for undo and redo. An empty value means the key is absent.
struct undoItem {
  std::string path;
  std::string key;
  Value value;
};

// Special keys of undo items.
inline constexpr const char* kUndoKeyDictionarySnapshot = "#DictionarySnapshot";
inline constexpr const char* kUndoKeyLayerOrder = "#layerOrder";
inline constexpr const char* kUndoKeyLayerDimensions = "#layerDimensions";
