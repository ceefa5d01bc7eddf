#pragma once

#include "base/Error.h"
#include "model/IRGeometry.h"
#include "model/IRKeys.h"

#include <memory>

class DKPicture;
class IRDocument;
class IRFiller;
class IRRenderCache;
class IRRenderingOptions;
class IRTargetLayer;
namespace gfx {
class Graphics;
}

// Drawing a document's targets: the rendering operations of the document and its layers. The
// model only describes; everything that draws is here, dispatched on the layer's kind.
namespace IRRenderer {

// Options for a rendering of the document's current target: its purpose, where the icon goes
// in the picture (top-left coordinates) and the resolution the picture will carry. Speed and
// picture scaling are the options' own (build defaults); callers that want the fast drawing
// of a drag set them in their own options.
std::shared_ptr<IRRenderingOptions> prepareOptions(const IRDocument& document,
                                                   IRKeys::renderingMode mode,
                                                   const IRRect& iconArea, int dpi);

// Draws the options' target, bottom layer first, skipping hidden layers.
void drawIcon(gfx::Graphics& graphics, IRRenderingOptions& options);

// A new transparent picture of the icon area's size holding the rendering, at the options'
// resolution, with pictures scaled at high quality. An error when the area is empty or too
// large, or when the drawing library failed while drawing (the partial picture is dropped).
Result<std::shared_ptr<DKPicture>> renderIconToPicture(IRRenderingOptions& options);

// Composites one layer over what the graphics already hold, in one fixed order: a group when
// anything below needs one, the clip handed up by the layer below, the layer's mask, then its
// opacity and blend mode (and shadow) applied to the group as a whole.
void drawLayer(const IRTargetLayer& layer, gfx::Graphics& graphics, IRRenderingOptions& options);

// The rectangle the layer's content occupies in an icon area (picture coordinates), as the
// renderings with that cache placed it (a text is measured, a picture's proportions are the
// picture's it showed last); zero for kinds without one (shapes, artwork, plain layers) and
// before such a layer was drawn.
IRRect contentRect(const IRTargetLayer& layer, double left, double top, double width, double height,
                   const IRRenderCache& cache);
// Maps an edited content rectangle back onto the layer's centerX, centerY and layerScale (a
// picture's proportions are those of the picture it showed in the cache's renderings).
void setContentRect(IRTargetLayer& layer, const IRRect& newRect, const IRRect& iconArea,
                    const IRRenderCache& cache);

// Paints the current clip area of the graphics with the fill.
void fillClippedArea(const IRFiller& fill, gfx::Graphics& graphics);
// A swatch for menus: 12 x 12 points with a double-density representation.
std::shared_ptr<DKPicture> menuIcon(const IRFiller& fill);

} // namespace IRRenderer
