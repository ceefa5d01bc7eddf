#include "engine/icnsElementPNG.h"

#include "engine/pngQuantiser.h"

#include <array>

namespace icnsElementPNG {

namespace {

using Compression = gfx::PNGCompression;

// Measured on the example document's and the application icon's elements (16 to 1024 pixels,
// full and reduced colour): each of these row filters and deflate strategies is the smallest
// on some of them.
constexpr std::array<Compression, 3> kCandidates{{
    {Compression::Filter::adaptive, 9, 9, Compression::Strategy::filtered},
    {Compression::Filter::none, 9, 9, Compression::Strategy::standard},
    {Compression::Filter::paeth, 9, 9, Compression::Strategy::filtered},
}};
// The candidates are ranked at this quicker level, which ranks them as level 9 does on those
// pictures; only the winner is deflated at level 9.
constexpr int kRankingLevel = 3;

} // namespace

std::optional<Bytes> smallestEncoding(const gfx::StraightImage& image, gfx::ImageResolution dpi) {
  gfx::PNGEncodeOptions options;
  options.dpi = dpi;
  options.software.clear();
  const Compression* winner = nullptr;
  std::size_t smallest = 0;
  for (const Compression& compression : kCandidates) {
    options.compression = compression;
    options.compression.level = kRankingLevel;
    const auto trial = gfx::encodePNG(image, options);
    if (trial && (!winner || trial.value().size() < smallest)) {
      winner = &compression;
      smallest = trial.value().size();
    }
  }
  if (!winner)
    return std::nullopt;
  options.compression = *winner;
  auto encoded = gfx::encodePNG(image, options);
  if (!encoded)
    return std::nullopt;
  return std::move(encoded.value());
}

std::optional<Bytes> encode(const gfx::Bitmap& bitmap, gfx::ImageResolution dpi,
                            const pngQuantiser* reducer) {
  // Fewer colours deflate smaller than all of them with any filter: the reduced picture alone
  // is encoded when reducing succeeds.
  if (reducer)
    if (auto reduced = reducer->reducedColours(bitmap, kReducedQuality))
      if (auto encoded = smallestEncoding(reduced.value(), dpi))
        return encoded;
  return smallestEncoding(gfx::straightImage(bitmap), dpi);
}

} // namespace icnsElementPNG
