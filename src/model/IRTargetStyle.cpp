/*
 * Builds styles over plain dictionaries. layers wraps the stored array in new parentless layer
 * objects on each call, and setLayers stores the given layers' dictionaries back.
 */
#include "model/IRTargetStyle.h"

#include "model/IRTargetLayer.h"

IRTargetStyle::IRTargetStyle(const std::string& id, const std::string& styleName,
                             const std::string& image, DictionaryArray layerDictionaries)
    : dictionaryWrapper({{"ID", id},
                         {"name", styleName},
                         {"imageName", image},
                         {"layers", std::move(layerDictionaries)}}) {}

// A missing or non-array "layers" gives an empty list, and null entries are skipped.
IRLayerList IRTargetStyle::layers() const {
  IRLayerList out;
  const Value* stored = data->find("layers");
  if (!stored || !stored->isArray())
    return out;
  for (const DictionaryPtr& dict : *stored->asArray())
    if (dict)
      out.push_back(IRKeys::correctLayerOfType(dict, nullptr));
  return out;
}

void IRTargetStyle::setLayers(const IRLayerList& layers) {
  DictionaryArray array;
  array.reserve(layers.size());
  for (const auto& layer : layers)
    array.push_back(layer->dictionaryValue());
  write("layers", std::move(array));
}

// Passing false keeps the cloned dictionary as it is; its copied ID is then replaced with newID.
std::shared_ptr<IRTargetStyle> IRTargetStyle::clone(const std::string& newID) const {
  auto copy = std::make_shared<IRTargetStyle>(IRKeys::clone(data), false);
  copy->dictionaryValue()->set("ID", newID);
  return copy;
}
