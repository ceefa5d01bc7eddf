#include "iconfile/IconIO.h"
#include "iconfile/JPEG2000Decoder.h"

#include "base/diag.h"

#include <array>
#include <string>

namespace {

constexpr std::array<std::uint8_t, 8> kPNGSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// Deflate cannot expand one byte into more than about 1,032; anything beyond is a lie.
constexpr std::uint64_t kMaxDeflateRatio = 1100;

std::uint32_t bigEndian32(std::span<const std::uint8_t> d, std::size_t at) {
  return (std::uint32_t(d[at]) << 24) | (std::uint32_t(d[at + 1]) << 16) |
         (std::uint32_t(d[at + 2]) << 8) | d[at + 3];
}

// Whether the PNG's header declares a picture the data can hold: sides within the cap and
// no more unfiltered bytes than its compressed bytes can expand to.
bool pngDeclaresSensibleSize(std::span<const std::uint8_t> data) {
  if (data.size() < 33)
    return true; // the decoder reports the truncation itself
  const std::uint64_t width = bigEndian32(data, 16);
  const std::uint64_t height = bigEndian32(data, 20);
  const unsigned depth = data[24];
  const unsigned colourType = data[25];
  const unsigned channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  if (width == 0 || height == 0 || width > std::uint64_t(gfx::Bitmap::kMaxSide) ||
      height > std::uint64_t(gfx::Bitmap::kMaxSide)) {
    diag::log("decodeIconImageData the PNG data declares " + std::to_string(width) + " x " +
              std::to_string(height) + " pixels, outside 1 to " +
              std::to_string(gfx::Bitmap::kMaxSide) + ".");
    return false;
  }
  const std::uint64_t rawBytes = height * (1 + (width * channels * depth + 7) / 8);
  if (rawBytes > std::uint64_t(data.size()) * kMaxDeflateRatio) {
    diag::log("decodeIconImageData the PNG data declares " + std::to_string(width) + " x " +
              std::to_string(height) + " pixels, more than its " + std::to_string(data.size()) +
              " bytes can hold.");
    return false;
  }
  return true;
}

// Whether every chunk before the end chunk fits in the data. The PNG decoder sizes buffers by
// a chunk's declared length, so a few hundred bytes declaring a gigabyte chunk would cost a
// gigabyte and seconds before failing as truncated all the same.
bool pngChunksFitTheData(std::span<const std::uint8_t> data) {
  std::size_t at = kPNGSignature.size();
  while (data.size() - at >= 8) {
    const std::uint64_t length = bigEndian32(data, at);
    const std::uint64_t left = data.size() - at - 8;
    std::string type(reinterpret_cast<const char*>(data.data() + at + 4), 4);
    if (length + 4 > left) {
      for (char& c : type)
        if (c < 0x20 || c > 0x7E)
          c = '?';
      diag::log("decodeIconImageData the PNG data's \"" + type + "\" chunk declares " +
                std::to_string(length) + " bytes, more than the " + std::to_string(left) +
                " left.");
      return false;
    }
    if (type == "IEND")
      break;
    at += std::size_t(length) + 12;
  }
  return true;
}

} // namespace

IconPicturePtr pictureFromStraight(gfx::StraightImage image, gfx::ImageResolution dpi) {
  auto bitmap = gfx::premultipliedBitmap(image);
  if (!bitmap)
    return nullptr;
  return std::make_shared<IconPicture>(
      IconPicture{std::move(*bitmap), dpi, std::make_shared<gfx::StraightImage>(std::move(image))});
}

std::optional<IconPicture> decodeIconImageData(std::span<const std::uint8_t> data) {
  if (data.size() >= kPNGSignature.size() &&
      std::equal(kPNGSignature.begin(), kPNGSignature.end(), data.begin())) {
    if (!pngDeclaresSensibleSize(data) || !pngChunksFitTheData(data))
      return std::nullopt;
    auto decoded = gfx::decodePNGStraight(data);
    if (!decoded)
      return std::nullopt;
    IconPicturePtr picture = pictureFromStraight(std::move(decoded->image), decoded->dpi);
    if (!picture)
      return std::nullopt;
    return std::move(*picture);
  }
  if (isJPEG2000Data(data)) {
    std::string failure;
    auto picture = decodeJPEG2000(data, failure);
    if (!picture)
      diag::log("decodeIconImageData the JPEG 2000 data cannot be decoded: " + failure + ".");
    return picture;
  }
  return std::nullopt;
}
