// Compositing of one layer over what is already drawn, and the one dispatch on its kind.
#include "gfx/graphics.h"
#include "model/IRApplicationPatcher.h"
#include "model/IRLayerFixedImage.h"
#include "model/IRShapeLayer.h"
#include "model/IRTextLayer.h"
#include "model/IRUserImageLayer.h"
#include "render/IRKeptGroups.h"
#include "render/IRLayerKinds.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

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

// The kind's own content. kind() is fixed by the class that IRKeys::correctLayerOfType made,
// so the cast always names the object's real class.
void drawContent(const IRTargetLayer& layer, gfx::Graphics& g, IRRenderingOptions& options) {
  using Kind = IRKeys::layerType;
  switch (layer.kind()) {
  case Kind::shape:
    return IRRenderer::draw(static_cast<const IRShapeLayer&>(layer), g, options);
  case Kind::text:
    return IRRenderer::draw(static_cast<const IRTextLayer&>(layer), g, options);
  case Kind::userImage:
    return IRRenderer::draw(static_cast<const IRUserImageLayer&>(layer), g, options);
  case Kind::fixedImage:
    return IRRenderer::draw(static_cast<const IRLayerFixedImage&>(layer), g, options);
  case Kind::applicationPatch:
    return IRRenderer::draw(static_cast<const IRApplicationPatcher&>(layer), g, options);
  case Kind::generic:
    return;
  }
}

std::optional<gfx::Graphics::PixelCopy> snapshotOf(const gfx::Graphics& g) {
  auto shot = g.copyPixels();
  if (!shot)
    return std::nullopt;
  return std::move(shot.value());
}

// How one layer is composited: whether it needs a group of its own, and for clipped layers
// what lay below before it was drawn.
struct LayerComposite {
  std::int64_t blend = 0;
  bool group = false;
  std::optional<gfx::Graphics::PixelCopy> below;
};

// Puts the layer's opacity, blend mode and shadow into the graphics' state, where the group
// (or the painting itself) takes them from.
LayerComposite beginComposite(const IRTargetLayer& layer, gfx::Graphics& g,
                              const IRRenderingOptions& options, const gfx::Rect& R) {
  LayerComposite c;
  if (layer.clippedToPrevious()) {
    c.below = snapshotOf(g);
    c.group = true;
  }
  c.blend = layer.blending();
  if (c.blend == kCombined) {
    if (!c.below)
      c.below = snapshotOf(g);
    g.setBlendMode(gfx::BlendMode::Normal);
    // A clipped layer clears only inside its clip (drawLayer, once the clip holds): what lies
    // outside stays as it was, as for every clipped layer.
    if (!layer.clippedToPrevious())
      g.clearRect(R);
    c.group = true;
  } else {
    if (c.blend != 0)
      c.group = true;
    g.setBlendMode(blendFromNumber(c.blend));
  }
  const double layerOpacity = layer.opacity();
  if (layerOpacity != 1.0)
    c.group = true;
  g.setAlpha(layerOpacity);

  if (!options.optimizeForSpeed)
    if (const auto spec = shadowFor(layer.shadow())) {
      const double m = options.referenceLength();
      g.setShadow({0, spec->offsetY * m}, spec->blur * m, RGBAColor{0, 0, 0, spec->alpha},
                  options.draft);
      c.group = true;
    }
  return c;
}

// Whether the rectangle (the graphics' space) covers every pixel; the context is never turned
// where layers are composited.
bool coversBitmap(const gfx::Graphics& g, const gfx::Rect& r) {
  const gfx::Rect d = g.convertRectToDeviceSpace(r);
  return d.x <= 0 && d.y <= 0 && d.maxX() >= g.width() && d.maxY() >= g.height();
}

// A layer clipped to the one below keeps only what lies over the content below, in
// proportion to its coverage.
void keepOnlyOverBelow(gfx::Graphics& g, const gfx::Rect& R, LayerComposite& c) {
  g.setBlendMode(gfx::BlendMode::Normal);
  g.setAlpha(1.0);
  g.clearShadow();
  // The "Combined" tint in one pass, the same pixels as the steps below.
  if (c.blend == kCombined && c.below && coversBitmap(g, R) && g.drawColorTint(*c.below))
    return;
  std::optional<gfx::Graphics::PixelCopy> mixed = snapshotOf(g);
  g.clearRect(R);
  const gfx::Rect F{0, 0, double(g.width()), double(g.height())};
  if (c.blend == kCombined && c.below && mixed) {
    g.drawCopy(*c.below, F);
    g.setBlendMode(gfx::BlendMode::Color);
    g.drawCopy(*mixed, F);
    g.setBlendMode(gfx::BlendMode::Multiply);
    g.drawCopy(*mixed, F);
    mixed = snapshotOf(g);
    g.setBlendMode(gfx::BlendMode::Normal);
    g.clearRect(R);
  }
  if (c.below)
    g.drawCopy(*c.below, F);
  if (mixed) {
    g.setBlendMode(gfx::BlendMode::SourceAtop);
    g.drawCopy(*mixed, F);
  }
}

// Hands up the clip a layer handed up when its group was kept.
void handUpKeptClip(const IRKeptGroups::Group& kept, IRRenderingOptions& options) {
  options.setContentPath(kept.contentPath);
  options.setContentMask(kept.contentMask);
  options.maskRect = kept.maskRect;
}

// A clipped layer in the "Combined" blending whose drawing is kept (a drag's frames) tints
// what lies below in one pass that reads the kept drawing where it would be composited: the
// pixels of the steps below, without copying what lay below, clearing and compositing.
bool drawKeptTint(const IRTargetLayer& layer, gfx::Graphics& g, IRRenderingOptions& options,
                  const gfx::Rect& R) {
  if (layer.blending() != kCombined || !layer.clippedToPrevious() || !options.keptGroups ||
      layer.opacity() != 1.0 || (!options.optimizeForSpeed && shadowFor(layer.shadow())) ||
      !coversBitmap(g, R))
    return false;
  const IRKeptGroups::Group* kept = options.keptGroups->find(layer);
  if (!kept)
    return false;
  g.saveState();
  g.setBlendMode(gfx::BlendMode::Normal);
  g.setAlpha(1.0);
  options.applyMaskToContext();
  const bool tinted = g.drawColorTintOfGroup(kept->drawing);
  g.restoreState();
  if (!tinted)
    return false;
  handUpKeptClip(*kept, options);
  return true;
}

} // namespace

void IRRenderer::drawLayer(const IRTargetLayer& layer, gfx::Graphics& g,
                           IRRenderingOptions& options) {
  const gfx::Rect R = options.layerRect();
  if (drawKeptTint(layer, g, options, R))
    return;
  g.saveState();
  LayerComposite composite = beginComposite(layer, g, options, R);
  // The clip or mask handed up by the layer below applies to the group as a whole.
  options.applyMaskToContext();
  if (composite.blend == kCombined && layer.clippedToPrevious())
    g.clearRect(R);
  const IRKeptGroups* keptGroups = composite.group ? options.keptGroups.get() : nullptr;
  if (const IRKeptGroups::Group* kept = keptGroups ? keptGroups->find(layer) : nullptr) {
    g.compositeGroup(kept->drawing);
    handUpKeptClip(*kept, options);
  } else {
    if (composite.group)
      g.beginTransparencyGroup(R);
    drawContent(layer, g, options);
    // Opacity, blend mode and shadow, applied to the whole group.
    if (keptGroups && !g.hasPaintWindow())
      options.keptGroups->keep(layer, {g.endTransparencyGroupKeeping(), options.contentPath(),
                                       options.contentMask(), options.maskRect});
    else if (composite.group)
      g.endTransparencyGroup();
  }
  if (layer.clippedToPrevious())
    keepOnlyOverBelow(g, R, composite);
  g.restoreState();
}

IRRect IRRenderer::contentRect(const IRTargetLayer& layer, double left, double top, double width,
                               double height, const IRRenderCache& cache) {
  using Kind = IRKeys::layerType;
  const IRRect area{left, top, width, height};
  switch (layer.kind()) {
  case Kind::text:
    return contentRect(static_cast<const IRTextLayer&>(layer), cache);
  case Kind::userImage:
    return contentRect(static_cast<const IRUserImageLayer&>(layer), area, cache);
  case Kind::applicationPatch:
    return getRect(static_cast<const IRApplicationPatcher&>(layer), area);
  case Kind::shape:
  case Kind::fixedImage:
  case Kind::generic:
    return {};
  }
  return {};
}

void IRRenderer::setContentRect(IRTargetLayer& layer, const IRRect& newRect, const IRRect& iconArea,
                                const IRRenderCache& cache) {
  using Kind = IRKeys::layerType;
  switch (layer.kind()) {
  case Kind::text:
    return setContentRect(static_cast<IRTextLayer&>(layer), newRect, iconArea);
  case Kind::userImage:
    return setContentRect(static_cast<IRUserImageLayer&>(layer), newRect, iconArea, cache);
  case Kind::applicationPatch:
    return setContentRect(static_cast<IRApplicationPatcher&>(layer), newRect, iconArea);
  case Kind::shape:
  case Kind::fixedImage:
  case Kind::generic:
    return;
  }
}
