// The document's rendering operations: options for a rendering, drawing a target, and
// rendering a target into a new picture.
#include "gfx/graphics.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "picture/DKPicture.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

#include <cmath>
#include <utility>

// Options for one rendering of the document's current target. The style sheet and image store are
// taken by address, so they serve only while the document lives. The application icon's targets
// come from the first icon, and only when the document has one.
std::shared_ptr<IRRenderingOptions> IRRenderer::prepareOptions(const IRDocument& document,
                                                               IRKeys::renderingMode mode,
                                                               const IRRect& iconArea, int dpi) {
  auto options = std::make_shared<IRRenderingOptions>();
  options->mode = mode;
  options->target = document.currentTarget();
  options->styleSheet = &document.styleSheet;
  options->images = &document.imageStore;
  options->sharedLabelSettings = document.sharedLabelSettings;
  options->iconArea = iconArea;
  options->DPI = dpi;
  if (!document.icons().empty())
    options->applicationIcon = document.icons().front()->allTargets();
  return options;
}

// Saving the state first keeps the interpolation change, and any state set by layers, from
// reaching the caller's context after the drawing.
void IRRenderer::drawIcon(gfx::Graphics& g, IRRenderingOptions& options) {
  options.CGContext = &g;
  g.saveState();
  if (options.mode == IRKeys::renderingMode::build)
    g.setInterpolationQuality(gfx::InterpolationQuality::High);
  if (options.target) {
    // Only the outermost call starts a patch budget. drawIcon calls nested through application
    // patches find the chain non-empty and share it, so the budget counts across the whole
    // rendering.
    const bool outermost = options.drawingChain.empty();
    if (outermost)
      options.patchBudget = std::make_shared<IRRenderingOptions::PatchBudget>();
    // The target stays on the chain while its layers draw, so a patch that leads back to it is
    // refused.
    options.drawingChain.push_back(options.target.get());
    const IRLayerList layers = options.target->allLayers();
    for (const auto& layer : layers)
      if (!layer->hidden())
        drawLayer(*layer, g, options);
    options.drawingChain.pop_back();
  }
  g.restoreState();
}

Result<std::shared_ptr<DKPicture>> IRRenderer::renderIconToPicture(IRRenderingOptions& options) {
  const int width = int(std::lround(options.iconArea.width));
  const int height = int(std::lround(options.iconArea.height));
  auto graphics = gfx::Graphics::create(width, height);
  if (!graphics)
    return graphics.error();
  graphics->setInterpolationQuality(gfx::InterpolationQuality::High);
  // Pictures inside a picture being made are scaled at high quality, for this rendering only.
  const int scalingMode = std::exchange(options.scalingMode, 3);
  drawIcon(*graphics, options);
  // The previous mode is restored before the status is checked, so a failed drawing leaves it as
  // it was.
  options.scalingMode = scalingMode;
  // A drawing the library gave up on half way is no picture of the target.
  if (const auto drawn = graphics->status(); !drawn)
    return Error{ErrorCode::DrawingFailed, "IRRenderer.renderIconToPicture", drawn.error().message};
  auto bitmap = graphics->snapshot();
  if (!bitmap)
    return bitmap.error();
  const gfx::ImageResolution dpi{double(options.DPI), double(options.DPI)};
  auto picture = DKPicture::initWithCGImageRef(bitmap.value(), dpi);
  // An empty picture becomes an error rather than a null result, so the caller gets either a
  // picture or a reason.
  if (!picture)
    return Error{ErrorCode::BadLength, "IRRenderer.renderIconToPicture", "the picture is empty"};
  picture->setResolution(dpi);
  return picture;
}
