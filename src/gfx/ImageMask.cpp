/*
 * Builds an ImageMask from a Grey8 bitmap by copying every sample, inverted, into a new A8 Cairo
 * surface, row by row, using the surface's own stride.
 */
#include "gfx/ImageMask.h"

namespace gfx {

Result<ImageMask> ImageMask::fromGrey(const Bitmap& grey) {
  if (grey.format() != PixelFormat::Grey8)
    return Error{ErrorCode::Unsupported, "ImageMask.fromGrey"};
  if (grey.isEmpty())
    return Error{ErrorCode::BadLength, "ImageMask.fromGrey"};
  Result<CairoSurface> surface =
      createImageSurface(CAIRO_FORMAT_A8, grey.width(), grey.height(), "ImageMask.fromGrey");
  if (!surface)
    return surface.error();
  cairo_surface_t* s = surface->get();
  // Cairo expects a flush before its pixels are written directly and mark_dirty afterwards, so it
  // drops any copy it has cached.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const std::size_t stride = std::size_t(cairo_image_surface_get_stride(s));
  for (int y = 0; y < grey.height(); ++y) {
    const std::span<const unsigned char> in = grey.row(y);
    unsigned char* out = data + std::size_t(y) * stride;
    for (int x = 0; x < grey.width(); ++x)
      out[x] = static_cast<unsigned char>(255 - in[std::size_t(x)]);
  }
  cairo_surface_mark_dirty(s);
  ImageMask mask;
  mask.mWidth = grey.width();
  mask.mHeight = grey.height();
  mask.mCoverage = std::move(*surface);
  return mask;
}

} // namespace gfx
