#include "gfx/BitmapEnlarge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace gfx {

namespace {

// Catmull-Rom weights of the four source samples around a position t in [0, 1) past the second.
std::array<float, 4> weights(double t) {
  const double t2 = t * t, t3 = t2 * t;
  return {float(-0.5 * t3 + t2 - 0.5 * t), float(1.5 * t3 - 2.5 * t2 + 1),
          float(-1.5 * t3 + 2 * t2 + 0.5 * t), float(0.5 * t3 - 0.5 * t2)};
}

// For each destination position along one side: the first of four source indices (clamped
// at the edges when used) and their weights.
struct Taps {
  std::vector<int> first;
  std::vector<std::array<float, 4>> w;
};

Taps tapsFor(int from, int to) {
  Taps taps;
  taps.first.resize(std::size_t(to));
  taps.w.resize(std::size_t(to));
  const double scale = double(from) / to;
  for (int i = 0; i < to; ++i) {
    const double x = (i + 0.5) * scale - 0.5;
    const double base = std::floor(x);
    taps.first[std::size_t(i)] = int(base) - 1;
    taps.w[std::size_t(i)] = weights(x - base);
  }
  return taps;
}

} // namespace

Result<Bitmap> enlargeBicubic(const Bitmap& source, int width, int height) {
  if (source.isEmpty() || width < source.width() || height < source.height())
    return Error{ErrorCode::BadLength, "gfx.enlargeBicubic"};
  Result<Bitmap> out = Bitmap::create(width, height, source.format());
  if (!out)
    return out;
  const int channels = source.bytesPerPixel();
  const int sw = source.width(), sh = source.height();
  const Taps across = tapsFor(sw, width), down = tapsFor(sh, height);
  const auto clampTo = [](int i, int n) { return std::clamp(i, 0, n - 1); };

  // Rows first: every source row widened to `width` samples.
  std::vector<float> wide(std::size_t(width) * std::size_t(sh) * std::size_t(channels));
  for (int y = 0; y < sh; ++y) {
    const std::span<const unsigned char> row = source.row(y);
    float* to = wide.data() + std::size_t(y) * std::size_t(width) * std::size_t(channels);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
          const int sx = clampTo(across.first[std::size_t(x)] + k, sw);
          sum += across.w[std::size_t(x)][std::size_t(k)] *
                 row[std::size_t(sx) * std::size_t(channels) + std::size_t(c)];
        }
        to[std::size_t(x) * std::size_t(channels) + std::size_t(c)] = sum;
      }
  }
  // Then columns; the overshoot of the filter is clipped, and colour never exceeds alpha.
  for (int y = 0; y < height; ++y) {
    const std::span<unsigned char> row = out->row(y);
    for (int x = 0; x < width; ++x) {
      float v[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        const int sy = clampTo(down.first[std::size_t(y)] + k, sh);
        const float* from = wide.data() + (std::size_t(sy) * std::size_t(width) + std::size_t(x)) *
                                              std::size_t(channels);
        for (int c = 0; c < channels; ++c)
          v[c] += down.w[std::size_t(y)][std::size_t(k)] * from[c];
      }
      const float alpha = channels == 4 ? std::clamp(v[3], 0.0f, 255.0f) : 255.0f;
      for (int c = 0; c < channels; ++c) {
        const float limit = c == 3 ? 255.0f : alpha;
        row[std::size_t(x) * std::size_t(channels) + std::size_t(c)] =
            static_cast<unsigned char>(std::lround(std::clamp(v[c], 0.0f, limit)));
      }
    }
  }
  return out;
}

} // namespace gfx
