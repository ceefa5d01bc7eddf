#include "ui/editorRendering.h"

#include "gfx/OccupiedBox.h"
#include "gfx/PictureMemory.h"
#include "gfx/graphics.h"
#include "model/IRDocument.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRTextLayer.h"
#include "render/IRDragFrames.h"
#include "render/IRKeptGroups.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

#include <algorithm>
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

QRect toQRect(const IRPixelRect& r) {
  return QRect(r.x, r.y, r.width, r.height);
}

std::optional<QRect> toQRect(const std::optional<IRPixelRect>& r) {
  return r ? std::optional<QRect>(toQRect(*r)) : std::nullopt;
}

// Copies the ARGB32 pixels of `part` (of `from`) to `at` (in `to`).
void copyRect(const unsigned char* from, std::size_t fromStride, const QRect& part,
              unsigned char* to, std::size_t toStride, QPoint at) {
  for (int y = 0; y < part.height(); ++y)
    std::memcpy(to + std::size_t(at.y() + y) * toStride + std::size_t(at.x()) * 4,
                from + std::size_t(part.y() + y) * fromStride + std::size_t(part.x()) * 4,
                std::size_t(part.width()) * 4);
}

// The pixels of `part` (within the surface) as a surface of their own.
std::optional<gfx::CairoSurface> copyOfPart(cairo_surface_t* from, const QRect& part) {
  cairo_surface_flush(from);
  auto made = gfx::createImageSurface(CAIRO_FORMAT_ARGB32, part.width(), part.height(),
                                      "editorRendering.copyOfPart");
  if (!made)
    return std::nullopt;
  cairo_surface_t* to = made->get();
  cairo_surface_flush(to);
  const unsigned char* source = cairo_image_surface_get_data(from);
  unsigned char* target = cairo_image_surface_get_data(to);
  if (part.isEmpty())
    return std::move(made.value());
  if (!source || !target)
    return std::nullopt;
  copyRect(source, std::size_t(cairo_image_surface_get_stride(from)), part, target,
           std::size_t(cairo_image_surface_get_stride(to)), {0, 0});
  cairo_surface_mark_dirty(to);
  return std::move(made.value());
}

// The graphics' pixels as a surface of their own, for the frame's graphics, which draw on (the
// layers below the dragged one, kept and laid down by paintPixels).
std::optional<gfx::CairoSurface> copyOfPixels(const gfx::Graphics& g) {
  return copyOfPart(cairo_get_target(g.cairoContext()), QRect(0, 0, g.width(), g.height()));
}

// Lays `pixels` down with their top-left pixel at `at` (device pixels from the top-left), with
// the blend mode given and whatever else the graphics' state holds (a clip, the painting
// window): Copy replaces what lies under them, Normal lays them over it.
void paintPixels(gfx::Graphics& g, const gfx::CairoSurface& pixels, gfx::BlendMode mode,
                 QPoint at = {}) {
  const int width = cairo_image_surface_get_width(pixels.get());
  const int height = cairo_image_surface_get_height(pixels.get());
  g.saveState();
  g.setBlendMode(mode);
  g.drawImage(pixels, {double(at.x()), double(g.height() - at.y() - height), double(width),
                       double(height)});
  g.restoreState();
}

// The graphics' pixels as a QImage of its own: cairo's ARGB32 is Qt's ARGB32_Premultiplied, the
// format Qt paints fastest, so this is a copy without conversion.
QImage imageOf(const gfx::Graphics& g, qreal ratio) {
  cairo_surface_t* surface = cairo_get_target(g.cairoContext());
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data)
    return {};
  QImage image = QImage(data, g.width(), g.height(), cairo_image_surface_get_stride(surface),
                        QImage::Format_ARGB32_Premultiplied)
                     .copy();
  image.setDevicePixelRatio(ratio);
  return image;
}

// The box of a picture's pixels that are not transparent, in its own pixels.
QRect opaqueBounds(const gfx::CairoSurface& pixels) {
  cairo_surface_t* surface = pixels.get();
  cairo_surface_flush(surface);
  const auto* words = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
  if (!words)
    return {};
  const auto box = gfx::occupiedBox(words, cairo_image_surface_get_width(surface),
                                    cairo_image_surface_get_height(surface),
                                    std::size_t(cairo_image_surface_get_stride(surface)) / 4);
  return box ? QRect(QPoint(box->x0, box->y0), QPoint(box->x1, box->y1)) : QRect();
}

std::shared_ptr<IRRenderingOptions> copyOf(const IRRenderingOptions& options) {
  auto copy = options.clone();
  if (options.patchBudget)
    copy->patchBudget = std::make_shared<IRRenderingOptions::PatchBudget>(*options.patchBudget);
  return copy;
}

// Copies the part `changed` of the graphics' pixels into `image`, its last picture (ARGB32
// premultiplied); false when the image's memory cannot be had.
bool copyPart(QImage& image, const gfx::Graphics& g, const QRect& changed) {
  const QRect part = changed.intersected(image.rect());
  if (part.isEmpty())
    return true;
  cairo_surface_t* surface = cairo_get_target(g.cairoContext());
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const auto stride = std::size_t(cairo_image_surface_get_stride(surface));
  uchar* bits = image.bits(); // a copy of its own when the picture is still shown somewhere
  if (!data || !bits)
    return false;
  copyRect(data, stride, part, bits, std::size_t(image.bytesPerLine()), part.topLeft());
  return true;
}

// A dragged layer's own picture, drawn where the layer stood and at the size it had then.
struct keptLayer {
  gfx::CairoSurface pixels;
  QPoint origin;                  // where its top-left pixel lies in the picture
  IRDragFrames::Placement placed; // where the layer stood
  IRRect textRect;                // where a text layer was measured then
  QRect bounds;                   // its pixels that are not transparent, in the picture
};

// How far (device pixels) the layer has moved from where its kept picture was drawn, when the
// picture can be laid down shifted by it (IRDragFrames::wholeShift).
std::optional<QPoint> wholeShift(const keptLayer& kept, const IRTargetLayer& layer,
                                 const IRRect& area) {
  const auto shift = IRDragFrames::wholeShift(kept.placed, layer, area);
  return shift ? std::optional<QPoint>(QPoint(shift->dx, shift->dy)) : std::nullopt;
}

// The moved layer drawn alone over `extent` (device pixels of the picture).
std::optional<keptLayer> keepAlone(const IRLayerList& layers, size_t k,
                                   const IRRenderingOptions& below, const IRRect& area,
                                   QRect extent) {
  IRTargetLayer& layer = *layers[k];
  // A text layer is measured as it draws; its place from the last rendering may be old, so it
  // is drawn again where it measures if it left the extent foreseen.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto alone = gfx::Graphics::create(extent.width(), extent.height());
    if (!alone)
      return std::nullopt;
    auto own = copyOf(below);
    own->flushRunVariables(); // the clip from below is applied when it is laid down
    own->iconArea = {area.x - extent.x(), area.y - extent.y(), area.width, area.height};
    drawLayers(*alone, *own, layers, k, k + 1);
    IRRect textRect;
    if (layer.kind() == IRKeys::layerType::text) {
      textRect = own->cache->textRect(layer);
      textRect.x += extent.x();
      textRect.y += extent.y();
      own->cache->setTextRect(layer, textRect);
      const auto measured =
          toQRect(IRDragFrames::drawnExtent(textRect, layer, area, below.optimizeForSpeed));
      if (!measured)
        return std::nullopt;
      if (!extent.contains(*measured)) {
        extent = *measured;
        continue;
      }
    }
    gfx::CairoSurface picture = alone->finishedPixels(); // no copy: `alone` is done
    const QRect bounds = opaqueBounds(picture).translated(extent.topLeft());
    return keptLayer{std::move(picture),
                     extent.topLeft(),
                     {layer.centerX(), layer.centerY(), layer.layerScale()},
                     textRect,
                     bounds};
  }
  return std::nullopt;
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
  std::optional<gfx::CairoSurface> above; // the box of their pixels that are not transparent
  QPoint aboveOrigin;                     // where that box lies in the picture
  size_t liveFrom = 0;
  std::shared_ptr<IRRenderingOptions> aboveOptions;
  // The moved layer's own picture, drawn where the layer stood at the first frame.
  std::optional<keptLayer> moving;
  bool shifted = false;
  std::optional<gfx::Graphics> frame; // reused between frames
  // What the renderings learnt about the layers (texts measured, pictures shown), kept from one
  // rendering to the next.
  std::shared_ptr<IRRenderCache> rendered = std::make_shared<IRRenderCache>();
  // The groups of the layers drawn each frame over the dragged one, kept from the frame's
  // first whole drawing.
  std::shared_ptr<IRKeptGroups> keptGroups;
  // The dragged layer's tinted picture, when colourised: tinted once a frame, not once a band.
  std::shared_ptr<IRKeptTint> keptTint;
  // Whether a frame may be drawn only where the dragged layer was or is, over the last frame:
  // nothing drawn each frame above it looks at pixels around its own (a shadow).
  bool partialFrames = false;
  bool redrawAlone = false; // the dragged layer's kept picture is made again when it no longer fits
  std::optional<QRect> lastExtent; // where the dragged layer drew in the last frame
  QRect redrawn;                   // the part of the last frame drawn again, empty for all
  double lastCenterX = 0, lastCenterY = 0;

  // The last picture handed out; a frame drawn again in part converts only that part into it.
  QImage image;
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
  mCache->lastExtent.reset();
  mCache->keptGroups.reset();
  mCache->keptTint.reset();
  gfx::releasePictureMemory(); // what the drag's frames kept for reuse
}

bool editorRendering::inGesture() const {
  return mCache->gesture;
}

bool editorRendering::lastFrameShifted() const {
  return mCache->shifted;
}

QRect editorRendering::lastRedrawnPart() const {
  return mCache->redrawn;
}

QRectF editorRendering::lastPictureRect() const {
  return mCache->pictureRect;
}

bool editorRendering::drawShifted(cache& c, gfx::Graphics& g, IRRenderingOptions& options,
                                  IRTargetLayer& layer, const IRRect& area) {
  const auto shift = c.moving ? wholeShift(*c.moving, layer, area) : std::nullopt;
  if (!shift)
    return false; // drawn afresh
  g.saveState();
  options.CGContext = &g;
  options.applyMaskToContext();
  paintPixels(g, c.moving->pixels, gfx::BlendMode::Normal, c.moving->origin + *shift);
  g.restoreState();
  if (layer.kind() == IRKeys::layerType::text) {
    IRRect moved = c.moving->textRect;
    moved.x += shift->x();
    moved.y += shift->y();
    c.rendered->setTextRect(layer, moved);
  }
  return true;
}

std::optional<QRect> editorRendering::shiftedExtent(const cache& c, const IRTargetLayer& layer,
                                                    const IRRect& area) {
  const auto shift = c.moving ? wholeShift(*c.moving, layer, area) : std::nullopt;
  if (!shift)
    return std::nullopt;
  return c.moving->bounds.translated(*shift);
}

std::optional<QRect> editorRendering::extentBeforeDrawing(const cache& c, IRTargetLayer& layer,
                                                          const IRRect& area) {
  if (const auto shifted = shiftedExtent(c, layer, area))
    return shifted;
  if (layer.kind() != IRKeys::layerType::text)
    return toQRect(IRDragFrames::drawnExtent(
        IRRenderer::contentRect(layer, area.x, area.y, area.width, area.height, *c.rendered), layer,
        area, c.fast));
  // A text layer is measured while it draws: where it was last, moved with its centre.
  IRRect r = c.rendered->textRect(layer);
  r.x += (layer.centerX() - c.lastCenterX) * area.width;
  r.y += (layer.centerY() - c.lastCenterY) * area.height;
  return toQRect(IRDragFrames::drawnExtent(r, layer, area, c.fast));
}

std::optional<QRect> editorRendering::extentAfterDrawing(const cache& c, IRTargetLayer& layer,
                                                         const IRRect& area) {
  if (c.shifted)
    return shiftedExtent(c, layer, area);
  return toQRect(IRDragFrames::drawnExtent(
      IRRenderer::contentRect(layer, area.x, area.y, area.width, area.height, *c.rendered), layer,
      area, c.fast));
}

void editorRendering::drawFrame(cache& c, gfx::Graphics& g, const IRLayerList& layers, size_t k,
                                const std::optional<QRect>& within) {
  if (within)
    g.setPaintWindow(
        gfx::Graphics::PixelWindow{within->x(), within->y(), within->width(), within->height()});
  paintPixels(g, *c.below, gfx::BlendMode::Copy);
  auto frameOptions = copyOf(*c.belowOptions);
  frameOptions->CGContext = &g;
  c.shifted = drawShifted(c, g, *frameOptions, *layers[k], c.area);
  if (!c.shifted) {
    frameOptions->keptTint = c.keptTint;
    drawLayers(g, *frameOptions, layers, k, k + 1);
    frameOptions->keptTint.reset();
  }
  if (c.above) {
    paintPixels(g, *c.above, gfx::BlendMode::Normal, c.aboveOrigin);
    auto liveOptions = copyOf(*c.aboveOptions);
    liveOptions->keptGroups = c.keptGroups;
    drawLayers(g, *liveOptions, layers, c.liveFrom, layers.size());
  } else {
    frameOptions->keptGroups = c.keptGroups;
    drawLayers(g, *frameOptions, layers, k + 1, layers.size());
  }
  g.setPaintWindow(std::nullopt);
}

bool editorRendering::drawFramePart(cache& c, gfx::Graphics& g, const IRLayerList& layers, size_t k,
                                    const QRect& part, QImage* into) {
  // A band's pixels stay in the processor's cache from one step of the frame to the next,
  // where the whole part (a dozen megabytes on a 2x screen) would go out to memory and back at
  // each of its steps. A band draws what the part draws there as long as nothing drawn looks
  // at pixels around its own: partial frames are drawn only then, and the dragged layer is laid
  // down from its kept picture, shadow included, or draws in bands (drawsInBands). Each band
  // goes into the picture handed out while it is still in the cache.
  bool copied = true;
  const auto draw = [&](const QRect& band) {
    drawFrame(c, g, layers, k, band);
    if (into)
      copied = copyPart(*into, g, band) && copied;
  };
  if (!shiftedExtent(c, *layers[k], c.area) && !IRDragFrames::drawsInBands(*layers[k], c.fast)) {
    draw(part);
    return copied;
  }
  const int rows = IRDragFrames::bandRows(part.width());
  for (int y = part.top(); y <= part.bottom(); y += rows)
    draw(QRect(part.x(), y, part.width(), std::min(rows, part.bottom() + 1 - y)));
  return copied;
}

QImage editorRendering::render(const IRDocument& document, const QRectF& iconArea,
                               const QRectF& visible, qreal ratio, bool fast) {
  cache& c = *mCache;
  QImage previous = std::move(c.image);
  c.image = QImage();
  std::optional<QRect> changed; // the part of the picture drawn again, when not all of it
  bool copiedIntoLast = false;  // and copied into `previous` as it was drawn
  c.redrawn = QRect();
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
  options->cache = c.rendered;
  options->optimizeForSpeed = fast;
  options->backingScale = ratio;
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

  options->draft = dragged.has_value();
  if (!dragged) {
    c.valid = false;
    g.clearRect(whole);
    drawLayers(g, *options, layers, 0, layers.size());
  } else {
    const size_t k = *dragged;
    // The dragged layer drawn alone where it is now, kept to be laid down shifted.
    const auto keepPicture = [&] {
      c.moving.reset();
      if (const auto extent =
              IRDragFrames::shiftableExtent(*layers[k], area, width, height, *c.rendered, fast))
        c.moving = keepAlone(layers, k, *c.belowOptions, area, toQRect(*extent));
    };
    const bool keep = c.valid && c.target == target.get() && c.layerCount == layers.size() &&
                      c.index == k && c.pixels == pixels && c.area == area && c.fast == fast;
    if (!keep) {
      c.valid = false;
      c.lastExtent.reset();
      g.clearRect(whole);
      drawLayers(g, *options, layers, 0, k);
      c.below = copyOfPixels(g);
      if (!c.below)
        return {};
      c.belowOptions = copyOf(*options);
      const IRDragFrames::Plan plan =
          IRDragFrames::plan(layers, k, c.moveOnly, fast, c.belowOptions->contentMask() != nullptr);
      c.above.reset();
      c.aboveOptions = copyOf(*c.belowOptions);
      c.liveFrom = plan.liveFrom;
      if (plan.keepsAbove()) {
        auto over = gfx::Graphics::create(width, height);
        if (!over)
          return {};
        drawLayers(*over, *c.aboveOptions, layers, k + 1, c.liveFrom);
        // Only the box of what they draw is kept and laid down each frame (laying transparent
        // pixels over others changes none of them).
        const gfx::CairoSurface drawn = over->finishedPixels();
        const QRect inked = opaqueBounds(drawn);
        c.above = copyOfPart(drawn.get(), inked);
        if (!c.above)
          return {};
        c.aboveOrigin = inked.topLeft();
      }
      c.moving.reset();
      c.keptGroups = std::make_shared<IRKeptGroups>();
      c.keptTint = std::make_shared<IRKeptTint>();
      c.partialFrames = plan.partialFrames;
      c.redrawAlone = plan.redrawAlone;
      if (plan.keepsPicture)
        keepPicture();
      c.valid = true;
      c.target = target.get();
      c.layerCount = layers.size();
      c.index = k;
      c.pixels = pixels;
      c.area = area;
      c.fast = fast;
    }
    IRTargetLayer& layer = *layers[k];
    // A layer whose kept picture no longer fits (resized, or moved by part of a pixel) is
    // drawn alone again where it is now, and that picture is laid down unshifted.
    if (keep && c.redrawAlone && c.moving && !shiftedExtent(c, layer, area))
      keepPicture();
    // Only what changed is drawn again: where the layer was in the last frame and where it is
    // now, the rest of the last frame staying as it is.
    const QRect picture(0, 0, width, height);
    std::optional<QRect> dirty;
    if (keep && c.partialFrames && c.lastExtent)
      if (const auto now = extentBeforeDrawing(c, layer, area))
        if (const QRect part = c.lastExtent->united(*now).intersected(picture); part != picture)
          dirty = part;
    // The last picture handed out takes the part drawn again, as it is drawn.
    const bool intoLast = previous.size() == pixels && previous.devicePixelRatio() == ratio &&
                          previous.format() == QImage::Format_ARGB32_Premultiplied;
    if (dirty)
      copiedIntoLast =
          drawFramePart(c, g, layers, k, *dirty, intoLast ? &previous : nullptr) && intoLast;
    else
      drawFrame(c, g, layers, k, std::nullopt);
    c.lastExtent = extentAfterDrawing(c, layer, area);
    if (dirty && (!c.lastExtent || !dirty->contains(c.lastExtent->intersected(picture)))) {
      drawFrame(c, g, layers, k, std::nullopt); // it drew beyond what was expected
      c.lastExtent = extentAfterDrawing(c, layer, area);
    } else {
      changed = dirty;
    }
    c.lastCenterX = layer.centerX();
    c.lastCenterY = layer.centerY();
  }

  c.textRects.clear();
  for (const auto& layer : layers)
    if (layer->kind() == IRKeys::layerType::text) {
      const IRRect r = c.rendered->textRect(*layer);
      c.textRects[layer.get()] = r.isZero()
                                     ? QRectF()
                                     : QRectF(r.x / ratio + shown.x(), r.y / ratio + shown.y(),
                                              r.width / ratio, r.height / ratio);
    }

  c.redrawn = changed.value_or(QRect());
  if (!g.isValid())
    return {};
  if (changed && copiedIntoLast)
    c.image = std::move(previous);
  else
    c.image = imageOf(g, ratio);
  return c.image;
}

QRectF editorRendering::layerRect(const IRTargetLayer& layer, const QRectF& iconArea) const {
  if (layer.kind() == IRKeys::layerType::text) {
    const auto found = mCache->textRects.find(&layer);
    return found == mCache->textRects.end() ? QRectF() : found->second;
  }
  const IRRect r = IRRenderer::contentRect(layer, iconArea.x(), iconArea.y(), iconArea.width(),
                                           iconArea.height(), *mCache->rendered);
  return {r.x, r.y, r.width, r.height};
}

void editorRendering::setLayerRect(IRTargetLayer& layer, const QRectF& rect,
                                   const QRectF& iconArea) const {
  IRRenderer::setContentRect(layer, {rect.x(), rect.y(), rect.width(), rect.height()},
                             {iconArea.x(), iconArea.y(), iconArea.width(), iconArea.height()},
                             *mCache->rendered);
}
