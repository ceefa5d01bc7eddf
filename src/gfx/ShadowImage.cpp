#include "gfx/ShadowImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace gfx {

namespace {

// Below this sigma the kernel is a single tap.
constexpr double kMinSigma = 0.05;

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

// Horizontal pass: each row convolved on its own.
void blurRows(std::vector<float>& plane, int width, int height, const std::vector<float>& kernel,
              int radius) {
  std::vector<float> line(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    float* row = plane.data() + std::size_t(y) * std::size_t(width);
    std::copy(row, row + width, line.begin());
    for (int x = 0; x < width; ++x) {
      const int from = std::max(0, x - radius), to = std::min(width - 1, x + radius);
      float sum = 0;
      for (int j = from; j <= to; ++j)
        sum += line[std::size_t(j)] * kernel[std::size_t(j - x + radius)];
      row[x] = sum;
    }
  }
}

// Vertical pass: whole rows are weighted and summed, which walks memory in order.
void blurColumns(std::vector<float>& plane, int width, int height, const std::vector<float>& kernel,
                 int radius) {
  const std::vector<float> source = plane;
  const auto w = std::size_t(width);
  for (int y = 0; y < height; ++y) {
    float* out = plane.data() + std::size_t(y) * w;
    std::fill(out, out + width, 0.0f);
    const int from = std::max(0, y - radius), to = std::min(height - 1, y + radius);
    for (int j = from; j <= to; ++j) {
      const float k = kernel[std::size_t(j - y + radius)];
      const float* in = source.data() + std::size_t(j) * w;
      for (std::size_t x = 0; x < w; ++x)
        out[x] += k * in[x];
    }
  }
}

} // namespace

int shadowMargin(double blur) {
  const double sigma = blur / 2;
  if (!(sigma >= kMinSigma))
    return 0;
  return int(std::ceil(3 * sigma));
}

void blurAlphaPlane(std::vector<float>& plane, int width, int height, double sigma) {
  if (!(sigma >= kMinSigma) || width <= 0 || height <= 0)
    return;
  const int radius = int(std::ceil(3 * sigma));
  const std::vector<float> kernel = gaussianKernel(sigma, radius);
  blurRows(plane, width, height, kernel, radius);
  blurColumns(plane, width, height, kernel, radius);
}

Result<ShadowImage> makeShadowImage(cairo_surface_t* content, double blur, const RGBAColor& color) {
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
  blurAlphaPlane(plane, w, h, blur / 2);

  cairo_surface_t* out = made->get();
  cairo_surface_flush(out);
  unsigned char* data = cairo_image_surface_get_data(out);
  const std::size_t outStride = std::size_t(cairo_image_surface_get_stride(out));
  const double a = clamp01(color.alpha);
  const double r = clamp01(color.red) * a, g = clamp01(color.green) * a,
               b = clamp01(color.blue) * a;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double s = clamp01(plane[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
      const uint32_t word = uint32_t(toByte(a * s)) << 24 | uint32_t(toByte(r * s)) << 16 |
                            uint32_t(toByte(g * s)) << 8 | uint32_t(toByte(b * s));
      std::memcpy(data + std::size_t(y) * outStride + std::size_t(x) * 4, &word, 4);
    }
  }
  cairo_surface_mark_dirty(out);
  return ShadowImage{std::move(*made), margin};
}

} // namespace gfx
