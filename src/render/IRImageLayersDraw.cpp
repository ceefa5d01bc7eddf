// Layers that draw pictures: the user's images, built-in artwork with its mask, and
// application patches that embed another target of the application icon.
#include "base/diag.h"
#include "gfx/graphics.h"
#include "model/IRApplicationPatcher.h"
#include "model/IRFiller.h"
#include "model/IRImageContainer.h"
#include "model/IRLayerFixedImage.h"
#include "model/IRTargetDescription.h"
#include "model/IRUserImageLayer.h"
#include "picture/DKPicture.h"
#include "render/IRKeptGroups.h"
#include "render/IRLayerKinds.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const std::shared_ptr<DKPicture>& dropHereGraphic() {
  static const std::shared_ptr<DKPicture> picture = DKPicture::imageNamed("UNFS");
  return picture;
}

gfx::Rect toContext(const IRRect& r, double graphicsHeight) {
  return {r.x, graphicsHeight - (r.y + r.height), r.width, r.height};
}

// A mask from artwork at a pixel size: 0 where the artwork is transparent (paint passes), 255
// where it is opaque black (paint is blocked), as white-filled, drawn, then inverted grey.
std::shared_ptr<gfx::ImageMask> maskFromArtwork(const DKPicture& artwork, int width, int height,
                                                int scalingMode) {
  if (width <= 0 || height <= 0)
    return nullptr;
  auto grey = gfx::Graphics::create(width, height, gfx::BitmapKind::Grey);
  if (!grey)
    return nullptr;
  const gfx::Rect all{0, 0, double(width), double(height)};
  grey->fillRect(all, RGBAColor{1, 1, 1, 1});
  artwork.drawInRect(*grey, all, nullptr, 1.0, scalingMode);
  grey->setBlendMode(gfx::BlendMode::Difference);
  grey->fillRect(all, RGBAColor{1, 1, 1, 1});
  auto snapshot = grey->snapshot();
  if (!snapshot)
    return nullptr;
  auto mask = gfx::ImageMask::fromGrey(*snapshot);
  if (!mask)
    return nullptr;
  return std::make_shared<gfx::ImageMask>(std::move(mask.value()));
}

// A colourised picture: drawn at the destination's device pixel size once (kept in the
// rendering's cache while picture and size stay; drafts, maybe stretched from another size,
// are never kept), then tinted with the fill afresh on every drawing, so a
// changed fill shows at once and a translucent fill never builds up. Fast drawing colourises
// it at its size in points (a quarter of the pixels on a double-density screen) and stretches
// that over the box.
void drawTinted(const IRUserImageLayer& layer, const DKPicture& P, const IRFiller& fill,
                gfx::Graphics& g, const gfx::Rect& local, const IRRenderingOptions& options) {
  const double perPoint = options.backingScale > 0 ? options.backingScale : 1;
  const gfx::Rect D = options.optimizeForSpeed
                          ? gfx::Rect{0, 0, local.width / perPoint, local.height / perPoint}
                          : g.convertRectToDeviceSpace(local);
  const int width = std::max(1, int(std::ceil(D.width)));
  const int height = std::max(1, int(std::ceil(D.height)));
  if (options.optimizeForSpeed) { // fast drawing: neither interpolated nor antialiased
    g.setInterpolationQuality(gfx::InterpolationQuality::None);
    g.setShouldAntialias(false);
  }
  if (options.keptTint)
    if (const gfx::CairoSurface* done = options.keptTint->find(layer, &P, width, height)) {
      g.drawImage(*done, local);
      return;
    }
  const gfx::Rect whole{0, 0, double(width), double(height)};
  const IRRenderCache::Untinted* kept = options.cache->untinted(layer, P, width, height);
  auto tinted = gfx::Graphics::create(width, height);
  if (!tinted)
    return;
  if (kept) {
    tinted->drawImage(kept->pixels, whole);
  } else if (options.draft) {
    // A frame of a resize: a picture kept for this size would rarely serve the next frame, so
    // the picture is drawn straight where it is tinted (the same pixels as its copy).
    P.drawInRect(*tinted, whole, nullptr, 1.0, options.scalingMode, true);
  } else {
    auto offscreen = gfx::Graphics::create(width, height);
    if (!offscreen)
      return;
    P.drawInRect(*offscreen, whole, nullptr, 1.0, options.scalingMode, false);
    gfx::CairoSurface untinted = offscreen->finishedPixels();
    tinted->drawImage(untinted, whole);
    options.cache->keepUntinted(layer, {&P, width, height, std::move(untinted)});
  }
  tinted->setBlendMode(gfx::BlendMode::SourceAtop);
  IRRenderer::fillClippedArea(fill, *tinted);
  gfx::CairoSurface pixels = tinted->finishedPixels();
  if (options.keptTint)
    options.keptTint->keep(layer, &P, width, height, pixels);
  g.drawImage(pixels, local);
}

} // namespace

IRRect IRRenderer::createLocRect(const IRUserImageLayer& layer, const IRRect& A,
                                 double pictureWidth, double pictureHeight) {
  const double boxWidth = A.width * layer.layerScale(), boxHeight = A.height * layer.layerScale();
  if (!(pictureWidth > 0) || !(pictureHeight > 0))
    return {};
  double s = boxWidth / pictureWidth;
  if (boxHeight < pictureHeight * s)
    s = boxHeight / pictureHeight;
  const double width = pictureWidth * s, height = pictureHeight * s;
  return {A.x + A.width * layer.centerX() - width / 2,
          A.y + A.height * layer.centerY() - height / 2, width, height};
}

IRRect IRRenderer::contentRect(const IRUserImageLayer& layer, const IRRect& iconArea,
                               const IRRenderCache& cache) {
  const std::shared_ptr<DKPicture> shown = cache.shownPicture(layer);
  if (!shown)
    return {};
  return createLocRect(layer, iconArea, shown->width(), shown->height());
}

void IRRenderer::setContentRect(IRUserImageLayer& layer, const IRRect& N, const IRRect& A,
                                const IRRenderCache& cache) {
  if (A.width <= 0 || A.height <= 0)
    return;
  layer.setCenterX(std::clamp((N.x - A.x + N.width * 0.5) / A.width, 0.0, 1.0));
  layer.setCenterY(std::clamp((N.y - A.y + N.height * 0.5) / A.height, 0.0, 1.0));
  const std::shared_ptr<DKPicture> shown = cache.shownPicture(layer);
  if (!shown || !(shown->width() > 0) || !(shown->height() > 0))
    return;
  const double boxWidth = A.width * layer.layerScale(), boxHeight = A.height * layer.layerScale();
  double s = boxWidth / shown->width();
  if (boxHeight < shown->height() * s)
    s = boxHeight / shown->height();
  if (shown->height() * s < boxHeight)
    layer.setLayerScale(N.width / A.width); // the fit is limited by the width
  else
    layer.setLayerScale(N.height / A.height);
}

void IRRenderer::draw(const IRUserImageLayer& layer, gfx::Graphics& g,
                      IRRenderingOptions& options) {
  // A record without a picture (an image change undone) shows no picture; a layer whose
  // image is not in the table keeps what it showed last.
  if (options.images)
    if (const auto* container = options.images->find(layer.imageID()); container && *container)
      options.cache->setShownPicture(layer, (*container)->NSImage());
  std::shared_ptr<DKPicture> P = options.cache->shownPicture(layer);
  if (!P && options.mode == IRKeys::renderingMode::editor)
    P = dropHereGraphic();
  if (!P || !P->isValid())
    return;

  const IRRect box = createLocRect(layer, options.iconArea, P->width(), P->height());
  if (!(box.width > 0) || !(box.height > 0))
    return;
  g.saveState();
  g.translate(box.x + box.width / 2, g.height() - (box.y + box.height / 2));
  if (layer.rotation() > 0)
    g.rotate(layer.rotation() * std::numbers::pi / 180);
  g.translate(-box.width / 2, -box.height / 2);
  const gfx::Rect local{0, 0, box.width, box.height};

  std::shared_ptr<IRFiller> fill;
  if (layer.colorize() && options.styleSheet)
    if (const auto* found = options.styleSheet->find(layer.fillID()))
      fill = *found;
  if (fill)
    drawTinted(layer, *P, *fill, g, local, options);
  else // without a usable fill a colourised image shows untinted
    P->drawInRect(g, local, nullptr, 1.0, options.scalingMode, options.draft);
  g.restoreState();
}

void IRRenderer::draw(const IRLayerFixedImage& layer, gfx::Graphics& g,
                      IRRenderingOptions& options) {
  std::shared_ptr<DKPicture> picture = DKPicture::imageNamed(layer.imageName());
  if (!picture)
    picture = DKPicture::initWithClassicIcon(layer.imageName());
  if (!picture || !picture->isValid())
    return;
  picture->drawInRect(g, toContext(options.iconArea, g.height()), nullptr, 1.0,
                      options.scalingMode);

  if (layer.maskname().empty() || !layer.useMask())
    return;
  options.maskRect = options.layerRect();
  // A mask drawn for the pixel grid of this size matches the artwork's own small drawing;
  // it is cheap, so it is made for each drawing. Otherwise the full mask, made once.
  const gfx::Rect device = g.convertRectToDeviceSpace(options.maskRect);
  const int width = int(std::lround(device.width)), height = int(std::lround(device.height));
  if (const auto artwork = DKPicture::imageNamed(layer.maskname());
      artwork && artwork->drawsForPixelGrid(width, height)) {
    options.setContentMask(maskFromArtwork(*artwork, width, height, options.scalingMode));
    return;
  }
  const std::string maskName = layer.maskname();
  if (!options.cache->fullMask(layer, maskName)) {
    std::shared_ptr<const gfx::ImageMask> full;
    if (const auto artwork = DKPicture::imageNamed(maskName)) {
      const auto [fullWidth, fullHeight] = artwork->maximumPixelSize();
      full = maskFromArtwork(*artwork, fullWidth, fullHeight, options.scalingMode);
    }
    options.cache->keepFullMask(layer, maskName, std::move(full));
  }
  options.setContentMask(*options.cache->fullMask(layer, maskName));
}

IRRect IRRenderer::getRect(const IRApplicationPatcher& layer, const IRRect& A) {
  const double width = A.width * layer.layerScale(), height = A.height * layer.layerScale();
  return {A.x + A.width * layer.centerX() - width / 2,
          A.y + A.height * layer.centerY() - height / 2, width, height};
}

void IRRenderer::setContentRect(IRApplicationPatcher& layer, const IRRect& N, const IRRect& A) {
  if (A.width <= 0 || A.height <= 0)
    return;
  layer.setCenterX(std::clamp((N.x - A.x + N.width * 0.5) / A.width, 0.0, 1.0));
  layer.setCenterY(std::clamp((N.y - A.y + N.height * 0.5) / A.height, 0.0, 1.0));
  layer.setLayerScale(N.height / A.height);
}

void IRRenderer::draw(const IRApplicationPatcher& layer, gfx::Graphics& g,
                      IRRenderingOptions& options) {
  const auto T = options.applicationIconViaID(layer.applicationID());
  if (!T)
    return;
  // A patch that leads back to a target already being drawn would never end.
  if (std::find(options.drawingChain.begin(), options.drawingChain.end(), T.get()) !=
      options.drawingChain.end())
    return;
  if (options.patchBudget) {
    IRRenderingOptions::PatchBudget& budget = *options.patchBudget;
    if (budget.drawn >= IRRenderingOptions::kMaxPatchDrawings ||
        int(options.drawingChain.size()) > IRRenderingOptions::kMaxPatchDepth) {
      if (!budget.exhausted)
        diag::log("IRRenderer.draw application patches beyond " +
                  std::to_string(IRRenderingOptions::kMaxPatchDrawings) + " drawings or " +
                  std::to_string(IRRenderingOptions::kMaxPatchDepth) +
                  " levels in one rendering are not drawn");
      budget.exhausted = true;
      return;
    }
    ++budget.drawn;
  }
  const auto sub = options.clone();
  sub->iconArea = getRect(layer, options.iconArea);
  const gfx::Rect placed = sub->layerRect();
  const gfx::Rect device = g.convertRectToDeviceSpace(placed);
  if (placed.isEmpty() || device.isEmpty())
    return;
  // The embedded icon is drawn on its own, as the application icon renders alone at the
  // patch's size in device pixels: clips, masks, blends and shadows of its layers resolve
  // inside that drawing, never against what the outer icon drew before. Its bitmap covers
  // whole device pixels, so that drawing it back moves no pixel.
  const double left = std::floor(device.x), bottom = std::floor(device.y);
  const int width = int(std::ceil(device.maxX()) - left);
  const int height = int(std::ceil(device.maxY()) - bottom);
  auto own = gfx::Graphics::create(width, height);
  if (!own) {
    diag::log("IRRenderer.draw the embedded application icon is not drawn: " + own.error().text());
    return;
  }
  own->setInterpolationQuality(g.interpolationQuality());
  sub->mode = IRKeys::renderingMode::clipboard;
  sub->target = T;
  sub->iconArea = {device.x - left, double(height) - (device.y - bottom + device.height),
                   device.width, device.height};
  sub->flushRunVariables();
  sub->maskRect = {};
  sub->keptGroups = nullptr;
  sub->keptTint = nullptr;
  sub->backingScale = 1;
  // The box clips the drawing itself, where its edges meet the layers' own exactly.
  own->clipToRect({device.x - left, device.y - bottom, device.width, device.height});
  drawIcon(*own, *sub);
  const double perX = device.width / placed.width, perY = device.height / placed.height;
  const gfx::Rect whole{placed.x - (device.x - left) / perX, placed.y - (device.y - bottom) / perY,
                        width / perX, height / perY};
  g.drawImage(own->finishedPixels(), whole);
}
