#include "ui/editorRendering.h"

#include "gfx/graphics.h"
#include "model/IRDocument.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRTextLayer.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace {

// Draws layers [from, to) of the options' target as drawIcon would, continuing from the run
// state (clips handed up, patch budget) the options already hold.
void drawLayers(gfx::Graphics& g, IRRenderingOptions& options, const IRLayerList& layers,
                size_t from, size_t to) {
  options.CGContext = &g;
  g.saveState();
  options.drawingChain.push_back(options.target.get());
  for (size_t i = from; i < to && i < layers.size(); ++i)
    if (!layers[i]->hidden())
      IRRenderer::drawLayer(*layers[i], g, options);
  options.drawingChain.pop_back();
  g.restoreState();
}

// A layer that only covers what lies below it: its result over any backdrop is the same
// picture laid over that backdrop.
bool coversOnly(const IRTargetLayer& layer) {
  return layer.hidden() || (layer.blending() == 0 && !layer.clippedToPrevious());
}

// The graphics' pixels as a surface of their own (kept layers), and painted back device pixel
// for device pixel: SOURCE replaces everything, OVER lays the kept pixels over what is there.
std::optional<gfx::CairoSurface> copyOfPixels(const gfx::Graphics& g) {
  cairo_surface_t* from = cairo_get_target(g.cairoContext());
  cairo_surface_flush(from);
  auto made = gfx::createImageSurface(CAIRO_FORMAT_ARGB32, g.width(), g.height(),
                                      "editorRendering.copyOfPixels");
  if (!made)
    return std::nullopt;
  cairo_surface_t* to = made->get();
  cairo_surface_flush(to);
  const int fromStride = cairo_image_surface_get_stride(from);
  const int toStride = cairo_image_surface_get_stride(to);
  const unsigned char* source = cairo_image_surface_get_data(from);
  unsigned char* target = cairo_image_surface_get_data(to);
  if (!source || !target)
    return std::nullopt;
  for (int y = 0; y < g.height(); ++y)
    std::memcpy(target + size_t(y) * size_t(toStride), source + size_t(y) * size_t(fromStride),
                size_t(g.width()) * 4);
  cairo_surface_mark_dirty(to);
  return std::move(made.value());
}

void paintPixels(gfx::Graphics& g, const gfx::CairoSurface& pixels, cairo_operator_t op) {
  cairo_t* cr = g.cairoContext();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, op);
  cairo_set_source_surface(cr, pixels.get(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

// The graphics' pixels as a QImage of its own. cairo's ARGB32 is Qt's ARGB32_Premultiplied;
// the editor's images are RGBA8888_Premultiplied like every core picture the editor shows.
QImage imageOf(const gfx::Graphics& g, qreal ratio) {
  cairo_surface_t* surface = cairo_get_target(g.cairoContext());
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data)
    return {};
  QImage image = QImage(data, g.width(), g.height(), cairo_image_surface_get_stride(surface),
                        QImage::Format_ARGB32_Premultiplied)
                     .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  image.setDevicePixelRatio(ratio);
  return image;
}

// A layer whose picture can be shifted: it covers what lies below and hands no clip up. Its
// drawn extent with a margin for the shadow must lie inside the picture, so that nothing
// shifted into view was cut off when it was drawn.
bool canShift(IRTargetLayer& layer, const IRRect& area, int width, int height) {
  const auto kind = layer.kind();
  if (!coversOnly(layer) || layer.hidden() ||
      (kind != IRKeys::layerType::text && kind != IRKeys::layerType::userImage &&
       kind != IRKeys::layerType::applicationPatch))
    return false;
  const IRRect r = IRRenderer::contentRect(layer, area.x, area.y, area.width, area.height);
  if (r.isZero() || layer.rotation() != 0)
    return false;
  const double margin = 0.06 * std::min(area.width, area.height);
  return r.x - margin >= 0 && r.y - margin >= 0 && r.x + r.width + margin <= width &&
         r.y + r.height + margin <= height;
}

std::shared_ptr<IRRenderingOptions> copyOf(const IRRenderingOptions& options) {
  auto copy = options.clone();
  if (options.patchBudget)
    copy->patchBudget = std::make_shared<IRRenderingOptions::PatchBudget>(*options.patchBudget);
  return copy;
}

} // namespace

struct editorRendering::cache {
  std::weak_ptr<IRTargetLayer> gestureLayer;
  bool gesture = false;
  bool moveOnly = false;

  // What the kept pictures were drawn for.
  bool valid = false;
  const IRTargetDescription* target = nullptr;
  size_t layerCount = 0;
  size_t index = 0;
  QSize pixels;
  IRRect area;
  bool fast = false;

  std::optional<gfx::CairoSurface> below;           // layers under the dragged one
  std::shared_ptr<IRRenderingOptions> belowOptions; // the run state after them
  // The layers over it that only cover what lies below, up to the first that does more (a
  // clipped or blended layer): those from `liveFrom` on are drawn every frame, continuing
  // from the run state `aboveOptions`.
  std::optional<gfx::CairoSurface> above;
  size_t liveFrom = 0;
  std::shared_ptr<IRRenderingOptions> aboveOptions;
  // The moved layer's own picture, drawn where the layer stood at the first frame.
  struct movingLayer {
    gfx::CairoSurface pixels;
    double centerX = 0, centerY = 0;
    IRRect textRect; // where a text layer was measured then
  };
  std::optional<movingLayer> moving;
  bool shifted = false;
  std::optional<gfx::Graphics> frame; // reused between frames

  QRectF pictureRect;                               // the picture's part of the canvas, in points
  std::map<const IRTargetLayer*, QRectF> textRects; // canvas points, from the last rendering
};

editorRendering::editorRendering() : mCache(std::make_unique<cache>()) {}
editorRendering::~editorRendering() = default;

void editorRendering::beginGesture(const std::shared_ptr<IRTargetLayer>& layer, bool moveOnly) {
  mCache->gestureLayer = layer;
  mCache->moveOnly = moveOnly;
  mCache->gesture = layer != nullptr;
  mCache->valid = false;
}

void editorRendering::endGesture() {
  mCache->gesture = false;
  mCache->gestureLayer.reset();
  mCache->valid = false;
  mCache->below.reset();
  mCache->above.reset();
  mCache->aboveOptions.reset();
  mCache->moving.reset();
  mCache->belowOptions.reset();
}

bool editorRendering::inGesture() const {
  return mCache->gesture;
}

bool editorRendering::lastFrameShifted() const {
  return mCache->shifted;
}

QRectF editorRendering::lastPictureRect() const {
  return mCache->pictureRect;
}

bool editorRendering::drawShifted(cache& c, gfx::Graphics& g, IRRenderingOptions& options,
                                  IRTargetLayer& layer, const IRRect& area) {
  if (!c.moving)
    return false;
  const double dx = (layer.centerX() - c.moving->centerX) * area.width;
  const double dy = (layer.centerY() - c.moving->centerY) * area.height;
  if (std::abs(dx - std::round(dx)) > 1e-3 || std::abs(dy - std::round(dy)) > 1e-3)
    return false; // not a whole number of device pixels: drawn afresh
  g.saveState();
  options.CGContext = &g;
  options.applyMaskToContext();
  cairo_t* cr = g.cairoContext();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, c.moving->pixels.get(), std::round(dx), std::round(dy));
  cairo_paint(cr);
  cairo_restore(cr);
  g.restoreState();
  if (layer.kind() == IRKeys::layerType::text) {
    IRRect moved = c.moving->textRect;
    moved.x += std::round(dx);
    moved.y += std::round(dy);
    static_cast<IRTextLayer&>(layer).calcRect = moved;
  }
  return true;
}

QImage editorRendering::render(const IRDocument& document, const QRectF& iconArea,
                               const QRectF& visible, qreal ratio, bool fast) {
  cache& c = *mCache;
  const auto target = document.currentTarget();
  const QRectF shown = visible.intersected(iconArea);
  const int width = int(std::ceil(shown.width() * ratio - 1e-6));
  const int height = int(std::ceil(shown.height() * ratio - 1e-6));
  c.pictureRect = shown;
  if (!target || width <= 0 || height <= 0)
    return {};
  const IRRect area{(iconArea.x() - shown.x()) * ratio, (iconArea.y() - shown.y()) * ratio,
                    iconArea.width() * ratio, iconArea.height() * ratio};
  const auto options =
      IRRenderer::prepareOptions(document, IRKeys::renderingMode::editor, area, 144);
  options->target = target;
  options->optimizeForSpeed = fast;
  if (fast)
    options->scalingMode = int(gfx::InterpolationQuality::None);
  options->patchBudget = std::make_shared<IRRenderingOptions::PatchBudget>();

  const IRLayerList layers = target->allLayers();
  const QSize pixels(width, height);
  if (!c.frame || c.frame->width() != width || c.frame->height() != height) {
    auto made = gfx::Graphics::create(width, height);
    if (!made)
      return {};
    c.frame.emplace(std::move(made.value()));
  }
  gfx::Graphics& g = *c.frame;
  const gfx::Rect whole{0, 0, double(width), double(height)};

  c.shifted = false;
  // The dragged layer's place in the stack, when a gesture runs on this target.
  std::optional<size_t> dragged;
  if (c.gesture)
    if (const auto layer = c.gestureLayer.lock(); layer && layer->target() == target) {
      const std::int64_t at = target->layerIndex(*layer);
      if (at >= 0)
        dragged = size_t(at);
    }

  if (!dragged) {
    c.valid = false;
    g.clearRect(whole);
    drawLayers(g, *options, layers, 0, layers.size());
  } else {
    const size_t k = *dragged;
    const bool keep = c.valid && c.target == target.get() && c.layerCount == layers.size() &&
                      c.index == k && c.pixels == pixels && c.area == area && c.fast == fast;
    if (!keep) {
      c.valid = false;
      g.clearRect(whole);
      drawLayers(g, *options, layers, 0, k);
      c.below = copyOfPixels(g);
      if (!c.below)
        return {};
      c.belowOptions = copyOf(*options);
      c.above.reset();
      c.aboveOptions = copyOf(*c.belowOptions);
      // The dragged layer hands no clip up (a text, picture or patch layer never does), so
      // the layers above see the same run state whatever its place.
      c.liveFrom = k + 1;
      if (layers[k]->kind() != IRKeys::layerType::shape &&
          layers[k]->kind() != IRKeys::layerType::fixedImage)
        while (c.liveFrom < layers.size() && coversOnly(*layers[c.liveFrom]))
          ++c.liveFrom;
      if (c.liveFrom > k + 1) {
        auto over = gfx::Graphics::create(width, height);
        if (!over)
          return {};
        drawLayers(*over, *c.aboveOptions, layers, k + 1, c.liveFrom);
        c.above = copyOfPixels(*over);
        if (!c.above)
          return {};
      }
      c.moving.reset();
      if (c.moveOnly && !c.belowOptions->contentMask() &&
          canShift(*layers[k], area, width, height)) {
        auto alone = gfx::Graphics::create(width, height);
        if (!alone)
          return {};
        auto own = copyOf(*c.belowOptions);
        own->flushRunVariables(); // the clip from below is applied when it is laid down
        drawLayers(*alone, *own, layers, k, k + 1);
        if (auto picture = copyOfPixels(*alone)) {
          IRRect textRect;
          if (layers[k]->kind() == IRKeys::layerType::text)
            textRect = static_cast<const IRTextLayer&>(*layers[k]).calcRect;
          c.moving = cache::movingLayer{std::move(*picture), layers[k]->centerX(),
                                        layers[k]->centerY(), textRect};
        }
      }
      c.valid = true;
      c.target = target.get();
      c.layerCount = layers.size();
      c.index = k;
      c.pixels = pixels;
      c.area = area;
      c.fast = fast;
    }
    paintPixels(g, *c.below, CAIRO_OPERATOR_SOURCE);
    auto frameOptions = copyOf(*c.belowOptions);
    frameOptions->CGContext = &g;
    c.shifted = drawShifted(c, g, *frameOptions, *layers[k], area);
    if (!c.shifted)
      drawLayers(g, *frameOptions, layers, k, k + 1);
    if (c.above) {
      paintPixels(g, *c.above, CAIRO_OPERATOR_OVER);
      auto liveOptions = copyOf(*c.aboveOptions);
      drawLayers(g, *liveOptions, layers, c.liveFrom, layers.size());
    } else {
      drawLayers(g, *frameOptions, layers, k + 1, layers.size());
    }
  }

  c.textRects.clear();
  for (const auto& layer : layers)
    if (layer->kind() == IRKeys::layerType::text) {
      const IRRect r = static_cast<const IRTextLayer&>(*layer).calcRect;
      c.textRects[layer.get()] = r.isZero()
                                     ? QRectF()
                                     : QRectF(r.x / ratio + shown.x(), r.y / ratio + shown.y(),
                                              r.width / ratio, r.height / ratio);
    }

  if (!g.isValid())
    return {};
  return imageOf(g, ratio);
}

QRectF editorRendering::layerRect(IRTargetLayer& layer, const QRectF& iconArea) const {
  if (layer.kind() == IRKeys::layerType::text) {
    const auto found = mCache->textRects.find(&layer);
    return found == mCache->textRects.end() ? QRectF() : found->second;
  }
  const IRRect r = IRRenderer::contentRect(layer, iconArea.x(), iconArea.y(), iconArea.width(),
                                           iconArea.height());
  return {r.x, r.y, r.width, r.height};
}

void editorRendering::setLayerRect(IRTargetLayer& layer, const QRectF& rect,
                                   const QRectF& iconArea) {
  IRRenderer::setContentRect(layer, {rect.x(), rect.y(), rect.width(), rect.height()},
                             {iconArea.x(), iconArea.y(), iconArea.width(), iconArea.height()});
}
