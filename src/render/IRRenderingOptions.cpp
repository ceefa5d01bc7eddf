/*
 * Helpers on the rendering options: finding an application icon's target by ID, clipping the
 * graphics to the run variables, copying the options, and icon-area geometry.
 */
#include "render/IRRenderingOptions.h"

#include "base/diag.h"
#include "gfx/graphics.h"
#include "model/IRTargetDescription.h"

#include <algorithm>

std::shared_ptr<IRTargetDescription>
IRRenderingOptions::applicationIconViaID(const std::string& id) const {
  const Value wanted(id);
  // Null candidates are skipped, and the first one with a matching ID wins.
  for (const auto& candidate : applicationIcon)
    if (candidate && candidate->value("ID") == wanted)
      return candidate;
  diag::log("IRRenderingOptions.applicationIconViaID no application icon found with the ID:" + id);
  return nullptr;
}

void IRRenderingOptions::applyMaskToContext() const {
  if (!CGContext)
    return;
  // When both are set, the path wins and the mask is ignored.
  if (mcontentPath) {
    CGContext->beginPath();
    CGContext->addPath(*mcontentPath);
    CGContext->clip();
  } else if (mcontentMask) {
    CGContext->clipToMask(*mcontentMask, maskRect);
  }
}

std::shared_ptr<IRRenderingOptions> IRRenderingOptions::clone() const {
  // The copy shares every shared-pointer member (cache, patch budget, kept groups and tint) with
  // this object.
  return std::make_shared<IRRenderingOptions>(*this);
}

void IRRenderingOptions::flushRunVariables() {
  mcontentPath.reset();
  mcontentMask.reset();
}

gfx::Rect IRRenderingOptions::layerRect() const {
  const double height = CGContext ? CGContext->height() : 0;
  // Flips the top-left icon area into y-up context coordinates: with a context 512 high and an
  // area at y 32, 128 high, y becomes 512 − 160 = 352.
  return {iconArea.x, height - (iconArea.y + iconArea.height), iconArea.width, iconArea.height};
}

double IRRenderingOptions::referenceLength() const {
  return std::min(iconArea.width, iconArea.height);
}
