// Layers that draw pictures: the user's images, built-in artwork with its mask, and
// application patches that embed another target of the application icon.
#include "model/IRApplicationPatcher.h"
#include "model/IRFiller.h"
#include "model/IRImageContainer.h"
#include "model/IRLayerFixedImage.h"
#include "model/IRTargetDescription.h"
#include "model/IRUserImageLayer.h"
#include "render/DKPicture.h"
#include "render/IRRenderingOptions.h"
#include "render/graphics.h"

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

// The picture drawn at a pixel size, before tinting; kept while picture and size stay.
struct ColorOverlay {
  const DKPicture* picture = nullptr;
  int width = 0, height = 0;
  gfx::Bitmap untinted;
};

// A mask from artwork at a pixel size: 0 where the artwork is transparent (paint passes), 255
// where it is opaque black (paint is blocked), as white-filled, drawn, then inverted grey.
std::shared_ptr<gfx::ImageMask> maskFromArtwork(const DKPicture& artwork, int width, int height) {
  if (width <= 0 || height <= 0)
    return nullptr;
  auto grey = gfx::Graphics::create(width, height, gfx::BitmapKind::Grey);
  if (!grey)
    return nullptr;
  const gfx::Rect all{0, 0, double(width), double(height)};
  grey->fillRect(all, RGBAColor{1, 1, 1, 1});
  artwork.drawInRect(*grey, all);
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

} // namespace

IRRect IRUserImageLayer::createLocRect(const IRRect& A, double pictureWidth,
                                       double pictureHeight) const {
  const double boxWidth = A.width * layerScale(), boxHeight = A.height * layerScale();
  if (!(pictureWidth > 0) || !(pictureHeight > 0))
    return {};
  double s = boxWidth / pictureWidth;
  if (boxHeight < pictureHeight * s)
    s = boxHeight / pictureHeight;
  const double width = pictureWidth * s, height = pictureHeight * s;
  return {A.x + A.width * centerX() - width / 2, A.y + A.height * centerY() - height / 2, width,
          height};
}

IRRect IRUserImageLayer::Event_contentRect(double left, double top, double width,
                                           double height) const {
  if (!myPicture)
    return {};
  return createLocRect({left, top, width, height}, myPicture->width(), myPicture->height());
}

void IRUserImageLayer::Event_setContentRect(const IRRect& N, const IRRect& A) {
  if (A.width <= 0 || A.height <= 0)
    return;
  setCenterX(std::clamp((N.x - A.x + N.width * 0.5) / A.width, 0.0, 1.0));
  setCenterY(std::clamp((N.y - A.y + N.height * 0.5) / A.height, 0.0, 1.0));
  if (!myPicture || !(myPicture->width() > 0) || !(myPicture->height() > 0))
    return;
  const double boxWidth = A.width * layerScale(), boxHeight = A.height * layerScale();
  double s = boxWidth / myPicture->width();
  if (boxHeight < myPicture->height() * s)
    s = boxHeight / myPicture->height();
  if (myPicture->height() * s < boxHeight)
    setLayerScale(N.width / A.width); // the fit is limited by the width
  else
    setLayerScale(N.height / A.height);
}

void IRUserImageLayer::Event_draw(gfx::Graphics& g, IRRenderingOptions& options) {
  // A record without a picture (an image change undone) shows no picture; a layer whose
  // image is not in the table keeps what it showed last.
  if (options.images)
    if (const auto* container = options.images->find(imageID()); container && *container)
      myPicture = (*container)->NSImage();
  std::shared_ptr<DKPicture> P = myPicture;
  if (!P && options.mode == IRKeys::renderingMode::editor)
    P = dropHereGraphic();
  if (!P || !P->isValid())
    return;

  const IRRect box = createLocRect(options.iconArea, P->width(), P->height());
  if (!(box.width > 0) || !(box.height > 0))
    return;
  g.saveState();
  g.translate(box.x + box.width / 2, g.height() - (box.y + box.height / 2));
  if (rotation() > 0)
    g.rotate(rotation() * std::numbers::pi / 180);
  g.translate(-box.width / 2, -box.height / 2);
  const gfx::Rect local{0, 0, box.width, box.height};

  std::shared_ptr<IRFiller> fill;
  if (colorize() && options.styleSheet)
    if (const auto* found = options.styleSheet->find(fillID()))
      fill = *found;
  if (!fill) {
    // Without a usable fill a colourised image shows untinted.
    P->drawInRect(g, local);
    g.restoreState();
    return;
  }

  const gfx::Rect D =
      IRRenderingOptions::optimizeForSpeed ? local : g.convertRectToDeviceSpace(local);
  const int width = std::max(1, int(std::ceil(D.width)));
  const int height = std::max(1, int(std::ceil(D.height)));
  auto overlay = std::static_pointer_cast<ColorOverlay>(mcolorOverlayCache);
  if (!overlay || overlay->picture != P.get() || overlay->width != width ||
      overlay->height != height) {
    auto offscreen = gfx::Graphics::create(width, height);
    if (!offscreen) {
      g.restoreState();
      return;
    }
    P->drawInRect(*offscreen, {0, 0, double(width), double(height)});
    auto untinted = offscreen->snapshot();
    if (!untinted) {
      g.restoreState();
      return;
    }
    overlay = std::make_shared<ColorOverlay>(
        ColorOverlay{P.get(), width, height, std::move(untinted.value())});
    mcolorOverlayCache = overlay;
  }
  // The tint is painted afresh on every drawing, so a changed fill shows at once and a
  // translucent fill never builds up.
  if (auto tinted = gfx::Graphics::create(width, height)) {
    tinted->drawImage(overlay->untinted, {0, 0, double(width), double(height)});
    tinted->setBlendMode(gfx::BlendMode::SourceAtop);
    fill->fillClippedArea(*tinted);
    if (auto picture = tinted->snapshot())
      g.drawImage(*picture, local);
  }
  g.restoreState();
}

void IRLayerFixedImage::Event_draw(gfx::Graphics& g, IRRenderingOptions& options) {
  std::shared_ptr<DKPicture> picture = imageCache;
  if (!picture)
    picture = DKPicture::imageNamed(imageName());
  if (!picture)
    picture = DKPicture::initWithClassicIcon(imageName());
  if (!picture || !picture->isValid())
    return;
  picture->drawInRect(g, toContext(options.iconArea, g.height()));

  if (maskname().empty() || !useMask())
    return;
  options.maskRect = options.layerRect();
  // A mask drawn for the pixel grid of this size matches the artwork's own small drawing;
  // it is cheap, so it is made for each drawing. Otherwise the full mask, made once.
  const gfx::Rect device = g.convertRectToDeviceSpace(options.maskRect);
  const int width = int(std::lround(device.width)), height = int(std::lround(device.height));
  if (const auto artwork = DKPicture::imageNamed(maskname());
      artwork && artwork->drawsForPixelGrid(width, height)) {
    options.setContentMask(maskFromArtwork(*artwork, width, height));
    return;
  }
  if (!maskCacheBuilt) {
    maskCacheBuilt = true;
    if (const auto artwork = DKPicture::imageNamed(maskname())) {
      const auto [fullWidth, fullHeight] = artwork->maximumPixelSize();
      maskCache = maskFromArtwork(*artwork, fullWidth, fullHeight);
    }
  }
  options.setContentMask(std::static_pointer_cast<const gfx::ImageMask>(maskCache));
}

IRRect IRApplicationPatcher::getRect(const IRRect& A) const {
  const double width = A.width * layerScale(), height = A.height * layerScale();
  return {A.x + A.width * centerX() - width / 2, A.y + A.height * centerY() - height / 2, width,
          height};
}

void IRApplicationPatcher::Event_setContentRect(const IRRect& N, const IRRect& A) {
  if (A.width <= 0 || A.height <= 0)
    return;
  setCenterX(std::clamp((N.x - A.x + N.width * 0.5) / A.width, 0.0, 1.0));
  setCenterY(std::clamp((N.y - A.y + N.height * 0.5) / A.height, 0.0, 1.0));
  setLayerScale(N.height / A.height);
}

void IRApplicationPatcher::Event_draw(gfx::Graphics& g, IRRenderingOptions& options) {
  const auto T = options.applicationIconViaID(applicationID());
  if (!T)
    return;
  // A patch that leads back to a target already being drawn would never end.
  if (std::find(options.drawingChain.begin(), options.drawingChain.end(), T.get()) !=
      options.drawingChain.end())
    return;
  const auto sub = options.clone();
  sub->mode = IRKeys::renderingMode::clipboard;
  sub->iconArea = getRect(options.iconArea);
  sub->drawingChain.push_back(T.get());
  g.saveState();
  g.clipToRect(sub->layerRect());
  const IRLayerList layers = T->allLayers();
  for (const auto& layer : layers)
    if (!layer->hidden())
      layer->draw(g, *sub);
  g.restoreState();
}
