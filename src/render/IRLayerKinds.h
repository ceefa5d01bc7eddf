#pragma once

#include "model/IRGeometry.h"

class IRApplicationPatcher;
class IRRenderCache;
class IRLayerFixedImage;
class IRRenderingOptions;
class IRShapeLayer;
class IRTextLayer;
class IRUserImageLayer;
namespace gfx {
class Graphics;
}

// What each layer kind draws inside the compositing of IRRenderer::drawLayer, and the
// geometry of its content. Only IRRenderer's dispatch calls these.
namespace IRRenderer {

void draw(const IRShapeLayer& layer, gfx::Graphics& graphics, IRRenderingOptions& options);
void draw(const IRTextLayer& layer, gfx::Graphics& graphics, IRRenderingOptions& options);
void draw(const IRUserImageLayer& layer, gfx::Graphics& graphics, IRRenderingOptions& options);
void draw(const IRLayerFixedImage& layer, gfx::Graphics& graphics, IRRenderingOptions& options);
void draw(const IRApplicationPatcher& layer, gfx::Graphics& graphics, IRRenderingOptions& options);

// A rectangle of that size centred in `rect`.
IRRect centeredRect(const IRRect& rect, double width, double height);
// The box the picture is fitted into for an icon area, keeping its proportions.
IRRect createLocRect(const IRUserImageLayer& layer, const IRRect& iconArea, double pictureWidth,
                     double pictureHeight);
// Where an application patch draws its target in an icon area.
IRRect getRect(const IRApplicationPatcher& layer, const IRRect& iconArea);

IRRect contentRect(const IRTextLayer& layer, const IRRenderCache& cache);
IRRect contentRect(const IRUserImageLayer& layer, const IRRect& iconArea,
                   const IRRenderCache& cache);
void setContentRect(IRTextLayer& layer, const IRRect& newRect, const IRRect& iconArea);
void setContentRect(IRUserImageLayer& layer, const IRRect& newRect, const IRRect& iconArea,
                    const IRRenderCache& cache);
void setContentRect(IRApplicationPatcher& layer, const IRRect& newRect, const IRRect& iconArea);

} // namespace IRRenderer
