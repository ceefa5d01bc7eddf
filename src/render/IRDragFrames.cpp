/*
 * Turns a drag of one layer into a drawing plan and the geometry that plan needs. plan splits the
 * layers into kept and live ranges and sets the frame flags once per drag. drawnExtent bounds a
 * layer's pixels from its content rectangle, and shiftableExtent adds the conditions for keeping
 * that region. wholeShift says whether a kept picture can be reused at a whole-pixel offset.
 */
#include "render/IRDragFrames.h"

#include "gfx/Bitmap.h"
#include "model/IRTargetLayer.h"
#include "render/IRRenderer.h"

#include <algorithm>
#include <cmath>

namespace IRDragFrames {

bool coversOnly(const IRTargetLayer& layer) {
  return layer.hidden() || (layer.blending() == 0 && !layer.clippedToPrevious());
}

bool castsShadow(const IRTargetLayer& layer, bool fast) {
  return !fast && layer.shadow() != IRKeys::layerShadowType::none;
}

bool drawsBeyond(const IRTargetLayer& layer, bool fast) {
  return layer.kind() == IRKeys::layerType::text || castsShadow(layer, fast);
}

bool drawsInBands(const IRTargetLayer& layer, bool fast) {
  return layer.kind() == IRKeys::layerType::userImage && coversOnly(layer) &&
         layer.opacity() == 1.0 && !castsShadow(layer, fast);
}

std::optional<IRPixelRect> drawnExtent(const IRRect& r, const IRTargetLayer& layer,
                                       const IRRect& area, bool fast) {
  if (r.isZero() || !(r.width > 0) || !(r.height > 0))
    return std::nullopt;
  double halfWidth = r.width / 2, halfHeight = r.height / 2;
  // A rotated layer gets a square whose half side is half the diagonal, which holds it at any
  // angle about its centre: a 30 by 40 rectangle gives 25 each way.
  if (layer.rotation() != 0)
    halfWidth = halfHeight = std::hypot(halfWidth, halfHeight);
  // Two pixels for antialiasing, plus 6% of the area's shorter side for text or a shadow: on a 512
  // by 256 area that is 0.06 * 256 + 2 = 17.36.
  const double margin =
      (drawsBeyond(layer, fast) ? 0.06 * std::min(area.width, area.height) : 0) + 2;
  const double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  const double left = std::floor(cx - halfWidth - margin),
               top = std::floor(cy - halfHeight - margin);
  const double right = std::ceil(cx + halfWidth + margin),
               bottom = std::ceil(cy + halfHeight + margin);
  // Spans of a million pixels or more, and NaN or infinite bounds, fail this test and give none,
  // so the int casts below stay in range.
  if (!(right - left < 1e6 && bottom - top < 1e6 && std::abs(left) < 1e6 && std::abs(top) < 1e6))
    return std::nullopt;
  return IRPixelRect{int(left), int(top), int(right - left), int(bottom - top)};
}

std::optional<IRPixelRect> shiftableExtent(const IRTargetLayer& layer, const IRRect& area,
                                           int pictureWidth, int pictureHeight,
                                           const IRRenderCache& cache, bool fast) {
  const auto kind = layer.kind();
  if (!coversOnly(layer) || layer.hidden() || layer.rotation() != 0 ||
      (kind != IRKeys::layerType::text && kind != IRKeys::layerType::userImage &&
       kind != IRKeys::layerType::applicationPatch))
    return std::nullopt;
  const auto extent =
      drawnExtent(IRRenderer::contentRect(layer, area.x, area.y, area.width, area.height, cache),
                  layer, area, fast);
  // The kept region may hold at most four times the larger of the picture's and the icon area's
  // pixel counts, and no side beyond the bitmap limit.
  if (!extent || extent->width > gfx::Bitmap::kMaxSide || extent->height > gfx::Bitmap::kMaxSide ||
      double(extent->width) * extent->height >
          4.0 * std::max(double(pictureWidth) * pictureHeight, area.width * area.height))
    return std::nullopt;
  return extent;
}

std::optional<Shift> wholeShift(const Placement& kept, const IRTargetLayer& layer,
                                const IRRect& area) {
  if (layer.layerScale() != kept.scale)
    return std::nullopt;
  const double dx = (layer.centerX() - kept.centerX) * area.width;
  const double dy = (layer.centerY() - kept.centerY) * area.height;
  // Centres are fractions of the area: moving centreX from 0.25 to 0.5 on a 256-wide area gives 64
  // pixels. A remainder over a thousandth of a pixel either way gives none.
  if (std::abs(dx - std::round(dx)) > 1e-3 || std::abs(dy - std::round(dy)) > 1e-3)
    return std::nullopt;
  return Shift{int(std::round(dx)), int(std::round(dy))};
}

int bandRows(int partWidth) {
  constexpr int kBandBytes = 256 * 1024; // of each picture a band touches
  // About 256 KiB per band at 4 bytes a pixel. A width of 1024 gives 64 rows, 2048 gives 32, and
  // 8192 gives 8, which is raised to the floor of 16.
  return std::clamp(kBandBytes / (4 * std::max(1, partWidth)), 16, 64);
}

Plan plan(const IRLayerList& layers, std::size_t dragged, bool moveOnly, bool fast,
          bool maskFromBelow) {
  Plan p;
  p.dragged = dragged;
  p.liveFrom = dragged + 1;
  if (dragged >= layers.size())
    return p;
  const IRTargetLayer& layer = *layers[dragged];
  // The dragged layer hands no clip up (a text, picture or patch layer never does), so the
  // layers above see the same run state whatever its place.
  if (layer.kind() != IRKeys::layerType::shape && layer.kind() != IRKeys::layerType::fixedImage)
    while (p.liveFrom < layers.size() && coversOnly(*layers[p.liveFrom]))
      ++p.liveFrom;
  p.partialFrames = true;
  bool liveAbove = false; // layers drawn each frame over the dragged one
  for (std::size_t i = p.liveFrom; i < layers.size(); ++i)
    if (!layers[i]->hidden()) {
      liveAbove = true;
      if (castsShadow(*layers[i], fast))
        p.partialFrames = false;
    }
  const bool moves = moveOnly || layer.kind() == IRKeys::layerType::text;
  const bool canKeep = !maskFromBelow;
  // A mask from below rules out keeping any picture. Otherwise a moving or text layer keeps one,
  // and a resized layer keeps one only when it is redrawn alone.
  p.redrawAlone = canKeep && liveAbove && p.partialFrames && !drawsInBands(layer, fast);
  p.keepsPicture = canKeep && (moves || p.redrawAlone);
  return p;
}

} // namespace IRDragFrames
