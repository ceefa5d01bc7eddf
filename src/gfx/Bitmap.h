#pragma once

#include "base/Error.h"
#include "gfx/CairoHandle.h"
#include "gfx/GraphicsTypes.h"

#include <cairo.h>

#include <cstddef>
#include <span>
#include <vector>

namespace gfx {

enum class PixelFormat : int {
  Rgba8Premultiplied = 0, // bytes R, G, B, A; colour premultiplied by alpha
  Grey8 = 1,              // one byte per pixel, 0 black, 255 white
};

// A pixel buffer owned by value, row 0 at the top. Rows are tightly packed.
class Bitmap {
public:
  // Nothing larger than this is created, on either side.
  static constexpr int kMaxSide = 16384;

  Bitmap() = default; // 0 x 0

  // A buffer of zero bytes (transparent black, or black for grey). Sizes of zero or less give
  // BadLength, sides above kMaxSide give TooLarge.
  static Result<Bitmap> create(int width, int height,
                               PixelFormat format = PixelFormat::Rgba8Premultiplied);

  // Copies an image surface: ARGB32 and RGB24 (read as opaque) into Rgba8Premultiplied; with
  // `format` Grey8 the colours are reduced to their luminance. Other surface formats give
  // Unsupported.
  static Result<Bitmap> fromCairoSurface(cairo_surface_t* surface,
                                         PixelFormat format = PixelFormat::Rgba8Premultiplied);

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  PixelFormat format() const { return mFormat; }
  int bytesPerPixel() const { return mFormat == PixelFormat::Grey8 ? 1 : 4; }
  std::size_t stride() const { return std::size_t(mWidth) * std::size_t(bytesPerPixel()); }
  bool isEmpty() const { return mWidth == 0 || mHeight == 0; }

  std::span<unsigned char> bytes() { return mBytes; }
  std::span<const unsigned char> bytes() const { return mBytes; }
  // Precondition 0 <= y < height(); otherwise std::out_of_range.
  std::span<unsigned char> row(int y);
  std::span<const unsigned char> row(int y) const;

  // The stored colour, premultiplied; a grey pixel reads as opaque grey. Coordinates outside
  // the bitmap throw std::out_of_range.
  Rgba8 pixel(int x, int y) const;
  // The colour divided by its alpha (transparent pixels read as 0, 0, 0, 0).
  Rgba8 unpremultipliedPixel(int x, int y) const;
  // Stores a premultiplied colour; a grey bitmap keeps its luminance over black.
  void setPixel(int x, int y, Rgba8 premultiplied);

  // A new image surface holding a copy: ARGB32, or RGB24 for grey bitmaps.
  Result<CairoSurface> toCairoSurface() const;

private:
  std::size_t offset(int x, int y) const;

  int mWidth = 0;
  int mHeight = 0;
  PixelFormat mFormat = PixelFormat::Rgba8Premultiplied;
  std::vector<unsigned char> mBytes;
};

// Luminance of an 8-bit colour (Rec. 709 weights), as grey contexts and masks see it.
unsigned char luminance(unsigned char r, unsigned char g, unsigned char b);

} // namespace gfx
