/*
 * Test helpers for checking pixels of gfx bitmaps. rgbaNear compares one stored pixel channel by
 * channel against an expected colour within a tolerance, and on a miss reports both colours
 * through the Rgba8 stream operator; EXPECT_RGBA_NEAR wraps it as a gtest expectation. pixelsOf
 * and makeGraphics unwrap Result values and throw when they fail, so a test stops instead of
 * reading an empty result.
 */
#pragma once

#include "gfx/Bitmap.h"
#include "gfx/graphics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <sstream>

namespace gfx {

inline std::ostream& operator<<(std::ostream& os, const Rgba8& c) {
  // Each channel is cast to int so it prints as a number.
  return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

} // namespace gfx

// Compares the stored (premultiplied) pixel at column x, row `row` (row 0 at the top).
inline ::testing::AssertionResult rgbaNear(const gfx::Bitmap& bitmap, int x, int row,
                                           gfx::Rgba8 expected, int tolerance) {
  const gfx::Rgba8 got = bitmap.pixel(x, row);
  // A channel fails only when it differs by more than the tolerance: with tolerance 2, 253 against
  // 255 passes and 252 fails.
  const auto off = [tolerance](int a, int b) { return std::abs(a - b) > tolerance; };
  if (off(got.r, expected.r) || off(got.g, expected.g) || off(got.b, expected.b) ||
      off(got.a, expected.a)) {
    std::ostringstream s;
    s << "pixel x=" << x << " row=" << row << " is " << got << ", expected " << expected
      << " within " << tolerance;
    return ::testing::AssertionFailure() << s.str();
  }
  return ::testing::AssertionSuccess();
}

#define EXPECT_RGBA_NEAR(bitmap, x, row, expected, tolerance)                                      \
  EXPECT_TRUE(rgbaNear((bitmap), (x), (row), (expected), (tolerance)))

// A snapshot that must succeed.
inline gfx::Bitmap pixelsOf(const gfx::Graphics& g) {
  Result<gfx::Bitmap> b = g.snapshot();
  if (!b)
    throw std::runtime_error("snapshot failed");
  return std::move(*b);
}

inline gfx::Graphics makeGraphics(int width, int height,
                                  gfx::BitmapKind kind = gfx::BitmapKind::RgbaPremultiplied) {
  Result<gfx::Graphics> g = gfx::Graphics::create(width, height, kind);
  if (!g)
    throw std::runtime_error("Graphics.create failed");
  return std::move(*g);
}

inline RGBAColor rgba(int r, int g, int b, int a = 255) {
  // Alpha defaults to 255, which makes the colour opaque.
  return RGBAColor::fromBytes(r, g, b, a);
}
