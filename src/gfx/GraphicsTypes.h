#pragma once

#include "base/Color.h"

#include <algorithm>
#include <cmath>

// Plain value types of the graphics layer. Coordinates are doubles in the space of whoever
// passes them; the graphics layer documents which space each operation expects.
namespace gfx {

struct Point {
  double x = 0;
  double y = 0;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  bool isEmpty() const { return !(width > 0) || !(height > 0); }
};

// The model's colour (0-1 components, not premultiplied).
using ::RGBAColor;

// One 8-bit pixel; whether the colour is premultiplied depends on where it came from.
struct Rgba8 {
  unsigned char r = 0;
  unsigned char g = 0;
  unsigned char b = 0;
  unsigned char a = 0;

  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

inline double clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}

// Rounds 0-1 to 0-255.
// Rounds as std::lround does (halves away from zero), without the library call: this runs
// for every channel of every pixel of a shadow.
inline unsigned char toByte(double v) {
  const double x = clamp01(v) * 255.0;
  if (!(x > 0))
    return 0; // NaN included
  const auto whole = static_cast<unsigned>(x);
  return static_cast<unsigned char>(whole + (x - whole >= 0.5 ? 1u : 0u));
}

} // namespace gfx
