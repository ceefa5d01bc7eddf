#pragma once

#include "model/IRTargetLayer.h"

// A layer of built-in artwork, optionally with the artwork's mask.
class IRLayerFixedImage : public IRTargetLayer {
public:
  using IRTargetLayer::IRTargetLayer;

  bool hasMask() const { return data->hasKey("mask"); }
  std::string maskname() const { return readString("mask"); }
  bool useMask() const { return readBool("useMask", false); }
  void setUseMask(bool value) { write("useMask", value); }

  // Renderer caches; not stored in the dictionary.
  std::shared_ptr<DKPicture> imageCache;
  std::shared_ptr<DKPicture> maskCache;
};
