#pragma once

#include "model/IRTargetLayer.h"

// A layer that shows the rendered picture of another target of the same icon.
class IRApplicationPatcher : public IRTargetLayer {
public:
  using IRTargetLayer::IRTargetLayer;

  std::string applicationID() const { return readString("appID"); }
  void setApplicationID(const std::string& targetID) { write("appID", targetID); }

  IRKeys::layerType kind() const override { return IRKeys::layerType::applicationPatch; }
};
