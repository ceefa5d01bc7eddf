/*
 * Implements the owned pixel buffer: creation with size checks, copying from and to cairo image
 * surfaces, and per-pixel access. Every coordinate access goes through offset, which checks bounds
 * and turns coordinates into a byte index from the stride; row, pixel and setPixel all rely on it.
 * Surfaces are read and written as native-endian 0xAARRGGBB words and repacked as R, G, B, A
 * bytes, or as one luminance byte for Grey8.
 */
#include "gfx/Bitmap.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace gfx {

namespace {

// cairo keeps a pixel as one native-endian 32-bit word 0xAARRGGBB.
uint32_t readWord(const unsigned char* p) {
  // memcpy reads the four bytes in native byte order without assuming the byte pointer is aligned
  // for a 32-bit word.
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

void writeWord(unsigned char* p, uint32_t w) {
  std::memcpy(p, &w, 4);
}

} // namespace

unsigned char luminance(unsigned char r, unsigned char g, unsigned char b) {
  // The weights sum to 1, so byte inputs keep y within 0 to 255; pure red (255, 0, 0) gives 54.2,
  // stored as 54.
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  return static_cast<unsigned char>(std::lround(std::clamp(y, 0.0, 255.0)));
}

Result<Bitmap> Bitmap::create(int width, int height, PixelFormat format) {
  // Non-positive sides are checked first, so 0 x 20000 gives BadLength rather than TooLarge.
  if (width <= 0 || height <= 0)
    return Error{ErrorCode::BadLength, "Bitmap.create"};
  if (width > kMaxSide || height > kMaxSide)
    return Error{ErrorCode::TooLarge, "Bitmap.create"};
  Bitmap bitmap;
  bitmap.mWidth = width;
  bitmap.mHeight = height;
  bitmap.mFormat = format;
  // At the largest size, 16384 x 16384 x 4, the buffer is 1 GiB; a failed allocation becomes
  // NoMemory instead of an exception.
  try {
    bitmap.mBytes.assign(bitmap.stride() * std::size_t(height), 0);
  } catch (const std::bad_alloc&) {
    return Error{ErrorCode::NoMemory, "Bitmap.create"};
  }
  return bitmap;
}

Result<Bitmap> Bitmap::fromCairoSurface(cairo_surface_t* surface, PixelFormat format) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return Error{ErrorCode::Unsupported, "Bitmap.fromCairoSurface"};
  const cairo_format_t source = cairo_image_surface_get_format(surface);
  if (source != CAIRO_FORMAT_ARGB32 && source != CAIRO_FORMAT_RGB24)
    return Error{ErrorCode::Unsupported, "Bitmap.fromCairoSurface"};
  // create repeats the size checks, so a surface with a side above kMaxSide gives TooLarge here.
  Result<Bitmap> made = create(cairo_image_surface_get_width(surface),
                               cairo_image_surface_get_height(surface), format);
  if (!made)
    return made;
  Bitmap& bitmap = *made;
  // Flushing makes pending drawing visible in the data pointer before it is read.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int sourceStride = cairo_image_surface_get_stride(surface);
  // RGB24 leaves the top byte of each word undefined, so alpha is forced to 255.
  const bool opaque = source == CAIRO_FORMAT_RGB24;
  for (int y = 0; y < bitmap.mHeight; ++y) {
    // cairo's stride may exceed width x 4, so each row's start is computed from it rather than
    // continuing from the previous row.
    const unsigned char* in = data + std::size_t(y) * std::size_t(sourceStride);
    unsigned char* out = bitmap.row(y).data();
    for (int x = 0; x < bitmap.mWidth; ++x, in += 4) {
      const uint32_t w = readWord(in);
      const auto r = static_cast<unsigned char>(w >> 16);
      const auto g = static_cast<unsigned char>(w >> 8);
      const auto b = static_cast<unsigned char>(w);
      const auto a = opaque ? static_cast<unsigned char>(255) : static_cast<unsigned char>(w >> 24);
      // Grey takes the luminance of the premultiplied colour, so half-transparent white (128, 128,
      // 128, 128) becomes 128, its grey over black.
      if (format == PixelFormat::Grey8) {
        *out++ = luminance(r, g, b);
      } else {
        *out++ = r;
        *out++ = g;
        *out++ = b;
        *out++ = a;
      }
    }
  }
  return made;
}

// In a 10-pixel-wide RGBA bitmap, (3, 2) gives 2 x 40 + 3 x 4 = 92.
std::size_t Bitmap::offset(int x, int y) const {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
    throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") outside a " + std::to_string(mWidth) + " x " +
                            std::to_string(mHeight) + " bitmap");
  return std::size_t(y) * stride() + std::size_t(x) * std::size_t(bytesPerPixel());
}

std::span<unsigned char> Bitmap::row(int y) {
  // offset(0, y) makes an invalid y throw before the span is formed.
  return std::span<unsigned char>(mBytes).subspan(offset(0, y), stride());
}

std::span<const unsigned char> Bitmap::row(int y) const {
  return std::span<const unsigned char>(mBytes).subspan(offset(0, y), stride());
}

Rgba8 Bitmap::pixel(int x, int y) const {
  const unsigned char* p = mBytes.data() + offset(x, y);
  if (mFormat == PixelFormat::Grey8)
    return {p[0], p[0], p[0], 255};
  return {p[0], p[1], p[2], p[3]};
}

Rgba8 Bitmap::unpremultipliedPixel(int x, int y) const {
  const Rgba8 p = pixel(x, y);
  // Alpha 0 would divide by zero; such pixels read as all zero.
  if (p.a == 0)
    return {};
  if (p.a == 255)
    return p;
  const auto divide = [a = p.a](unsigned char c) {
    // Adding a / 2 rounds to nearest: c = 64, a = 128 gives (16320 + 64) / 128 = 128; the min caps
    // colour stored above its alpha at 255.
    return static_cast<unsigned char>(std::min(255, (c * 255 + a / 2) / a));
  };
  return {divide(p.r), divide(p.g), divide(p.b), p.a};
}

void Bitmap::setPixel(int x, int y, Rgba8 premultiplied) {
  unsigned char* p = mBytes.data() + offset(x, y);
  if (mFormat == PixelFormat::Grey8) {
    // Grey storage drops alpha, so the luminance of the premultiplied colour is its appearance
    // over black.
    p[0] = luminance(premultiplied.r, premultiplied.g, premultiplied.b);
    return;
  }
  p[0] = premultiplied.r;
  p[1] = premultiplied.g;
  p[2] = premultiplied.b;
  p[3] = premultiplied.a;
}

Result<CairoSurface> Bitmap::toCairoSurface() const {
  // Empty bitmaps give BadLength before any surface is created.
  if (isEmpty())
    return Error{ErrorCode::BadLength, "Bitmap.toCairoSurface"};
  const bool grey = mFormat == PixelFormat::Grey8;
  // Grey has no alpha, so the opaque RGB24 format holds it.
  Result<CairoSurface> made = createImageSurface(grey ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                 mWidth, mHeight, "Bitmap.toCairoSurface");
  if (!made)
    return made;
  cairo_surface_t* surface = made->get();
  // Flush before writing straight into cairo's memory, and mark it dirty afterwards.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int targetStride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < mHeight; ++y) {
    const unsigned char* in = row(y).data();
    unsigned char* out = data + std::size_t(y) * std::size_t(targetStride);
    for (int x = 0; x < mWidth; ++x, out += 4) {
      uint32_t w;
      if (grey) {
        const uint32_t v = *in++;
        // The grey byte is repeated into red, green and blue with an opaque alpha byte.
        w = 0xff000000u | (v << 16) | (v << 8) | v;
      } else {
        // Premultiplied colour above its alpha would be an invalid pixel; clamp it.
        const uint32_t a = in[3];
        // For example r = 200 with a = 100 is stored as 100.
        const uint32_t r = std::min<uint32_t>(in[0], a);
        const uint32_t g = std::min<uint32_t>(in[1], a);
        const uint32_t b = std::min<uint32_t>(in[2], a);
        w = (a << 24) | (r << 16) | (g << 8) | b;
        in += 4;
      }
      writeWord(out, w);
    }
  }
  // Tells cairo its pixels changed outside its own drawing calls.
  cairo_surface_mark_dirty(surface);
  return made;
}

} // namespace gfx
