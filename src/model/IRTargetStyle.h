#pragma once

#include "model/IRKeys.h"
#include "model/dictionaryWrapper.h"

// A named, stored layer stack for one kind of target, offered in the editor's style list.
class IRTargetStyle : public dictionaryWrapper {
public:
  using dictionaryWrapper::dictionaryWrapper;
  // A new dictionary holding the layer dictionaries themselves, not copies.
  IRTargetStyle(const std::string& id, const std::string& styleName, const std::string& image,
                DictionaryArray layerDictionaries);

  // New layer objects without a parent, each a view of one of the style's dictionaries.
  IRLayerList layers() const;
  // Stores the layers' own dictionaries (not copies).
  void setLayers(const IRLayerList& layers);
  // A new style over a deep clone of this one, with a new ID.
  std::shared_ptr<IRTargetStyle> clone(const std::string& newID) const;
};
