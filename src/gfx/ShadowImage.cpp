#include "gfx/ShadowImage.h"

#include "gfx/OccupiedBox.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <tuple>

namespace gfx {

namespace {

// Below this sigma the kernel is a single tap.
constexpr double kMinSigma = 0.05;

// out[i] += k * in[i] for n values: the one inner loop of both passes, written so that the
// compiler can use vector instructions (the buffers never overlap).
void addWeighted(float* __restrict out, const float* __restrict in, float k, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out[i] += k * in[i];
}

// Both passes sum each output's weighted inputs in the order of their positions, starting
// from zero; inputs outside the occupied part (and outside the plane) are zero and would only
// add zeros, so they are left out, which changes no bit of the result.

// Horizontal pass: each occupied row, padded with zeros, convolved on its own.
void blurRows(std::vector<float>& plane, int width, const OccupiedBox& part,
              const std::vector<float>& kernel, int radius) {
  const int outFrom = std::max(0, part.x0 - radius);
  const int outTo = std::min(width - 1, part.x1 + radius);
  const int span = part.x1 - part.x0 + 1;
  // padded[radius + i] is the row's value at x0 + i.
  std::vector<float> padded(std::size_t(span + 4 * radius + 1), 0.0f);
  std::vector<float> out(std::size_t(outTo - outFrom + 1));
  for (int y = part.y0; y <= part.y1; ++y) {
    float* row = plane.data() + std::size_t(y) * std::size_t(width);
    std::copy(row + part.x0, row + part.x1 + 1, padded.begin() + radius + radius);
    std::fill(out.begin(), out.end(), 0.0f);
    // out[x - outFrom] sums kernel[t] * row[x - radius + t] for t = 0 .. 2 * radius.
    const float* base = padded.data() + radius + (outFrom - part.x0);
    for (int t = 0; t <= 2 * radius; ++t)
      addWeighted(out.data(), base + t, kernel[std::size_t(t)], out.size());
    std::copy(out.begin(), out.end(), row + outFrom);
  }
}

// Vertical pass: whole rows are weighted and summed, which walks memory in order.
void blurColumns(std::vector<float>& plane, int width, int height, const OccupiedBox& part,
                 const std::vector<float>& kernel, int radius) {
  const int x0 = std::max(0, part.x0 - radius), x1 = std::min(width - 1, part.x1 + radius);
  const int y0 = std::max(0, part.y0 - radius), y1 = std::min(height - 1, part.y1 + radius);
  const auto w = std::size_t(width);
  const auto n = std::size_t(x1 - x0 + 1);
  // The occupied rows before the pass, as the pass reads them.
  std::vector<float> source(std::size_t(part.y1 - part.y0 + 1) * n);
  for (int y = part.y0; y <= part.y1; ++y)
    std::copy_n(plane.data() + std::size_t(y) * w + std::size_t(x0), n,
                source.data() + std::size_t(y - part.y0) * n);
  for (int y = y0; y <= y1; ++y) {
    float* out = plane.data() + std::size_t(y) * w + std::size_t(x0);
    std::fill(out, out + n, 0.0f);
    const int from = std::max(part.y0, y - radius), to = std::min(part.y1, y + radius);
    for (int j = from; j <= to; ++j)
      addWeighted(out, source.data() + std::size_t(j - part.y0) * n,
                  kernel[std::size_t(j - y + radius)], n);
  }
}

} // namespace

std::vector<float> gaussianKernel(double sigma, int radius) {
  std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    const double w = std::exp(-double(i * i) / (2 * sigma * sigma));
    kernel[std::size_t(i + radius)] = float(w);
    sum += w;
  }
  for (float& w : kernel)
    w = float(w / sum);
  return kernel;
}

int shadowMargin(double blur) {
  const double sigma = blur / 2;
  if (!(sigma >= kMinSigma))
    return 0;
  return int(std::ceil(3 * sigma));
}

void blurAlphaPlane(std::vector<float>& plane, int width, int height, double sigma) {
  if (!(sigma >= kMinSigma) || width <= 0 || height <= 0)
    return;
  const std::optional<OccupiedBox> part =
      occupiedBox(plane.data(), width, height, std::size_t(width));
  if (!part)
    return; // nothing to blur
  const int radius = int(std::ceil(3 * sigma));
  const std::vector<float> kernel = gaussianKernel(sigma, radius);
  blurRows(plane, width, *part, kernel, radius);
  blurColumns(plane, width, height, *part, kernel, radius);
}

// The blur of a plane made on a copy of half its resolution (each sample the mean of two by
// two), enlarged again bilinearly. The halving and the enlarging blur a little themselves
// (variances of about 1/4 and 2/3 of a pixel squared): the half plane's blur leaves that out.
void blurAtHalfResolution(std::vector<float>& plane, int width, int height, double sigma) {
  const int halfWidth = (width + 1) / 2, halfHeight = (height + 1) / 2;
  const auto w = std::size_t(width), hw = std::size_t(halfWidth);
  std::vector<float> half(hw * std::size_t(halfHeight), 0.0f);
  for (int y = 0; y < height; ++y) { // each sample adds a quarter to its half's
    const float* row = plane.data() + std::size_t(y) * w;
    float* into = half.data() + std::size_t(y / 2) * hw;
    for (int x = 0; x < width; ++x)
      into[x / 2] += row[x] * 0.25f;
  }
  blurAlphaPlane(half, halfWidth, halfHeight, std::sqrt(sigma * sigma - 0.92) / 2);
  // Each full sample's position in the half plane (its centre), as the two half samples
  // around it and the weight of the second.
  const auto around = [](int i, int count) {
    const float f = (float(i) + 0.5f) * 0.5f - 0.5f;
    const int first = int(std::floor(f));
    return std::tuple{std::clamp(first, 0, count - 1), std::clamp(first + 1, 0, count - 1),
                      f - float(first)};
  };
  std::vector<std::size_t> left(w), right(w);
  std::vector<float> towardRight(w);
  for (int x = 0; x < width; ++x) {
    const auto [l, r, t] = around(x, halfWidth);
    left[std::size_t(x)] = std::size_t(l);
    right[std::size_t(x)] = std::size_t(r);
    towardRight[std::size_t(x)] = t;
  }
  for (int y = 0; y < height; ++y) {
    const auto [above, below, towardBelow] = around(y, halfHeight);
    const float* top = half.data() + std::size_t(above) * hw;
    const float* bottom = half.data() + std::size_t(below) * hw;
    float* row = plane.data() + std::size_t(y) * w;
    for (std::size_t x = 0; x < w; ++x) {
      const float upper = top[left[x]] + (top[right[x]] - top[left[x]]) * towardRight[x];
      const float lower = bottom[left[x]] + (bottom[right[x]] - bottom[left[x]]) * towardRight[x];
      row[x] = upper + (lower - upper) * towardBelow;
    }
  }
}

Result<ShadowImage> makeShadowImage(cairo_surface_t* content, double blur, const RGBAColor& color,
                                    bool draft) {
  const int margin = shadowMargin(blur);
  const int cw = cairo_image_surface_get_width(content);
  const int ch = cairo_image_surface_get_height(content);
  const int w = cw + 2 * margin, h = ch + 2 * margin;
  Result<CairoSurface> made = createImageSurface(CAIRO_FORMAT_ARGB32, w, h, "Graphics.shadow");
  if (!made)
    return made.error();

  std::vector<float> plane(std::size_t(w) * std::size_t(h), 0.0f);
  cairo_surface_flush(content);
  const unsigned char* in = cairo_image_surface_get_data(content);
  const std::size_t inStride = std::size_t(cairo_image_surface_get_stride(content));
  for (int y = 0; y < ch; ++y) {
    for (int x = 0; x < cw; ++x) {
      uint32_t word;
      std::memcpy(&word, in + std::size_t(y) * inStride + std::size_t(x) * 4, 4);
      plane[std::size_t(y + margin) * std::size_t(w) + std::size_t(x + margin)] =
          float(word >> 24) / 255.0f;
    }
  }
  if (draft && blur / 2 >= kDraftSigma)
    blurAtHalfResolution(plane, w, h, blur / 2);
  else
    blurAlphaPlane(plane, w, h, blur / 2);

  cairo_surface_t* out = made->get();
  cairo_surface_flush(out);
  unsigned char* data = cairo_image_surface_get_data(out);
  const std::size_t outStride = std::size_t(cairo_image_surface_get_stride(out));
  const double a = clamp01(color.alpha);
  const double r = clamp01(color.red) * a, g = clamp01(color.green) * a,
               b = clamp01(color.blue) * a;
  // A new surface is transparent black, which is what an empty sample gives. Runs of equal
  // samples (inside the shape) are worked out once.
  float lastSample = 0.0f;
  uint32_t lastWord = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float sample = plane[std::size_t(y) * std::size_t(w) + std::size_t(x)];
      if (!(sample > 0.0f))
        continue;
      if (sample != lastSample) {
        const double s = clamp01(sample);
        lastSample = sample;
        lastWord = uint32_t(toByte(a * s)) << 24 | uint32_t(toByte(r * s)) << 16 |
                   uint32_t(toByte(g * s)) << 8 | uint32_t(toByte(b * s));
      }
      std::memcpy(data + std::size_t(y) * outStride + std::size_t(x) * 4, &lastWord, 4);
    }
  }
  cairo_surface_mark_dirty(out);
  return ShadowImage{std::move(*made), margin};
}

} // namespace gfx
