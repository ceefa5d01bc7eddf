#pragma once

#include "model/IRTargetLayer.h"

// A layer that shows the rendered picture of another target of the same icon.
class IRApplicationPatcher : public IRTargetLayer {
public:
  using IRTargetLayer::IRTargetLayer;

  std::string applicationID() const { return readText(IRLayerProperties::appID); }
  void setApplicationID(const std::string& targetID) {
    write(IRLayerProperties::appID.key, targetID);
  }

  IRKeys::layerType kind() const override { return IRKeys::layerType::applicationPatch; }
};
