#pragma once

#include "codec/ImageCodec.h"
#include "gfx/Bitmap.h"

#include <cstdint>
#include <memory>

// One decoded element image: a premultiplied RGBA bitmap and the resolution it is stamped
// with. Stands in for a one-representation multi-resolution picture.
struct IconPicture {
  gfx::Bitmap bitmap;
  gfx::ImageResolution dpi; // 72 unless stamped
  // The pixels exactly as the file stores them, for data that stores straight colour (PNG,
  // ARGB and run-length channels, .ico bitmaps); null otherwise. Extraction writes these, so
  // the colour of a nearly transparent pixel is what the file holds.
  std::shared_ptr<const gfx::StraightImage> straight = nullptr;

  int width() const { return bitmap.width(); }
  int height() const { return bitmap.height(); }
};

using IconPicturePtr = std::shared_ptr<IconPicture>;

// A picture of straight pixels: the premultiplied bitmap and the pixels kept as they are.
// Null when the pixels do not match their size.
IconPicturePtr pictureFromStraight(gfx::StraightImage image, gfx::ImageResolution dpi = {});

namespace iconpixels {

// Straight (not premultiplied) colour to the bitmap's premultiplied form, rounded.
inline void setStraight(gfx::Bitmap& bitmap, int x, int y, std::uint8_t r, std::uint8_t g,
                        std::uint8_t b, std::uint8_t a) {
  const auto pm = [a](std::uint8_t c) { return std::uint8_t((unsigned(c) * a + 127) / 255); };
  const std::size_t at = (std::size_t(y) * std::size_t(bitmap.width()) + std::size_t(x)) * 4;
  unsigned char* p = bitmap.bytes().data() + at;
  p[0] = pm(r);
  p[1] = pm(g);
  p[2] = pm(b);
  p[3] = a;
}

struct Straight {
  std::uint8_t r, g, b, a;
};

// The colour divided by its alpha, rounded; transparent pixels read as 0, 0, 0, 0.
inline Straight straightAt(const gfx::Bitmap& bitmap, int x, int y) {
  if (bitmap.format() == gfx::PixelFormat::Grey8) {
    const std::uint8_t g = bitmap.bytes()[std::size_t(y) * std::size_t(bitmap.width()) + x];
    return {g, g, g, 255};
  }
  const std::size_t at = (std::size_t(y) * std::size_t(bitmap.width()) + std::size_t(x)) * 4;
  const unsigned char* p = bitmap.bytes().data() + at;
  const unsigned a = p[3];
  if (a == 0)
    return {0, 0, 0, 0};
  const auto un = [a](unsigned c) {
    const unsigned v = (c * 255 + a / 2) / a;
    return std::uint8_t(v > 255 ? 255 : v);
  };
  return {un(p[0]), un(p[1]), un(p[2]), std::uint8_t(a)};
}

} // namespace iconpixels
