// The document's rendering operations: options for a rendering, drawing a target, and
// rendering a target into a new picture.
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "render/IRRenderingOptions.h"
#include "render/graphics.h"

#include <cmath>

std::shared_ptr<IRRenderingOptions>
IRDocument::prepareOptions(IRKeys::renderingMode mode, const IRRect& iconArea, int dpi) const {
  auto options = std::make_shared<IRRenderingOptions>();
  options->mode = mode;
  options->target = mcurrentTarget;
  options->styleSheet = &styleSheet;
  options->images = &imageStore;
  options->sharedLabelSettings = sharedLabelSettings;
  options->iconArea = iconArea;
  options->DPI = dpi;
  if (!mIcons.empty())
    options->applicationIcon = mIcons.front()->allTargets();
  return options;
}

void IRDocument::drawIcon(gfx::Graphics& g, IRRenderingOptions& options) {
  options.CGContext = &g;
  g.saveState();
  if (options.mode == IRKeys::renderingMode::build)
    g.setInterpolationQuality(gfx::InterpolationQuality::High);
  if (options.target) {
    options.drawingChain.push_back(options.target.get());
    const IRLayerList layers = options.target->allLayers();
    for (const auto& layer : layers)
      if (!layer->hidden())
        layer->draw(g, options);
    options.drawingChain.pop_back();
  }
  g.restoreState();
}
