#pragma once

#include "base/Error.h"

#include <cstdint>
#include <span>

// Pictures embedded in an SVG as data URLs are decoded by the SVG library without our size
// caps: a 146 KB file can hold a PNG of 30,000 pixels a side. Their declared sizes are read
// from their headers here, before the SVG library sees the file.
namespace svgEmbeddedImages {

struct Limits {
  std::uint64_t maxSide = 16384;             // pixels a side, as for any picture we decode
  std::uint64_t maxTotalPixels = 40'000'000; // all embedded pictures of one SVG together
};

// The pixels the embedded pictures declare in all, or the error that refuses the SVG: a
// picture larger than the limits, or one whose size cannot be read (a format other than PNG,
// JPEG, GIF and SVG, or a damaged header). Embedded SVGs are checked the same way, two
// levels deep at most.
Result<std::uint64_t> checkEmbeddedImages(std::span<const std::uint8_t> svg,
                                          const Limits& limits = {});

} // namespace svgEmbeddedImages
