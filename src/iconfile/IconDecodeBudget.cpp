/*
 * Works out, from stored bytes and without decoding, how many pixels an icon element will decode
 * to, and keeps a running pixel total against kMaxPixels. declaredExtent picks the header to read
 * by which data the element holds, in the order pngData, ICNSRLE, ICO32BMP. take and giveBack move
 * the total, and a refusal is remembered in exceeded.
 */
#include "iconfile/IconDecodeBudget.h"

#include "iconfile/ByteReader.h"
#include "iconfile/IconIO.h"
#include "iconfile/JPEG2000Decoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr std::array<std::uint8_t, 8> kPNGSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

using Extent = IconDecodeBudget::Extent;

// The size in a PNG's header; none when the data is no PNG or too short to say.
std::optional<Extent> pngExtent(std::span<const std::uint8_t> data) {
  // 24 bytes reach the end of the width and height fields at offsets 16 to 23, so both reads below
  // always find their four bytes.
  if (data.size() < 24 || !std::equal(kPNGSignature.begin(), kPNGSignature.end(), data.begin()))
    return std::nullopt;
  ByteReader in(data.subspan(16));
  const std::uint64_t width = *in.readU32BE();
  return Extent{width, *in.readU32BE()};
}

// The size in an .ico entry's bitmap header (whose height counts the mask too).
std::optional<Extent> bitmapExtent(std::span<const std::uint8_t> data) {
  ByteReader in(data);
  const auto headerSize = in.readU32LE();
  const auto width = in.readI32LE();
  const auto height = in.readI32LE();
  if (!headerSize || !width || !height)
    return std::nullopt;
  // A negative side (a top-down bitmap) counts by its magnitude, and widening to 64 bits first
  // keeps abs defined for the lowest 32-bit value. The height is halved for the mask, so a
  // declared 32 x 64 entry gives 32 x 32.
  return Extent{std::uint64_t(std::abs(std::int64_t(*width))),
                std::uint64_t(std::abs(std::int64_t(*height)) / 2)};
}

} // namespace

std::optional<IconDecodeBudget::Extent>
IconDecodeBudget::declaredExtent(const IconElement& element) {
  if (element.pngData) {
    if (const std::optional<IconSize> size = jpeg2000Size(*element.pngData))
      return Extent{std::uint64_t(size->width), std::uint64_t(size->height)};
    return pngExtent(*element.pngData);
  }
  if (element.ICNSRLE) {
    std::optional<IconSize> size = element.size;
    if (!size)
      size = IconIO::knownICNSTypeSize(element.identifierText());
    if (!size)
      return std::nullopt;
    return Extent{std::uint64_t(size->width), std::uint64_t(size->width)};
  }
  if (element.ICO32BMP) {
    if (const std::optional<Extent> png = pngExtent(*element.ICO32BMP))
      return png;
    return bitmapExtent(*element.ICO32BMP);
  }
  return std::nullopt;
}

std::uint64_t IconDecodeBudget::declaredPixels(const IconElement& element) {
  const std::optional<Extent> extent = declaredExtent(element);
  return extent ? extent->width * extent->height : 0;
}

bool IconDecodeBudget::take(std::uint64_t pixels) {
  // mused never passes kMaxPixels, so this subtraction cannot wrap; with 100 pixels left, a take
  // of 101 fails and leaves mused unchanged.
  if (pixels > kMaxPixels - mused) {
    mexceeded = true;
    return false;
  }
  mused += pixels;
  return true;
}
