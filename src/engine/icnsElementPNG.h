#pragma once

#include "base/Value.h"
#include "codec/ImageCodec.h"

#include <optional>

class pngQuantiser;

// The PNG data of the images inside .icns files. They carry no text, and they stay RGBA:
// some readers lose the transparency of palette PNGs there.
namespace icnsElementPNG {

// The quality colour reduction aims at (libimagequant's scale, 0 to 100).
inline constexpr int kReducedQuality = 95;

// With a quantiser, the picture with its colours reduced (pngQuantiser::reducedColours) when
// that reaches the quality; otherwise, or without one, its straight pixels as they are. Either
// in the smallest of a few lossless encodings (row filters and deflate settings that win on
// different pictures). Nothing when the picture cannot be encoded.
std::optional<Bytes> encode(const gfx::Bitmap& bitmap, gfx::ImageResolution dpi,
                            const pngQuantiser* reducer);

// The smallest lossless encoding of straight pixels, as `encode` tries them.
std::optional<Bytes> smallestEncoding(const gfx::StraightImage& image, gfx::ImageResolution dpi);

} // namespace icnsElementPNG
