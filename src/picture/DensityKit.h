#pragma once

#include "gfx/graphics.h"
#include "picture/DKPicture.h"

// Drawing of multi-resolution pictures.
namespace DensityKit {

// Draws `picture` into the destination (x, y, width, height) given from the top-left of the
// graphics (y down); it lands at y' = graphics height - (y + height) in context coordinates.
// sourceWidth or sourceHeight -1 means the picture's point width or height. Nothing is drawn
// for a null or invalid picture. Drawing mode 1 draws the picture's host representation for
// the destination's device pixel size into the destination rounded to whole numbers;
// mode 0 draws with DKPicture::drawInRect at the scaling mode given (see drawInRect).
void drawPicture(gfx::Graphics& graphics, const DKPicturePtr& picture, double x, double y,
                 double width, double height, double sourceX = 0, double sourceY = 0,
                 double sourceWidth = -1, double sourceHeight = -1, int scalingMode = 0);

} // namespace DensityKit
