#include "model/IRUserImageLayer.h"

IRUserImageLayer::IRUserImageLayer(const std::string& id, const std::string& layerName)
    : IRTargetLayer({{"ID", id}, {"name", layerName}}) {}

bool IRUserImageLayer::isUsingSharedGraphic() const {
  const std::string id = imageID();
  return id == "sharedBackground" || id == "sharedBadge" || id == "sharedLogo";
}
