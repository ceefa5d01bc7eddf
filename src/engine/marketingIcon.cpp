/*
 * Finds a build's store marketing icon by name or by size, picks the fill its design stands on,
 * checks for translucent pixels and flattens the picture onto opaque ground. The name test, the
 * fill lookup and flattening are independent; flattened needs only the fill that backgroundFill
 * returns.
 */
#include "engine/marketingIcon.h"

#include "gfx/graphics.h"
#include "model/IRFiller.h"
#include "model/IRShapeLayer.h"
#include "model/IRTargetDescription.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

#include <algorithm>
#include <cctype>

namespace marketingIcon {

namespace {

constexpr std::string_view kAppStoreIcon = "appStore-LargeIcon.png";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // Both sides are cast to unsigned char before tolower, which is undefined for negative char
  // values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

} // namespace

bool isMarketingIcon(std::string_view fileName, int width, int height, IRKeys::targetType target) {
  return equalsIgnoringCase(fileName, kAppStoreIcon) ||
         (target == IRKeys::targetType::iOS && width == kSide && height == kSide);
}

std::shared_ptr<IRFiller> backgroundFill(IRTargetDescription& target,
                                         const IRRenderingOptions& options) {
  if (!options.styleSheet)
    return nullptr;
  // Returns the first fill found in allLayers order; non-shape layers, hidden ones, and those with
  // no fill ID or an ID the sheet cannot resolve to a non-null fill are skipped.
  for (const auto& layer : target.allLayers()) {
    const auto shape = std::dynamic_pointer_cast<IRShapeLayer>(layer);
    if (!shape || shape->hidden())
      continue;
    const std::string id = shape->backgroundFillID();
    if (id.empty())
      continue;
    const auto* fill = options.styleSheet->find(id);
    if (fill && *fill)
      return *fill;
  }
  return nullptr;
}

bool hasTransparency(const gfx::Bitmap& picture) {
  if (picture.format() == gfx::PixelFormat::Grey8)
    return false;
  const auto bytes = picture.bytes();
  // Each pixel is taken as four bytes with alpha last, so every fourth byte from index 3 is
  // checked.
  for (std::size_t i = 3; i < bytes.size(); i += 4)
    if (bytes[i] != 255)
      return true;
  return false;
}

Result<gfx::Bitmap> flattened(const gfx::Bitmap& picture, const IRFiller* fill) {
  auto g = gfx::Graphics::create(picture.width(), picture.height());
  if (!g)
    return g.error();
  const gfx::Rect all{0, 0, double(picture.width()), double(picture.height())};
  // Paint order is white, then the clipped fill, then the picture, so a translucent fill still
  // lands on opaque ground.
  g->fillRect(all, RGBAColor{1, 1, 1, 1});
  if (fill) {
    g->saveState();
    g->clipToRect(all);
    IRRenderer::fillClippedArea(*fill, *g);
    g->restoreState();
  }
  g->drawImage(picture, all);
  if (auto status = g->status(); !status)
    return status.error();
  auto out = g->snapshot();
  if (!out)
    return out.error();
  // Compositing over opaque white leaves every alpha at 255; rounding never lowers it.
  for (std::size_t i = 3; i < out->bytes().size(); i += 4)
    out->bytes()[i] = 255;
  return out;
}

} // namespace marketingIcon
