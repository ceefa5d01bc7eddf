/*
 * Builds the benchmark documents: a 1024-pixel PNG logo made by rendering the example SVG logo,
 * shading it with value noise and a stripe, and laying it over a noisy radial glow.
 * makePNGLogoDocument writes that PNG beside a new document, saves the document, takes the PNG
 * into its "sharedLogo" layer and saves again. Every noise seed is a fixed integer, so the same
 * inputs give the same pixels.
 */
#include "benchDocuments.h"

#include "codec/ImageCodec.h"
#include "model/IRDocument.h"
#include "model/IRTargetDescription.h"
#include "picture/DKPicture.h"
#include "storage/IRDocumentStorage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace benchDocuments {

namespace {

constexpr int kSide = 1024;

// A repeatable pseudo-random value in [0, 1) for a lattice point.
double lattice(int x, int y, std::uint32_t seed) {
  // Unsigned arithmetic wraps, so the hash is defined for negative coordinates too.
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed;
  h = (h ^ (h >> 13)) * 1274126177u;
  // Keeps 24 bits and divides by 2^24, so the largest result is 0xffffff/0x1000000, just below 1.
  return double((h ^ (h >> 16)) & 0xffffff) / double(0x1000000);
}

// Smooth value noise over several octaves, about 0 to 1.
double noise(double x, double y, std::uint32_t seed) {
  double sum = 0, amplitude = 0.5;
  for (int octave = 0; octave < 5; ++octave) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    // Smoothstep weight 3f²−2f³ makes the blend flat at lattice points: f=0.25 gives 0.15625 and
    // f=0.5 gives 0.5.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = lattice(x0, y0, seed) * (1 - sx) + lattice(x0 + 1, y0, seed) * sx;
    const double bottom = lattice(x0, y0 + 1, seed) * (1 - sx) + lattice(x0 + 1, y0 + 1, seed) * sx;
    sum += amplitude * (top * (1 - sy) + bottom * sy);
    x *= 2.03;
    y *= 2.03;
    amplitude /= 2;
    seed += 101;
  }
  // The five amplitudes sum to 0.96875, and amplitude ends at 0.015625, so 1−0.03125 rescales the
  // sum back to [0, 1).
  return sum / (1 - amplitude * 2);
}

unsigned char toByte(double v) {
  // Clamped before rounding, so out-of-range shading saturates instead of wrapping.
  return (unsigned char)std::lround(std::clamp(v, 0.0, 255.0));
}

} // namespace

fs::path exampleDocument() {
  return fs::path(SIGIL_SOURCE_DIR) / "resources/examples/Demo.sigilcraft";
}

void makePNGLogo(const fs::path& file) {
  const auto svg =
      DKPicture::open((fs::path(SIGIL_SOURCE_DIR) / "resources/examples/logo.svg").string());
  const auto logo = svg ? svg->pictureValue(kSide, kSide) : std::nullopt;
  if (!logo)
    throw std::runtime_error("the example logo did not render");
  auto out = gfx::Bitmap::create(kSide, kSide);
  if (!out)
    throw std::runtime_error("no bitmap");
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const gfx::Rgba8 p = logo->unpremultipliedPixel(x, y);
      const double grain = noise(x / 37.0, y / 37.0, 7) - 0.5; // cloudy surface
      const double fibre = noise(x / 3.1, y / 9.7, 19) - 0.5;  // fine, streaky detail
      const double stripe = 0.5 + 0.5 * std::sin((x + 0.6 * y) / 5.3);
      const double shade = 1 + 0.45 * grain + 0.22 * fibre + 0.08 * (stripe - 0.5);
      const double a = p.a / 255.0;
      // A translucent glow under the logo: alpha falls off smoothly with the distance.
      const double dx = x - 512.0, dy = y - 560.0;
      // The glow is centred at (512, 560) and fades to zero 500 pixels away; at (512, 310) the
      // distance is 250, giving 0.5 times the grain factor.
      const double glow =
          std::clamp(1 - std::sqrt(dx * dx + dy * dy) / 500.0, 0.0, 1.0) * (0.45 + 0.3 * grain);
      const double g = std::clamp(glow, 0.0, 1.0);
      // Porter-Duff "over": with a=0.5 and g=0.4, outA is 0.5+0.4·0.5=0.7.
      const double outA = a + g * (1 - a);
      // Skipping fully transparent pixels keeps mix from dividing by zero.
      if (outA <= 0)
        continue;
      const double gr = 40 + 120 * noise(x / 61.0, y / 61.0, 3), gg = 30 + 60 * grain + 40,
                   gb = 140 + 90 * fibre + 40;
      const auto mix = [&](double logoChannel, double glowChannel) {
        // Weights each colour by its share of the coverage, then divides by outA to get a straight
        // colour; the caller scales it by the stored alpha.
        return (logoChannel * shade * a + glowChannel * g * (1 - a)) / outA;
      };
      const unsigned char alpha = toByte(outA * 255);
      const double pm = alpha / 255.0;
      out->setPixel(x, y,
                    gfx::Rgba8{toByte(mix(p.r, gr) * pm), toByte(mix(p.g, gg) * pm),
                               toByte(mix(p.b, gb) * pm), alpha});
    }
  gfx::PNGEncodeOptions options;
  options.software.clear();
  const auto png = gfx::encodePNG(*out, options);
  if (!png)
    throw std::runtime_error("the logo did not encode");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
}

void makePNGLogoDocument(const fs::path& document) {
  const fs::path logo = document.parent_path() / "logo-1024.png";
  makePNGLogo(logo);
  std::error_code ec;
  // Any earlier document at the path is removed first; a failure to remove is ignored.
  fs::remove_all(document, ec);
  IRDocument made;
  made.newFile();
  // The document must be saved to its path before chooseImageFile takes the logo in; the second
  // save writes the result.
  if (!IRDocumentStorage::save(made, document, true))
    throw std::runtime_error("cannot write " + document.string());
  const auto target = made.currentTarget();
  // layer is null when there is no current target or no such layer.
  const auto layer = target ? target->layerViaID("sharedLogo") : nullptr;
  if (!IRDocumentStorage::chooseImageFile(made, "sharedLogo", logo, layer))
    throw std::runtime_error("the logo was not taken into the document");
  if (!IRDocumentStorage::save(made, document, false))
    throw std::runtime_error("cannot write " + document.string());
}

} // namespace benchDocuments
