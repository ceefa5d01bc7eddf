#pragma once

#include "model/IRTargetLayer.h"

// A layer that shows the rendered picture of another target of the same icon.
class IRApplicationPatcher : public IRTargetLayer {
public:
  using IRTargetLayer::IRTargetLayer;

  std::string applicationID() const { return readString("appID"); }
  void setApplicationID(const std::string& targetID) { write("appID", targetID); }

  // Renderer (sigil_render).
  void Event_draw(gfx::Graphics& graphics, IRRenderingOptions& options);
  IRRect getRect(const IRRect& iconArea) const;
  IRRect Event_contentRect(double left, double top, double width, double height) const {
    return getRect({left, top, width, height});
  }
  void Event_setContentRect(const IRRect& newRect, const IRRect& iconArea);
};
