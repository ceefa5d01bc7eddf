#include "iconfile/IconDecodeBudget.h"

#include "iconfile/ByteReader.h"
#include "iconfile/IconIO.h"
#include "iconfile/JPEG2000Decoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr std::array<std::uint8_t, 8> kPNGSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Width x height of a PNG's header; 0 when the data is no PNG or too short to say.
std::uint64_t pngPixels(std::span<const std::uint8_t> data) {
  if (data.size() < 24 || !std::equal(kPNGSignature.begin(), kPNGSignature.end(), data.begin()))
    return 0;
  ByteReader in(data.subspan(16));
  return std::uint64_t(*in.readU32BE()) * *in.readU32BE();
}

// Width x height of an .ico entry's bitmap header (whose height counts the mask too).
std::uint64_t bitmapPixels(std::span<const std::uint8_t> data) {
  ByteReader in(data);
  const auto headerSize = in.readU32LE();
  const auto width = in.readI32LE();
  const auto height = in.readI32LE();
  if (!headerSize || !width || !height)
    return 0;
  return std::uint64_t(std::abs(std::int64_t(*width))) *
         std::uint64_t(std::abs(std::int64_t(*height)) / 2);
}

} // namespace

std::uint64_t IconDecodeBudget::declaredPixels(const IconElement& element) {
  if (element.pngData) {
    if (const std::optional<IconSize> size = jpeg2000Size(*element.pngData))
      return std::uint64_t(size->width) * std::uint64_t(size->height);
    return pngPixels(*element.pngData);
  }
  if (element.ICNSRLE) {
    std::optional<IconSize> size = element.size;
    if (!size)
      size = IconIO::knownICNSTypeSize(element.identifierText());
    return size ? std::uint64_t(size->width) * std::uint64_t(size->width) : 0;
  }
  if (element.ICO32BMP) {
    if (const std::uint64_t png = pngPixels(*element.ICO32BMP))
      return png;
    return bitmapPixels(*element.ICO32BMP);
  }
  return 0;
}

bool IconDecodeBudget::take(std::uint64_t pixels) {
  if (pixels > kMaxPixels - mused) {
    mexceeded = true;
    return false;
  }
  mused += pixels;
  return true;
}
