#include "engine/icnsElementPNG.h"

#include "engine/pngQuantiser.h"

#include <array>

namespace icnsElementPNG {

namespace {

using Compression = gfx::PNGCompression;

// Measured on the example document's and the application icon's elements (16 to 1024 pixels,
// full and reduced colour): each of these is the smallest on some of them.
constexpr std::array<Compression, 3> kCandidates{{
    {Compression::Filter::adaptive, 9, 9, Compression::Strategy::filtered},
    {Compression::Filter::none, 9, 9, Compression::Strategy::standard},
    {Compression::Filter::paeth, 9, 9, Compression::Strategy::filtered},
}};

} // namespace

std::optional<Bytes> smallestEncoding(const gfx::StraightImage& image, gfx::ImageResolution dpi) {
  std::optional<Bytes> best;
  gfx::PNGEncodeOptions options;
  options.dpi = dpi;
  options.software.clear();
  for (const Compression& compression : kCandidates) {
    options.compression = compression;
    auto encoded = gfx::encodePNG(image, options);
    if (encoded && (!best || encoded.value().size() < best->size()))
      best = std::move(encoded.value());
  }
  return best;
}

std::optional<Bytes> encode(const gfx::Bitmap& bitmap, gfx::ImageResolution dpi,
                            const pngQuantiser* reducer) {
  std::optional<Bytes> best = smallestEncoding(gfx::straightImage(bitmap), dpi);
  if (!reducer || !best)
    return best;
  if (auto reduced = reducer->reducedColours(bitmap, kReducedQuality))
    if (auto smaller = smallestEncoding(reduced.value(), dpi);
        smaller && smaller->size() < best->size())
      best = std::move(smaller);
  return best;
}

} // namespace icnsElementPNG
