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

namespace {

// Where a shadow's samples lie in its content: the content's occupied box widened by the
// blur's reach on every side. `x`, `y` is the plane's top-left corner in the content.
struct ShadowPlane {
  int x = 0, y = 0, width = 0, height = 0;
};

// The alpha of an ARGB32 word as a sample, looked up (the same values as dividing by 255).
struct AlphaSamples {
  float of[256];
  AlphaSamples() {
    for (int a = 0; a < 256; ++a)
      of[a] = float(a) / 255.0f;
  }
};
const AlphaSamples kAlphaSamples;

float alphaSample(uint32_t word) {
  return kAlphaSamples.of[word >> 24];
}

uint32_t wordAt(const unsigned char* data, std::size_t stride, int x, int y) {
  uint32_t word;
  std::memcpy(&word, data + std::size_t(y) * stride + std::size_t(x) * 4, 4);
  return word;
}

// Writes a row of samples into an ARGB32 row as `color` at the samples' alpha; empty samples
// are left alone (a new surface is transparent black). Runs of equal samples (inside the
// shape) are worked out once.
class ShadowColoring {
public:
  explicit ShadowColoring(const RGBAColor& color)
      : mA(clamp01(color.alpha)), mR(clamp01(color.red) * mA), mG(clamp01(color.green) * mA),
        mB(clamp01(color.blue) * mA) {}

  void writeRow(const float* samples, int count, unsigned char* row) {
    for (int x = 0; x < count; ++x) {
      const float sample = samples[x];
      if (!(sample > 0.0f))
        continue;
      if (sample != mLastSample) {
        const double s = clamp01(sample);
        mLastSample = sample;
        mLastWord = uint32_t(toByte(mA * s)) << 24 | uint32_t(toByte(mR * s)) << 16 |
                    uint32_t(toByte(mG * s)) << 8 | uint32_t(toByte(mB * s));
      }
      std::memcpy(row + std::size_t(x) * 4, &mLastWord, 4);
    }
  }

  // The same for samples that change from each pixel to the next (an enlarged draft shadow),
  // into a row of a new surface: every pixel worked out in single precision, in a loop the
  // compiler turns into vector instructions. A channel may round the other way where it lies
  // a hair from halfway between two levels. The samples are finite (sums of weighted alphas).
  void writeSmoothRow(const float* samples, int count, unsigned char* row) const {
    const float a = float(mA * 255), r = float(mR * 255), g = float(mG * 255), b = float(mB * 255);
    const auto level = [](float v) { return uint32_t(std::clamp(int(v + 0.5f), 0, 255)); };
    auto* words = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < count; ++x) {
      const float sample = samples[x];
      words[x] = level(a * sample) << 24 | level(r * sample) << 16 | level(g * sample) << 8 |
                 level(b * sample);
    }
  }

private:
  double mA, mR, mG, mB;
  float mLastSample = 0.0f;
  uint32_t mLastWord = 0;
};

// The exact shadow: the plane's samples blurred at full resolution.
void drawExactShadow(const unsigned char* in, std::size_t inStride, const OccupiedBox& box,
                     const ShadowPlane& p, double sigma, ShadowColoring& coloring,
                     unsigned char* out, std::size_t outStride) {
  const auto w = std::size_t(p.width);
  std::vector<float> plane(w * std::size_t(p.height), 0.0f);
  for (int y = box.y0; y <= box.y1; ++y) {
    float* row = plane.data() + std::size_t(y - p.y) * w;
    for (int x = box.x0; x <= box.x1; ++x)
      row[x - p.x] = alphaSample(wordAt(in, inStride, x, y));
  }
  blurAlphaPlane(plane, p.width, p.height, sigma);
  for (int y = 0; y < p.height; ++y)
    coloring.writeRow(plane.data() + std::size_t(y) * w, p.width, out + std::size_t(y) * outStride);
}

// The draft shadow: the blur made on a copy of half the plane's resolution (each sample the
// mean of two by two), enlarged again bilinearly row by row as it is coloured. The halving
// and the enlarging blur a little themselves (variances of about 1/4 and 2/3 of a pixel
// squared): the half plane's blur leaves that out.
void drawDraftShadow(const unsigned char* in, std::size_t inStride, const OccupiedBox& box,
                     const ShadowPlane& p, double sigma, ShadowColoring& coloring,
                     unsigned char* out, std::size_t outStride) {
  const int halfWidth = (p.width + 1) / 2, halfHeight = (p.height + 1) / 2;
  const auto hw = std::size_t(halfWidth);
  std::vector<float> half(hw * std::size_t(halfHeight), 0.0f);
  for (int y = box.y0; y <= box.y1; ++y) { // each sample adds a quarter to its half's
    float* into = half.data() + std::size_t((y - p.y) / 2) * hw;
    int x = box.x0;
    if ((x - p.x) % 2 != 0) { // the first sample is the second of its pair
      into[(x - p.x) / 2] += alphaSample(wordAt(in, inStride, x, y)) * 0.25f;
      ++x;
    }
    // The two samples of a pair together (one dependent addition a pair, not two): scaling
    // by a quarter is exact, so this is what adding the quarters one by one gives, but for
    // the last bit of some sums of a pair's second row.
    for (; x < box.x1; x += 2)
      into[(x - p.x) / 2] +=
          (alphaSample(wordAt(in, inStride, x, y)) + alphaSample(wordAt(in, inStride, x + 1, y))) *
          0.25f;
    if (x == box.x1)
      into[(x - p.x) / 2] += alphaSample(wordAt(in, inStride, x, y)) * 0.25f;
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
  const auto w = std::size_t(p.width);
  std::vector<std::size_t> left(w), right(w);
  std::vector<float> towardRight(w);
  for (int x = 0; x < p.width; ++x) {
    const auto [l, r, t] = around(x, halfWidth);
    left[std::size_t(x)] = std::size_t(l);
    right[std::size_t(x)] = std::size_t(r);
    towardRight[std::size_t(x)] = t;
  }
  // Half rows widened to the full width, each once: the two last ones are kept.
  std::vector<float> widened[2] = {std::vector<float>(w), std::vector<float>(w)};
  int widenedRow[2] = {-1, -1};
  const auto widen = [&](int halfRow) -> const float* {
    const int slot = halfRow % 2;
    float* into = widened[slot].data();
    if (widenedRow[slot] != halfRow) {
      const float* from = half.data() + std::size_t(halfRow) * hw;
      for (std::size_t x = 0; x < w; ++x)
        into[x] = from[left[x]] + (from[right[x]] - from[left[x]]) * towardRight[x];
      widenedRow[slot] = halfRow;
    }
    return into;
  };
  std::vector<float> samples(w);
  for (int y = 0; y < p.height; ++y) {
    const auto [above, below, towardBelow] = around(y, halfHeight);
    const float* upper = widen(above);
    const float* lower = widen(below);
    for (std::size_t x = 0; x < w; ++x)
      samples[x] = upper[x] + (lower[x] - upper[x]) * towardBelow;
    coloring.writeSmoothRow(samples.data(), p.width, out + std::size_t(y) * outStride);
  }
}

} // namespace

Result<ShadowImage> makeShadowImage(cairo_surface_t* content, double blur, const RGBAColor& color,
                                    bool draft) {
  cairo_surface_flush(content);
  const unsigned char* in = cairo_image_surface_get_data(content);
  const auto inStride = std::size_t(cairo_image_surface_get_stride(content));
  // Transparent pixels cast nothing: only the box of the others is blurred.
  const std::optional<OccupiedBox> box =
      occupiedBox(reinterpret_cast<const uint32_t*>(in), cairo_image_surface_get_width(content),
                  cairo_image_surface_get_height(content), inStride / 4);
  const int margin = shadowMargin(blur);
  ShadowPlane plane;
  if (box)
    plane = {box->x0 - margin, box->y0 - margin, box->x1 - box->x0 + 1 + 2 * margin,
             box->y1 - box->y0 + 1 + 2 * margin};
  Result<CairoSurface> made =
      createImageSurface(CAIRO_FORMAT_ARGB32, plane.width, plane.height, "Graphics.shadow");
  if (!made)
    return made.error();
  if (!box)
    return ShadowImage{std::move(*made), 0, 0};

  cairo_surface_t* out = made->get();
  cairo_surface_flush(out);
  unsigned char* data = cairo_image_surface_get_data(out);
  const auto outStride = std::size_t(cairo_image_surface_get_stride(out));
  ShadowColoring coloring(color);
  if (draft && blur / 2 >= kDraftSigma)
    drawDraftShadow(in, inStride, *box, plane, blur / 2, coloring, data, outStride);
  else
    drawExactShadow(in, inStride, *box, plane, blur / 2, coloring, data, outStride);
  cairo_surface_mark_dirty(out);
  return ShadowImage{std::move(*made), plane.x, plane.y};
}

} // namespace gfx
