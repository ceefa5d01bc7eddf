// The colour tint in one pass over the pixels: what the drawing library computes in eight
// compositing passes (two of them through its floating-point path, the slowest it has),
// reckoned here with its arithmetic, step for step, so that the pixels come out the same.

#include "gfx/graphics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace gfx {

namespace {

// --- Floating-point channels, as its floating-point path reckons them: a byte v is v / 255,
// and a value goes back to a byte clamped, times 256, truncated, less its own 256th.

inline float unit(std::uint32_t v) {
  return float(v) * (1.0f / 255.0f);
}

inline std::uint32_t byteOf(float f) {
  if (f > 1.0f)
    f = 1.0f;
  if (f < 0.0f)
    f = 0.0f;
  const auto u = std::uint32_t(f * 256.0f);
  return u - (u >> 8);
}

inline bool nearZero(float f) {
  return -FLT_MIN < f && f < FLT_MIN;
}

struct Rgb {
  float r, g, b;
};

inline float luminosity(const Rgb& c) {
  return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
}

inline float lowest(const Rgb& c) {
  const float rg = c.r < c.g ? c.r : c.g;
  return rg < c.b ? rg : c.b;
}

inline float highest(const Rgb& c) {
  const float rg = c.r > c.g ? c.r : c.g;
  return rg > c.b ? rg : c.b;
}

// Brings the colour within 0 .. `a` about its luminosity, which stays (the bounds and the
// luminosity are taken before either correction).
inline void clipColor(Rgb& c, float a) {
  const float l = luminosity(c);
  const float n = lowest(c);
  const float x = highest(c);
  if (n < 0.0f) {
    const float t = l - n;
    if (nearZero(t)) {
      c = {0.0f, 0.0f, 0.0f};
    } else {
      c.r = l + (((c.r - l) * l) / t);
      c.g = l + (((c.g - l) * l) / t);
      c.b = l + (((c.b - l) * l) / t);
    }
  }
  if (x > a) {
    const float t = x - l;
    if (nearZero(t)) {
      c = {a, a, a};
    } else {
      c.r = l + (((c.r - l) * (a - l) / t));
      c.g = l + (((c.g - l) * (a - l) / t));
      c.b = l + (((c.b - l) * (a - l) / t));
    }
  }
}

// The Color blending of a premultiplied source (`sa`, `s`) over `dest` (an ARGB word): the
// source's hue and saturation with the destination's luminosity.
inline std::uint32_t colorBlendOf(float sa, Rgb s, std::uint32_t dest) {
  const float da = unit(dest >> 24);
  const Rgb d{unit((dest >> 16) & 0xff), unit((dest >> 8) & 0xff), unit(dest & 0xff)};

  Rgb mixed{s.r * da, s.g * da, s.b * da};
  const float shift = luminosity(d) * sa - luminosity(mixed);
  mixed.r = mixed.r + shift;
  mixed.g = mixed.g + shift;
  mixed.b = mixed.b + shift;
  clipColor(mixed, sa * da);

  const std::uint32_t a = byteOf(sa + da - sa * da);
  const std::uint32_t r = byteOf((1 - sa) * d.r + (1 - da) * s.r + mixed.r);
  const std::uint32_t g = byteOf((1 - sa) * d.g + (1 - da) * s.g + mixed.g);
  const std::uint32_t b = byteOf((1 - sa) * d.b + (1 - da) * s.b + mixed.b);
  return a << 24 | r << 16 | g << 8 | b;
}

inline std::uint32_t colorBlend(std::uint32_t source, std::uint32_t dest) {
  const float sa = unit(source >> 24);
  const Rgb s{unit((source >> 16) & 0xff), unit((source >> 8) & 0xff), unit(source & 0xff)};
  return colorBlendOf(sa, s, dest);
}

// The same through a clip letting `coverage` / 255 of the source through.
inline std::uint32_t colorBlendMasked(std::uint32_t source, std::uint32_t dest,
                                      std::uint32_t coverage) {
  const float m = unit(coverage);
  float sa = unit(source >> 24);
  Rgb s{unit((source >> 16) & 0xff), unit((source >> 8) & 0xff), unit(source & 0xff)};
  // As the library does it: green is scaled twice and blue not at all.
  sa *= m;
  s.r *= m;
  s.g *= m;
  s.g *= m;
  return colorBlendOf(sa, s, dest);
}

// --- 8-bit premultiplied channels, as the library's integer compositing reckons them: a
// product is rounded (x * a + 128, plus its own 256th, over 256) and a sum saturates at 255.
// Two channels at a time: red and blue in one word (0x00rr00bb), alpha and green in another.

constexpr std::uint32_t kPairs = 0x00ff00ff;

inline std::uint32_t redBlue(std::uint32_t pixel) {
  return pixel & kPairs;
}

inline std::uint32_t alphaGreen(std::uint32_t pixel) {
  return (pixel >> 8) & kPairs;
}

inline std::uint32_t joined(std::uint32_t redBlue, std::uint32_t alphaGreen) {
  return redBlue | alphaGreen << 8;
}

// Both channels times `a` / 255, rounded.
inline std::uint32_t pairsTimes(std::uint32_t pairs, std::uint32_t a) {
  const std::uint32_t t = pairs * a + 0x00800080;
  return ((t + ((t >> 8) & kPairs)) >> 8) & kPairs;
}

// Each channel times the matching channel of `other` / 255, rounded.
inline std::uint32_t pairsTimesPairs(std::uint32_t pairs, std::uint32_t other) {
  std::uint32_t t = (pairs & 0xff) * (other & 0xff);
  t |= (pairs & 0x00ff0000) * ((other >> 16) & 0xff);
  t += 0x00800080;
  return ((t + ((t >> 8) & kPairs)) >> 8) & kPairs;
}

inline std::uint32_t pairsPlus(std::uint32_t x, std::uint32_t y) {
  std::uint32_t t = x + y;
  t |= 0x01000100 - ((t >> 8) & kPairs);
  return t & kPairs;
}

// Each channel times `a` / 255.
inline std::uint32_t scaled(std::uint32_t pixel, std::uint32_t a) {
  return joined(pairsTimes(redBlue(pixel), a), pairsTimes(alphaGreen(pixel), a));
}

// Multiply of `source` over `dest`: source x dest + source x (1 - dest alpha) + dest x (1 -
// source alpha).
inline std::uint32_t multiply(std::uint32_t source, std::uint32_t dest) {
  const std::uint32_t sourceRest = 255 - (source >> 24), destRest = 255 - (dest >> 24);
  const auto pairs = [&](std::uint32_t s, std::uint32_t d) {
    const std::uint32_t outside = pairsPlus(pairsTimes(s, destRest), pairsTimes(d, sourceRest));
    return pairsPlus(pairsTimesPairs(d, s), outside);
  };
  return joined(pairs(redBlue(source), redBlue(dest)), pairs(alphaGreen(source), alphaGreen(dest)));
}

// `source` kept only over `dest` (source atop).
inline std::uint32_t atop(std::uint32_t source, std::uint32_t dest) {
  const std::uint32_t destAlpha = dest >> 24, sourceRest = 255 - (source >> 24);
  const auto pairs = [&](std::uint32_t s, std::uint32_t d) {
    return pairsPlus(pairsTimes(s, destAlpha), pairsTimes(d, sourceRest));
  };
  return joined(pairs(redBlue(source), redBlue(dest)), pairs(alphaGreen(source), alphaGreen(dest)));
}

// `source` laid over `dest`.
inline std::uint32_t over(std::uint32_t source, std::uint32_t dest) {
  const std::uint32_t sourceRest = 255 - (source >> 24);
  return joined(pairsPlus(redBlue(source), pairsTimes(redBlue(dest), sourceRest)),
                pairsPlus(alphaGreen(source), pairsTimes(alphaGreen(dest), sourceRest)));
}

// What clearing through the clip at `coverage` leaves: the library's own interpolation,
// which rounds with 127 where the compositing rounds with 128.
inline std::uint32_t cleared(std::uint32_t pixel, std::uint32_t coverage) {
  const auto pairs = [rest = 255 - coverage](std::uint32_t p) {
    const std::uint32_t t = p * rest + 0x007f007f;
    return ((t + ((t >> 8) & kPairs)) >> 8) & kPairs;
  };
  return joined(pairs(redBlue(pixel)), pairs(alphaGreen(pixel)));
}

// The tint where the clip covers the pixel wholly. A transparent base stays transparent, and
// Color blending a transparent tint over the base gives the base back (both worked out from
// the steps' arithmetic).
inline std::uint32_t tinted(std::uint32_t tint, std::uint32_t base) {
  if (base == 0)
    return 0;
  const std::uint32_t colored = tint == 0 ? base : colorBlend(tint, base);
  return atop(multiply(tint, colored), base);
}

// The tint's steps, each let through the clip at `coverage` (1 to 254), over `now`.
inline std::uint32_t tintedAtEdge(std::uint32_t now, std::uint32_t base, std::uint32_t coverage) {
  const std::uint32_t tint = now;
  std::uint32_t d = cleared(now, coverage);
  d = over(scaled(base, coverage), d);
  d = colorBlendMasked(tint, d, coverage);
  d = multiply(scaled(tint, coverage), d);
  const std::uint32_t product = d;
  d = cleared(d, coverage);
  d = over(scaled(base, coverage), d);
  return atop(scaled(product, coverage), d);
}

// Pairs of pixels tinted lately on this thread and their results: the same pairs come back
// in the next rows and, while a layer is dragged, in the next frames (the edges of a picture,
// the shades of a shadow). The empty table's pairs (0, 0) tint to 0, as they should.
struct TintMemo {
  static constexpr int kBits = 12;
  std::uint64_t pairs[1 << kBits] = {};
  std::uint32_t results[1 << kBits] = {};
};
thread_local TintMemo tMemo;

[[gnu::noinline]] std::uint32_t tintedPixel(std::uint32_t tint, std::uint32_t base) {
  const std::uint64_t pair = std::uint64_t(tint) << 32 | base;
  const auto slot = std::size_t((pair * 0x9e3779b97f4a7c15ull) >> (64 - TintMemo::kBits));
  TintMemo& memo = tMemo;
  if (memo.pairs[slot] != pair) {
    memo.pairs[slot] = pair;
    memo.results[slot] = tinted(tint, base);
  }
  return memo.results[slot];
}

// The tint's pixel where the clip lets `coverage` (1 to 254) through, from the group it tints
// by (`fromGroup`: the pixel before it was cleared and the group composited over it) or
// from what the steps left (the group already composited).
template <bool fromGroup>
[[gnu::noinline]] std::uint32_t edgeOf(std::uint32_t tint, std::uint32_t base,
                                       std::uint32_t coverage) {
  if constexpr (fromGroup)
    tint = over(scaled(tint, coverage), cleared(base, coverage));
  return tintedAtEdge(tint, base, coverage);
}

// `count` pixels of a row of the tint: `tint` tints `base` into `out`, which may be either of
// them. Runs of equal pixels wholly covered (flat fills, the most of a picture) are
// worked out once and filled in a tight loop; the rest goes out of line, so that the loop
// keeps its few values in registers.
template <bool fromGroup>
void tintRow(const std::uint32_t* tint, const std::uint32_t* base, std::uint32_t* out,
             const unsigned char* cover, int count) {
  std::uint32_t lastTint = 0, lastBase = 0, lastTinted = tinted(0, 0);
  int x = 0;
  while (x < count) {
    while (x < count && cover[x] == 255 && tint[x] == lastTint && base[x] == lastBase)
      out[x++] = lastTinted;
    if (x == count)
      break;
    const std::uint32_t c = cover[x];
    if (c == 255) {
      lastTint = tint[x];
      lastBase = base[x];
      lastTinted = tintedPixel(lastTint, lastBase);
      out[x] = lastTinted;
    } else if (c != 0) {
      out[x] = edgeOf<fromGroup>(tint[x], base[x], c);
    }
    ++x;
  }
}

} // namespace

bool Graphics::tintCoveredRows(const CoveredRow& tintRowAt) {
  const DeviceRegion part = paintablePart();
  if (part.isEmpty())
    return true;
  const int left = part.x, right = part.x + part.width;
  const int top = part.y, bottom = part.y + part.height;

  // How much of each pixel the clip lets through, as the drawing library reckons it when it
  // paints through the clip (and the window).
  cairo_save(cr());
  clipToWindow();
  cairo_push_group_with_content(cr(), CAIRO_CONTENT_ALPHA);
  cairo_set_operator(cr(), CAIRO_OPERATOR_OVER);
  cairo_set_source_rgba(cr(), 0, 0, 0, 1);
  cairo_paint(cr());
  auto coveragePattern = CairoPattern::adopt(cairo_pop_group(cr()));
  cairo_restore(cr());
  cairo_surface_t* coverage = nullptr;
  if (cairo_pattern_get_surface(coveragePattern.get(), &coverage) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(coverage) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(coverage) != CAIRO_FORMAT_A8)
    return false;
  cairo_surface_flush(coverage);
  double offsetX = 0, offsetY = 0;
  cairo_surface_get_device_offset(coverage, &offsetX, &offsetY);
  const unsigned char* coverageData = cairo_image_surface_get_data(coverage);
  const int coverageWidth = cairo_image_surface_get_width(coverage);
  const int coverageHeight = cairo_image_surface_get_height(coverage);
  const auto coverageStride = std::size_t(cairo_image_surface_get_stride(coverage));
  const int shiftX = int(std::lround(offsetX)), shiftY = int(std::lround(offsetY));

  cairo_surface_t* target = mSurface.get();
  cairo_surface_flush(target);
  unsigned char* targetData = cairo_image_surface_get_data(target);
  if (!targetData || !coverageData)
    return false;
  const auto targetStride = std::size_t(cairo_image_surface_get_stride(target));
  // The columns the coverage holds (it spans the clip's box, which holds the part).
  const int from = std::max(left, -shiftX), to = std::min(right, coverageWidth - shiftX);
  if (from >= to)
    return true;
  for (int y = top; y < bottom; ++y) {
    const int coverageRow = y + shiftY;
    if (coverageRow < 0 || coverageRow >= coverageHeight)
      continue;
    const unsigned char* cover =
        coverageData + std::size_t(coverageRow) * coverageStride + std::size_t(from + shiftX);
    auto* row = reinterpret_cast<std::uint32_t*>(targetData + std::size_t(y) * targetStride);
    tintRowAt(row + from, y, from, cover, to - from);
  }
  cairo_surface_mark_dirty(target);
  return true;
}

bool Graphics::drawColorTint(const PixelCopy& base) {
  if (mKind == BitmapKind::Grey || state().mask.get() || !base.mSurface.get() ||
      base.mWidth != mWidth || base.mHeight != mHeight)
    return false;
  cairo_surface_t* under = base.mSurface.get();
  cairo_surface_flush(under);
  const unsigned char* underData = cairo_image_surface_get_data(under);
  if (!underData)
    return false;
  const auto underStride = std::size_t(cairo_image_surface_get_stride(under));
  return tintCoveredRows(
      [&](std::uint32_t* row, int y, int x, const unsigned char* cover, int count) {
        const auto* baseRow =
            reinterpret_cast<const std::uint32_t*>(underData + std::size_t(y) * underStride) + x;
        tintRow<false>(row, baseRow, row, cover, count);
      });
}

bool Graphics::drawColorTintOfGroup(const CairoPattern& group) {
  const State& s = state();
  if (mKind == BitmapKind::Grey || s.mask.get() || s.shadow || s.alpha != 1 ||
      s.blend != BlendMode::Normal || !group.get())
    return false;
  cairo_surface_t* drawing = nullptr;
  if (cairo_pattern_get_surface(group.get(), &drawing) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(drawing) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(drawing) != CAIRO_FORMAT_ARGB32 ||
      cairo_pattern_get_extend(group.get()) != CAIRO_EXTEND_NONE)
    return false;
  // Device pixels to the group's pixels: the inverse of the current transform, then the
  // group's matrix, then its surface's device offset; only a whole shift maps one pixel to
  // one pixel, as painting the group would.
  cairo_matrix_t toGroup, groupMatrix;
  cairo_get_matrix(cr(), &toGroup);
  if (cairo_matrix_invert(&toGroup) != CAIRO_STATUS_SUCCESS)
    return false;
  cairo_pattern_get_matrix(group.get(), &groupMatrix);
  cairo_matrix_multiply(&toGroup, &toGroup, &groupMatrix);
  double offsetX = 0, offsetY = 0;
  cairo_surface_get_device_offset(drawing, &offsetX, &offsetY);
  const double shiftX = toGroup.x0 + offsetX, shiftY = toGroup.y0 + offsetY;
  if (toGroup.xx != 1 || toGroup.yy != 1 || toGroup.xy != 0 || toGroup.yx != 0 ||
      shiftX != std::round(shiftX) || shiftY != std::round(shiftY) || std::abs(shiftX) > 1e6 ||
      std::abs(shiftY) > 1e6)
    return false;
  cairo_surface_flush(drawing);
  const unsigned char* groupData = cairo_image_surface_get_data(drawing);
  if (!groupData)
    return false;
  const int groupWidth = cairo_image_surface_get_width(drawing);
  const int groupHeight = cairo_image_surface_get_height(drawing);
  const auto groupStride = std::size_t(cairo_image_surface_get_stride(drawing));
  const int dx = int(shiftX), dy = int(shiftY);
  // Only a group that holds every pixel of the clip's part: compositing one that holds less
  // takes the drawing library another way at the clip's edges, with other roundings.
  const DeviceRegion part = paintablePart();
  if (!part.isEmpty() &&
      (part.x + dx < 0 || part.y + dy < 0 || part.x + part.width + dx > groupWidth ||
       part.y + part.height + dy > groupHeight))
    return false;
  return tintCoveredRows(
      [&](std::uint32_t* row, int y, int x, const unsigned char* cover, int count) {
        const auto* tint =
            reinterpret_cast<const std::uint32_t*>(groupData + std::size_t(y + dy) * groupStride) +
            (x + dx);
        tintRow<true>(tint, row, row, cover, count);
      });
}

} // namespace gfx
