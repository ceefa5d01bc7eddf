// Compositing of one layer over what is already drawn, and the dispatch to the layer kinds.
#include "model/IRApplicationPatcher.h"
#include "model/IRLayerFixedImage.h"
#include "model/IRShapeLayer.h"
#include "model/IRTextLayer.h"
#include "model/IRUserImageLayer.h"
#include "render/IRRenderingOptions.h"
#include "render/graphics.h"

#include <optional>

namespace {

constexpr std::int64_t kCombined = 18; // the palette's "Combined" blending

struct ShadowSpec {
  double offsetY, blur, alpha; // multiples of the reference length; alpha of black
};

std::optional<ShadowSpec> shadowFor(IRKeys::layerShadowType type) {
  switch (type) {
  case IRKeys::layerShadowType::macShape:
    return ShadowSpec{-0.01, 0.016, 0.2};
  case IRKeys::layerShadowType::macContent:
    return ShadowSpec{-0.01, 0.01, 0.4};
  case IRKeys::layerShadowType::macEngraved:
    return ShadowSpec{0.005, 0.005, 0.4};
  default:
    return std::nullopt;
  }
}

gfx::BlendMode blendFromNumber(std::int64_t number) {
  if (number < 0 || number > 27)
    return gfx::BlendMode::Normal;
  return gfx::blendModeFromNumber(int(number)).value_or(gfx::BlendMode::Normal);
}

void drawContent(IRTargetLayer& layer, gfx::Graphics& g, IRRenderingOptions& options) {
  if (auto* shape = dynamic_cast<IRShapeLayer*>(&layer))
    shape->Event_draw(g, options);
  else if (auto* text = dynamic_cast<IRTextLayer*>(&layer))
    text->Event_draw(g, options);
  else if (auto* image = dynamic_cast<IRUserImageLayer*>(&layer))
    image->Event_draw(g, options);
  else if (auto* artwork = dynamic_cast<IRLayerFixedImage*>(&layer))
    artwork->Event_draw(g, options);
  else if (auto* patch = dynamic_cast<IRApplicationPatcher*>(&layer))
    patch->Event_draw(g, options);
}

} // namespace

void IRTargetLayer::draw(gfx::Graphics& g, IRRenderingOptions& options) {
  g.saveState();
  const gfx::Rect R = options.layerRect();
  std::optional<gfx::Bitmap> below;
  bool group = false;
  const auto snapshotSurface = [&g]() -> std::optional<gfx::Bitmap> {
    auto shot = g.snapshot();
    if (!shot)
      return std::nullopt;
    return std::move(shot.value());
  };

  if (clippedToPrevious()) {
    below = snapshotSurface();
    group = true;
  }
  const std::int64_t blend = blending();
  if (blend == kCombined) {
    if (!below)
      below = snapshotSurface();
    g.setBlendMode(gfx::BlendMode::Normal);
    g.clearRect(R);
    group = true;
  } else {
    if (blend != 0)
      group = true;
    g.setBlendMode(blendFromNumber(blend));
  }
  const double layerOpacity = opacity();
  if (layerOpacity != 1.0)
    group = true;
  g.setAlpha(layerOpacity);

  if (!IRRenderingOptions::optimizeForSpeed)
    if (const auto spec = shadowFor(shadow())) {
      const double m = options.referenceLength();
      g.setShadow({0, spec->offsetY * m}, spec->blur * m, RGBAColor{0, 0, 0, spec->alpha});
      group = true;
    }

  options.applyMaskToContext();
  if (group)
    g.beginTransparencyGroup(R);
  drawContent(*this, g, options);
  if (group)
    g.endTransparencyGroup();

  if (clippedToPrevious()) {
    // The layer keeps only what lies over the content below, in proportion to its coverage.
    std::optional<gfx::Bitmap> mixed = snapshotSurface();
    g.setBlendMode(gfx::BlendMode::Normal);
    g.setAlpha(1.0);
    g.clearShadow();
    g.clearRect(R);
    const gfx::Rect F{0, 0, double(g.width()), double(g.height())};
    if (blend == kCombined && below && mixed) {
      g.drawImage(*below, F);
      g.setBlendMode(gfx::BlendMode::Color);
      g.drawImage(*mixed, F);
      g.setBlendMode(gfx::BlendMode::Multiply);
      g.drawImage(*mixed, F);
      mixed = snapshotSurface();
      g.setBlendMode(gfx::BlendMode::Normal);
      g.clearRect(R);
    }
    if (below)
      g.drawImage(*below, F);
    if (mixed) {
      g.setBlendMode(gfx::BlendMode::SourceAtop);
      g.drawImage(*mixed, F);
    }
  }
  g.restoreState();
}

IRRect IRTargetLayer::contentRect(double left, double top, double width, double height) {
  if (auto* text = dynamic_cast<IRTextLayer*>(this))
    return text->Event_contentRect(left, top, width, height);
  if (auto* image = dynamic_cast<IRUserImageLayer*>(this))
    return image->Event_contentRect(left, top, width, height);
  if (auto* patch = dynamic_cast<IRApplicationPatcher*>(this))
    return patch->Event_contentRect(left, top, width, height);
  return {};
}

void IRTargetLayer::setContentRect(const IRRect& newRect, const IRRect& iconArea) {
  if (auto* text = dynamic_cast<IRTextLayer*>(this))
    text->Event_setContentRect(newRect, iconArea);
  else if (auto* image = dynamic_cast<IRUserImageLayer*>(this))
    image->Event_setContentRect(newRect, iconArea);
  else if (auto* patch = dynamic_cast<IRApplicationPatcher*>(this))
    patch->Event_setContentRect(newRect, iconArea);
}
