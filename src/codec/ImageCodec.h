#pragma once

#include "base/Error.h"
#include "gfx/Bitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Encoding and decoding of bitmap image files. Decoders read only the bytes given, cap every
// image at Bitmap::kMaxSide pixels a side (TooLarge) and never throw on bad input. Decoded
// bitmaps are RGBA premultiplied, row 0 at the top.
namespace gfx {

using ByteBuffer = std::vector<std::uint8_t>;

struct ImageResolution {
  double x = 72, y = 72; // dots per inch
  bool operator==(const ImageResolution&) const = default;
};

struct DecodedImage {
  Bitmap bitmap;
  ImageResolution dpi; // 72 when the file does not say
};

enum class ImageFormat { unknown, png, tiff, jpeg, svg, gif, bmp, jpeg2000, icns, ico };

// Recognises a format by its first bytes (SVG by an "<svg" element near the start).
ImageFormat sniffImageFormat(std::span<const std::uint8_t> bytes);

Result<DecodedImage> decodePNG(std::span<const std::uint8_t> bytes);
// Every page (directory) of the file, in order.
Result<std::vector<DecodedImage>> decodeTIFF(std::span<const std::uint8_t> bytes);
Result<DecodedImage> decodeJPEG(std::span<const std::uint8_t> bytes);

struct PNGEncodeOptions {
  ImageResolution dpi;                 // written as pHYs (pixels per metre)
  std::string software = "Sigilcraft"; // written as a tEXt "Software" chunk; empty: none
  // A bitmap whose every pixel is opaque is written as RGB without an alpha channel.
  bool dropAlphaWhenOpaque = false;
};
Result<ByteBuffer> encodePNG(const Bitmap& bitmap, const PNGEncodeOptions& options = {});

struct TIFFEncodeOptions {
  ImageResolution dpi;
  bool lzw = false; // LZW compression (TIFF compression 5); otherwise none
  std::string software = "Sigilcraft";
  std::string hostComputer{}; // the HostComputer tag; empty: none
};
// One page per bitmap, in order.
Result<ByteBuffer> encodeTIFF(std::span<const Bitmap> pages, const TIFFEncodeOptions& options = {});

struct JPEGEncodeOptions {
  ImageResolution dpi;
  double quality = 0.9; // 0 to 1
};
// Alpha is composited over white.
Result<ByteBuffer> encodeJPEG(const Bitmap& bitmap, const JPEGEncodeOptions& options = {});

} // namespace gfx
