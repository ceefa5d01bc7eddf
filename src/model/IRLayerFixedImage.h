/*
 * Gives a built-in artwork layer typed access to its mask: the "mask" key names the mask, and the
 * useMask flag, read through the property table's entry, decides whether it is used.
 */
#pragma once

#include "model/IRTargetLayer.h"

// A layer of built-in artwork, optionally with the artwork's mask.
class IRLayerFixedImage : public IRTargetLayer {
public:
  using IRTargetLayer::IRTargetLayer;

  bool hasMask() const { return data->hasKey("mask"); }
  std::string maskname() const { return readString("mask"); }
  bool useMask() const { return readFlag(IRLayerProperties::useMask); }
  void setUseMask(bool value) { write(IRLayerProperties::useMask.key, value); }

  IRKeys::layerType kind() const override { return IRKeys::layerType::fixedImage; }
};
