#pragma once

#include "base/Error.h"
#include "codec/ImageCodec.h"
#include "gfx/Bitmap.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Helpers shared by the codec implementations; not part of the public interface.
namespace gfx::codec {

inline Error fail(ErrorCode code, const char* where) {
  return Error{code, where};
}

// Sides of zero give BadLength, sides above the bitmap cap TooLarge.
inline std::optional<Error> checkSides(std::uint64_t width, std::uint64_t height,
                                       const char* where) {
  if (width == 0 || height == 0)
    return fail(ErrorCode::BadLength, where);
  if (width > std::uint64_t(Bitmap::kMaxSide) || height > std::uint64_t(Bitmap::kMaxSide))
    return fail(ErrorCode::TooLarge, where);
  return std::nullopt;
}

inline unsigned char premultiply(unsigned c, unsigned a) {
  return static_cast<unsigned char>((c * a + 127) / 255);
}

// Exact inverse of premultiply for valid premultiplied data (colour <= alpha).
inline unsigned char unpremultiply(unsigned c, unsigned a) {
  if (a == 0)
    return 0;
  if (a == 255)
    return static_cast<unsigned char>(c);
  const unsigned v = (c * 255 + a / 2) / a;
  return static_cast<unsigned char>(v > 255 ? 255 : v);
}

// In place over tightly packed R, G, B, A bytes.
inline void premultiplyRow(std::span<unsigned char> rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    if (a == 255)
      continue;
    rgba[i] = premultiply(rgba[i], a);
    rgba[i + 1] = premultiply(rgba[i + 1], a);
    rgba[i + 2] = premultiply(rgba[i + 2], a);
  }
}

// Straight (not premultiplied) R, G, B, A bytes of one bitmap row; grey rows become opaque
// grey colours.
inline void straightRGBARow(const Bitmap& bitmap, int y, unsigned char* out) {
  const auto row = bitmap.row(y);
  if (bitmap.format() == PixelFormat::Grey8) {
    for (int x = 0; x < bitmap.width(); ++x) {
      out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = row[std::size_t(x)];
      out[4 * x + 3] = 255;
    }
    return;
  }
  for (std::size_t i = 0; i < row.size(); i += 4) {
    const unsigned a = row[i + 3];
    out[i] = unpremultiply(row[i], a);
    out[i + 1] = unpremultiply(row[i + 1], a);
    out[i + 2] = unpremultiply(row[i + 2], a);
    out[i + 3] = static_cast<unsigned char>(a);
  }
}

inline bool isOpaque(const Bitmap& bitmap) {
  if (bitmap.format() == PixelFormat::Grey8)
    return true;
  const auto bytes = bitmap.bytes();
  for (std::size_t i = 3; i < bytes.size(); i += 4)
    if (bytes[i] != 255)
      return false;
  return true;
}

constexpr double kMetresPerInch = 0.0254;

// Files store resolution in whole units (PNG: pixels per metre); a value within rounding of a
// whole number of dots per inch reads back as that number, so 144 dpi stays 144.
inline double snapDPI(double dpi) {
  const double whole = std::round(dpi);
  return std::abs(dpi - whole) <= 0.02 ? whole : dpi;
}

// A usable resolution: positive and finite, else 72.
inline double sanitiseDPI(double dpi) {
  return std::isfinite(dpi) && dpi > 0 && dpi < 1e6 ? dpi : 72.0;
}

} // namespace gfx::codec
