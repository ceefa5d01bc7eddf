/*
 * Draws a picture placed in top-left coordinates into graphics whose context y runs upward.
 * Host-representation mode takes a cached bitmap made for the destination's device pixel size;
 * every other mode hands the flipped rectangle and optional source to the picture's drawInRect.
 */
#include "picture/DensityKit.h"

#include <algorithm>
#include <cmath>

namespace DensityKit {

void drawPicture(gfx::Graphics& graphics, const DKPicturePtr& picture, double x, double y,
                 double width, double height, double sourceX, double sourceY, double sourceWidth,
                 double sourceHeight, int scalingMode) {
  if (!picture || !picture->isValid())
    return;
  // -1 stands for the picture's full point width, and below its full height.
  if (sourceWidth == -1)
    sourceWidth = picture->width();
  if (sourceHeight == -1)
    sourceHeight = picture->height();
  const gfx::Rect source{sourceX, sourceY, sourceWidth, sourceHeight};
  // A source covering the whole picture is passed as null, so drawInRect draws it with no
  // cropping.
  const bool wholePicture = sourceX == 0 && sourceY == 0 && sourceWidth == picture->width() &&
                            sourceHeight == picture->height();
  // Flips y: with graphics 600 high, y 10 and height 100 give a rectangle starting at 490.
  const gfx::Rect destination{x, graphics.height() - (y + height), width, height};

  if (picture->drawingMode() != DKPicture::kDrawHostReps) {
    picture->drawInRect(graphics, destination, wholePicture ? nullptr : &source, 1.0, scalingMode);
    return;
  }
  // Host representations are made for the destination's device pixels and drawn at whole
  // coordinates.
  const gfx::Rect device = graphics.convertRectToDeviceSpace(destination);
  // Device size rounded and clamped to 1..kMaxSide, so a degenerate or huge destination still asks
  // for a valid bitmap; 63.6 device pixels become 64.
  const int pixelWidth = std::clamp(int(std::lround(device.width)), 1, gfx::Bitmap::kMaxSide);
  const int pixelHeight = std::clamp(int(std::lround(device.height)), 1, gfx::Bitmap::kMaxSide);
  const std::shared_ptr<const gfx::Bitmap> rep =
      picture->getMatchingHostRep(pixelWidth, pixelHeight);
  if (!rep)
    return;
  // Whole coordinates keep the cached pixels aligned; the source rectangle plays no part in this
  // mode.
  const gfx::Rect whole{std::round(x), std::round(graphics.height() - (y + height)),
                        std::round(width), std::round(height)};
  graphics.drawImage(*rep, whole);
}

} // namespace DensityKit
