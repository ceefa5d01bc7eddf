#pragma once

#include "model/IRKeys.h"
#include "model/dictionaryWrapper.h"

#include <mutex>

class IRTargetLayer;
class IRTargetStyle;

// One platform target of an icon design: an ordered stack of layers (index 0 is drawn
// first) and the export options of its platform. The layer cache, once built, is the
// authority; every structural change writes the whole array back to "layers". Building it
// is guarded, so renderings on several threads may read one target (while nobody edits it).
class IRTargetDescription : public dictionaryWrapper {
public:
  using dictionaryWrapper::dictionaryWrapper;

  // Throws KeyNotFoundError when the target has no "type".
  IRKeys::targetType type() const { return IRKeys::targetType(requiredInteger("type")); }
  void setType(IRKeys::targetType value) { write("type", std::int64_t(value)); }
  // The style path of the owning icon's type and this target's type; empty without an icon.
  std::string stylePath() const;
  std::string lastSelectedStyleID() const { return readString("LSID"); }
  void setLastSelectedStyleID(const std::string& id) { write("LSID", id); }
  // The target's box in the target list: "Build all selected icons..." builds the ticked
  // targets. Ticked unless the document says otherwise.
  bool includedInBuild() const { return readBool("includeInBuild", true); }
  DictionaryArray exportOptions() const;
  // An empty list removes the key.
  void setExportOptions(const DictionaryArray& options);

  // Replaces the layers with clones of the style's layers and records the style's ID.
  void applyStyle(const IRTargetStyle& style);
  // A style with this target's last style ID over the target's own layer dictionaries.
  std::shared_ptr<IRTargetStyle> createStyle();

  // Moves the layer at `from` to `to` (an index of the stack without that layer). Throws
  // OutOfBoundsError, changing nothing, when either index is outside the stack.
  void moveLayer(std::int64_t from, std::int64_t to, bool recordUndo);
  // Removes that layer object (the topmost occurrence) and posts
  // "irtargetDescription.layerRemoved" with the layer and this target.
  void removeLayer(const IRTargetLayer& layer);
  void appendLayer(const std::shared_ptr<IRTargetLayer>& layer);
  void appendLayers(const IRLayerList& layers);
  // Throws OutOfBoundsError when the index is not within 0...layerCount.
  void insertLayer(std::int64_t index, const std::shared_ptr<IRTargetLayer>& layer);
  // -1 when the layer object is not in the stack.
  std::int64_t layerIndex(const IRTargetLayer& layer);
  size_t layerCount();
  // Throws OutOfBoundsError outside the stack.
  std::shared_ptr<IRTargetLayer> layer(std::int64_t index);
  // The lowest layer with that ID, or nil.
  std::shared_ptr<IRTargetLayer> layerViaID(std::string_view id);
  const IRLayerList& allLayers();

protected:
  bool Event_performUndo(undoItem& item) override;
  void Event_resetCaches() override { layerCache.clear(); }

private:
  void layerCacheCreate();
  void layerCacheStore();

  IRLayerList layerCache;
  std::mutex mLayerCacheMutex; // held while the cache is looked at or built
};
