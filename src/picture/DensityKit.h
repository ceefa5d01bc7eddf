#pragma once

#include "gfx/graphics.h"
#include "picture/DKPicture.h"

#include <atomic>

// Module-wide state and drawing of multi-resolution pictures.
namespace DensityKit {

// Interpolation used when pictures are drawn, process-wide: 0 the library default, 1 none
// (fast mode), 3 high (set for the length of a rendering). Values are
// gfx::InterpolationQuality numbers.
inline std::atomic<int> scalingMode{0};

// Draws `picture` into the destination (x, y, width, height) given from the top-left of the
// graphics (y down); it lands at y' = graphics height - (y + height) in context coordinates.
// sourceWidth or sourceHeight -1 means the picture's point width or height. Nothing is drawn
// for a null or invalid picture. Drawing mode 1 draws the picture's host representation for
// the destination's device pixel size into the destination rounded to whole numbers;
// mode 0 draws with DKPicture::drawInRect.
void drawPicture(gfx::Graphics& graphics, const DKPicturePtr& picture, double x, double y,
                 double width, double height, double sourceX = 0, double sourceY = 0,
                 double sourceWidth = -1, double sourceHeight = -1);

} // namespace DensityKit
