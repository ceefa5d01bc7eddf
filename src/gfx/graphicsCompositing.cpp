// The compositing half of Graphics: how one painted image meets the target with the alpha,
// blend mode, shadow and image mask in force.

#include "gfx/graphics.h"

#include "gfx/ShadowImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx {

namespace {

// Operators for which a transparent source leaves the target as it was.
bool isBounded(cairo_operator_t op) {
  // Each operator listed here changes the target even where the source is transparent, so
  // paintSourceInWindow must keep such operators from spreading past the clip when it masks them.
  switch (op) {
  case CAIRO_OPERATOR_CLEAR:
  case CAIRO_OPERATOR_SOURCE:
  case CAIRO_OPERATOR_IN:
  case CAIRO_OPERATOR_OUT:
  case CAIRO_OPERATOR_DEST_IN:
  case CAIRO_OPERATOR_DEST_ATOP:
    return false;
  default:
    return true;
  }
}

} // namespace

// The window is in device pixels, so the rectangle is added under an identity matrix; the clip it
// intersects lasts until the caller's cairo_restore.
void Graphics::clipToWindow() const {
  if (!mWindow)
    return;
  cairo_matrix_t ctm;
  cairo_get_matrix(cr(), &ctm);
  cairo_identity_matrix(cr());
  cairo_rectangle(cr(), mWindow->x, mWindow->y, mWindow->width, mWindow->height);
  cairo_clip(cr());
  cairo_set_matrix(cr(), &ctm);
}

void Graphics::paintSource(double alpha, cairo_operator_t op, const CairoSurface& mask) {
  if (!mWindow) {
    paintSourceInWindow(alpha, op, mask);
    return;
  }
  // The save and restore keep the window's clip to this one paint.
  cairo_save(cr());
  clipToWindow();
  paintSourceInWindow(alpha, op, mask);
  cairo_restore(cr());
}

void Graphics::paintSourceInWindow(double alpha, cairo_operator_t op, const CairoSurface& mask) {
  cairo_set_operator(cr(), op);
  // Without a mask, alpha and operator are applied in one paint through the clip.
  if (!mask.get()) {
    cairo_paint_with_alpha(cr(), alpha);
    return;
  }
  if (isBounded(op)) {
    // Clipping to a path and masking in one operation leaves faint seams where the path's
    // contours meet (glyph outlines). The clipped source goes into a group first; the group
    // is then masked without the clip, which changes nothing outside it for these operators.
    cairo_push_group(cr());
    cairo_set_operator(cr(), CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr(), alpha);
    cairo_pop_group_to_source(cr());
    cairo_save(cr());
    // The clip is dropped so the mask's edges cannot meet the path's seams, and the window is
    // clipped again because the reset removed it as well.
    cairo_reset_clip(cr());
    clipToWindow();
    // The mask is in device pixels, so under the identity matrix its pixel (0, 0) is device pixel
    // (0, 0).
    cairo_identity_matrix(cr());
    cairo_mask_surface(cr(), mask.get(), 0, 0);
    cairo_restore(cr());
    return;
  }
  if (alpha < 1) {
    // Fold the alpha into the source; the group keeps the operator set above.
    cairo_push_group(cr());
    cairo_set_operator(cr(), CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr(), alpha);
    cairo_pop_group_to_source(cr());
  }
  // Unbounded operators are masked with the clip still in force, so the target outside the clip
  // stays untouched.
  cairo_matrix_t ctm;
  cairo_get_matrix(cr(), &ctm);
  cairo_identity_matrix(cr());
  cairo_mask_surface(cr(), mask.get(), 0, 0);
  cairo_set_matrix(cr(), &ctm);
}

void Graphics::composite(const CairoPattern& content, const State& s) {
  // The same direct path paint() takes when there is no shadow and no plus-darker.
  if (!s.shadow && s.blend != BlendMode::PlusDarker) {
    cairo_save(cr());
    cairo_set_source(cr(), content.get());
    paintSource(s.alpha, *cairoOperatorFor(s.blend), s.mask);
    cairo_restore(cr());
    return;
  }
  const DeviceRegion region = deviceClipRegion();
  // With an empty clip region nothing could be changed, so nothing is rendered.
  if (region.isEmpty())
    return;
  // The content is rendered under the current transform into a surface covering just the device
  // clip region.
  Result<CairoSurface> image = renderToDevice(content, region);
  if (!image) {
    reportFailure("composite");
    return;
  }
  if (s.shadow) {
    Result<ShadowImage> shadow =
        makeShadowImage(image->get(), s.shadow->blur, s.shadow->color, s.shadow->draft);
    Result<CairoSurface> combined =
        createImageSurface(CAIRO_FORMAT_ARGB32, region.width, region.height, "Graphics.shadow");
    if (!shadow || !combined) {
      reportFailure("shadow");
      return;
    }
    // The combined surface is the size of the region, so any shadow falling outside the clip's box
    // is cut off.
    auto c = CairoContext::adopt(cairo_create(combined->get()));
    // Device y runs downward, the shadow offset upward.
    cairo_set_source_surface(c.get(), shadow->surface.get(), s.shadow->offset.x + shadow->x,
                             -s.shadow->offset.y + shadow->y);
    cairo_paint(c.get());
    // The content is drawn over its shadow, at the combined surface's origin.
    cairo_set_source_surface(c.get(), image->get(), 0, 0);
    cairo_paint(c.get());
    if (!c.ok()) {
      reportFailure("shadow");
      return;
    }
    cairo_surface_flush(combined->get());
    image = std::move(combined);
  }
  if (s.blend == BlendMode::PlusDarker) {
    compositePlusDarker(*image, region, s);
    return;
  }
  cairo_save(cr());
  // Identity matrix, so the region-sized image lands at its device position (region.x, region.y).
  cairo_identity_matrix(cr());
  cairo_set_source_surface(cr(), image->get(), region.x, region.y);
  paintSource(s.alpha, *cairoOperatorFor(s.blend), s.mask);
  cairo_restore(cr());
}

Graphics::DeviceRegion Graphics::deviceClipRegion() const {
  cairo_matrix_t ctm;
  // Clip extents are read under the identity matrix so they come out in device pixels; the
  // transform is then put back.
  cairo_get_matrix(cr(), &ctm);
  cairo_identity_matrix(cr());
  double x1, y1, x2, y2;
  cairo_clip_extents(cr(), &x1, &y1, &x2, &y2);
  cairo_set_matrix(cr(), &ctm);
  // The window narrows the box; when they do not overlap the width or height goes negative and
  // isEmpty reports it.
  if (mWindow) {
    x1 = std::max(x1, double(mWindow->x));
    y1 = std::max(y1, double(mWindow->y));
    x2 = std::min(x2, double(mWindow->x + mWindow->width));
    y2 = std::min(y2, double(mWindow->y + mWindow->height));
  }
  DeviceRegion r;
  // Floor and ceil take in partly covered pixels: x from 2.3 to 7.6 gives x 2 and width 6. The box
  // is not clamped to the bitmap here.
  r.x = int(std::floor(x1));
  r.y = int(std::floor(y1));
  r.width = int(std::ceil(x2)) - r.x;
  r.height = int(std::ceil(y2)) - r.y;
  return r;
}

Graphics::DeviceRegion Graphics::paintablePart() const {
  const DeviceRegion part = deviceClipRegion();
  const int left = std::clamp(part.x, 0, mWidth);
  // Each far edge is clamped to at least its near edge, so the size never goes negative: x -5 with
  // width 20 on a 10-pixel-wide bitmap gives x 0 and width 10.
  const int right = std::clamp(part.x + part.width, left, mWidth);
  const int top = std::clamp(part.y, 0, mHeight);
  const int bottom = std::clamp(part.y + part.height, top, mHeight);
  return {left, top, right - left, bottom - top};
}

// Draws `pattern` under the current transform into a new surface whose pixel (0, 0) is the
// device pixel (region.x, region.y).
Result<CairoSurface> Graphics::renderToDevice(const CairoPattern& pattern,
                                              const DeviceRegion& region) {
  Result<CairoSurface> surface =
      createImageSurface(CAIRO_FORMAT_ARGB32, region.width, region.height, "Graphics.composite");
  if (!surface)
    return surface;
  // The negative device offset makes device pixel (region.x, region.y) land at the surface's pixel
  // (0, 0) while the main context's transform is used unchanged.
  cairo_surface_set_device_offset(surface->get(), -region.x, -region.y);
  {
    auto c = CairoContext::adopt(cairo_create(surface->get()));
    cairo_matrix_t ctm;
    cairo_get_matrix(cr(), &ctm);
    cairo_set_matrix(c.get(), &ctm);
    cairo_set_source(c.get(), pattern.get());
    cairo_paint(c.get());
    if (!c.ok())
      return Error{ErrorCode::NoMemory, "Graphics.composite"};
  }
  cairo_surface_flush(surface->get());
  // The offset is reset so callers place the image by region's corner themselves.
  cairo_surface_set_device_offset(surface->get(), 0, 0);
  return surface;
}

// cairo has no plus-darker operator: the source, with alpha, clip and mask applied, is drawn
// on its own and then combined with the target's pixels here.
void Graphics::compositePlusDarker(const CairoSurface& image, const DeviceRegion& region,
                                   const State& s) {
  cairo_save(cr());
  cairo_identity_matrix(cr());
  // The image is first painted with OVER into a group through paintSource, so the alpha, clip,
  // window and mask are applied before the pixels are combined by hand.
  cairo_push_group(cr());
  cairo_set_source_surface(cr(), image.get(), region.x, region.y);
  paintSource(s.alpha, CAIRO_OPERATOR_OVER, s.mask);
  auto clipped = CairoPattern::adopt(cairo_pop_group(cr()));
  Result<CairoSurface> source = renderToDevice(clipped, region);
  cairo_restore(cr());
  if (!source) {
    reportFailure("plusDarker");
    return;
  }

  // The surface painting currently goes to, which is a group's surface while a transparency group
  // is open.
  cairo_surface_t* target = cairo_get_group_target(cr());
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) {
    reportFailure("plusDarker");
    return;
  }
  const cairo_format_t format = cairo_image_surface_get_format(target);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
    reportFailure("plusDarker");
    return;
  }
  double ox, oy;
  // A group surface need not start at device (0, 0); its device offset maps region pixels onto its
  // memory.
  cairo_surface_get_device_offset(target, &ox, &oy);
  const int tw = cairo_image_surface_get_width(target);
  const int th = cairo_image_surface_get_height(target);
  cairo_surface_flush(target);
  unsigned char* out = cairo_image_surface_get_data(target);
  const std::size_t outStride = std::size_t(cairo_image_surface_get_stride(target));
  const unsigned char* in = cairo_image_surface_get_data(source->get());
  const std::size_t inStride = std::size_t(cairo_image_surface_get_stride(source->get()));
  // RGB24 pixels leave the top byte undefined, so it is forced to opaque before blending.
  const uint32_t opaque = format == CAIRO_FORMAT_RGB24 ? 0xff000000u : 0;
  for (int y = 0; y < region.height; ++y) {
    const int ty = region.y + y + int(oy);
    // Rows and columns outside the target surface are skipped.
    if (ty < 0 || ty >= th)
      continue;
    for (int x = 0; x < region.width; ++x) {
      const int tx = region.x + x + int(ox);
      if (tx < 0 || tx >= tw)
        continue;
      uint32_t src, dst;
      std::memcpy(&src, in + std::size_t(y) * inStride + std::size_t(x) * 4, 4);
      unsigned char* p = out + std::size_t(ty) * outStride + std::size_t(tx) * 4;
      std::memcpy(&dst, p, 4);
      const uint32_t result = plusDarkerPixel(src, dst | opaque);
      std::memcpy(p, &result, 4);
    }
  }
  // Marked dirty so cairo picks up the pixels written directly into the target.
  cairo_surface_mark_dirty(target);
}

} // namespace gfx
