// Rendering a target into a new picture.
#include "model/IRDocument.h"
#include "render/DKPicture.h"
#include "render/DensityKit.h"
#include "render/IRRenderingOptions.h"
#include "render/graphics.h"

#include <cmath>

// Draws the icon into a bitmap the icon area's size, each side rounded to the nearest pixel, and
// wraps it as a picture at the options' DPI; null when the bitmap cannot be made or read back.
std::shared_ptr<DKPicture> IRDocument::renderIconToPicture(IRRenderingOptions& options) {
  const int width = int(std::lround(options.iconArea.width));
  const int height = int(std::lround(options.iconArea.height));
  auto graphics = gfx::Graphics::create(width, height);
  if (!graphics)
    return nullptr;
  graphics->setInterpolationQuality(gfx::InterpolationQuality::High);
  // The global scaling mode is 3 only while the icon draws.
  DensityKit::scalingMode = 3;
  drawIcon(*graphics, options);
  DensityKit::scalingMode = 0;
  auto bitmap = graphics->snapshot();
  if (!bitmap)
    return nullptr;
  const gfx::ImageResolution dpi{double(options.DPI), double(options.DPI)};
  auto picture = DKPicture::initWithCGImageRef(bitmap.value(), dpi);
  if (picture)
    picture->setResolution(dpi);
  return picture;
}
