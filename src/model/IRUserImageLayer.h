#pragma once

#include "model/IRTargetLayer.h"

// A layer showing one of the document's images, referred to by "imageID".
class IRUserImageLayer : public IRTargetLayer {
public:
  using IRTargetLayer::IRTargetLayer;
  // A new layer over a new dictionary holding only "ID" and "name".
  IRUserImageLayer(const std::string& id, const std::string& layerName);

  std::string imageID() const { return readString("imageID"); }
  void setImageID(const std::string& id) { write("imageID", id); }
  bool colorize() const { return readBool("colorize", false); }
  void setColorize(bool value) { write("colorize", value); }
  std::string fillID() const { return readString("fill"); }
  void setFillID(const std::string& id) { write("fill", id); }
  // True for the images every icon of a document shares.
  bool isUsingSharedGraphic() const;

  // Forgets the resolved picture, so the next drawing looks the image up again.
  void pictureUpdated() { myPicture.reset(); }

  IRKeys::layerType kind() const override { return IRKeys::layerType::userImage; }

  // Renderer caches; not stored in the dictionary.
  std::shared_ptr<DKPicture> myPicture;
  std::shared_ptr<void> mcolorOverlayCache; // the picture at a pixel size, untinted
};
