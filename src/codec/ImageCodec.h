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

// Straight (not premultiplied) 8-bit R, G, B, A pixels, row 0 at the top, rows tightly
// packed: what image files store, kept where a premultiplied copy would lose colour (the
// colour of a nearly transparent pixel does not survive premultiplying).
struct StraightImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};
struct DecodedStraightImage {
  StraightImage image;
  ImageResolution dpi; // 72 when the file does not say
};
// The PNG's pixels as stored, reduced to 8 bits a channel (16-bit channels scaled).
Result<DecodedStraightImage> decodePNGStraight(std::span<const std::uint8_t> bytes);
// The premultiplied bitmap of straight pixels, rounded as decoders round. BadLength when the
// pixels do not match the size.
Result<Bitmap> premultipliedBitmap(const StraightImage& image);
// The straight pixels of a bitmap, as the encoders write them (grey as opaque grey).
StraightImage straightImage(const Bitmap& bitmap);
// What a PNG declares ahead of its image data: the size and the resolution, read without
// decoding a pixel.
struct ImageHeader {
  int width = 0;
  int height = 0;
  ImageResolution dpi; // 72 when the file does not say
};
Result<ImageHeader> readPNGHeader(std::span<const std::uint8_t> bytes);
// Every page (directory) of the file, in order.
Result<std::vector<DecodedImage>> decodeTIFF(std::span<const std::uint8_t> bytes);
Result<DecodedImage> decodeJPEG(std::span<const std::uint8_t> bytes);

// How the image data of a PNG is filtered and deflated; the defaults are libpng's own.
struct PNGCompression {
  enum class Filter { adaptive, none, sub, up, paeth };
  // automatic: zlib's "filtered" strategy for filtered rows, its standard one otherwise.
  enum class Strategy { automatic, standard, filtered, runLength };
  Filter filter = Filter::adaptive; // adaptive: libpng picks one of the five per row
  int level = 6;                    // zlib 0 (stored) to 9 (smallest)
  int memoryLevel = 8;              // zlib 1 to 9
  Strategy strategy = Strategy::automatic;
};

struct PNGEncodeOptions {
  ImageResolution dpi;                 // written as pHYs (pixels per metre)
  std::string software = "Sigilcraft"; // written as a tEXt "Software" chunk; empty: none
  // A bitmap whose every pixel is opaque is written as RGB without an alpha channel.
  bool dropAlphaWhenOpaque = false;
  PNGCompression compression{};
};
Result<ByteBuffer> encodePNG(const Bitmap& bitmap, const PNGEncodeOptions& options = {});
// Straight pixels written as they are (RGBA, or RGB with `dropAlphaWhenOpaque` when every
// pixel is opaque). BadLength when the pixels do not match the size.
Result<ByteBuffer> encodePNG(const StraightImage& image, const PNGEncodeOptions& options = {});

// Rewrites the resolution ("pHYs") of PNG bytes written by encodePNG or encodeIndexedPNG, so
// that one encoding serves pictures that differ only in resolution. BadMagic for bytes that
// are not a PNG, Unsupported when they carry no resolution to rewrite.
Result<void> setPNGResolution(ByteBuffer& png, ImageResolution dpi);

// A palette image: at most 256 straight (not premultiplied) colours and one palette index per
// pixel, rows top to bottom.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<Rgba8> palette;
  std::vector<std::uint8_t> indices;
};
// A palette PNG: the smallest bit depth that holds the palette, "pHYs" and the "Software" text
// ahead of the palette, and alpha ("tRNS") for the palette up to its last translucent colour
// (so a palette that lists its translucent colours first keeps the chunk short).
// `dropAlphaWhenOpaque` does not apply. BadLength when the indices do not match the size or
// the palette is empty or longer than 256; Corrupt when an index is outside the palette.
Result<ByteBuffer> encodeIndexedPNG(const IndexedImage& image, const PNGEncodeOptions& options);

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
