#pragma once

#include "model/IRTargetLayer.h"

// A layer showing one of the document's images, referred to by "imageID".
class IRUserImageLayer : public IRTargetLayer {
public:
  using IRTargetLayer::IRTargetLayer;
  // A new layer over a new dictionary holding only "ID" and "name".
  IRUserImageLayer(const std::string& id, const std::string& layerName);

  std::string imageID() const { return readText(IRLayerProperties::imageID); }
  void setImageID(const std::string& id) { write(IRLayerProperties::imageID.key, id); }
  bool colorize() const { return readFlag(IRLayerProperties::colorize); }
  void setColorize(bool value) { write(IRLayerProperties::colorize.key, value); }
  std::string fillID() const { return readText(IRLayerProperties::fill); }
  void setFillID(const std::string& id) { write(IRLayerProperties::fill.key, id); }
  // True for the images every icon of a document shares.
  bool isUsingSharedGraphic() const;

  IRKeys::layerType kind() const override { return IRKeys::layerType::userImage; }
};
