#pragma once

// Icon files that cost far more to decode than their size suggests, made on the spot: a few
// kilobytes of PNG declaring thousands of pixels a side, and .ico directories of thousands of
// entries sharing one picture.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hostile {

using Bytes = std::vector<std::uint8_t>;

inline void bigEndian32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(std::uint8_t(v >> shift));
}

inline void littleEndian(Bytes& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(std::uint8_t(v >> (8 * i)));
}

inline void pngChunk(Bytes& out, const char* type, const Bytes& data) {
  bigEndian32(out, std::uint32_t(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  bigEndian32(out, std::uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// A valid black PNG of width x height pixels, one bit of grey each: about a kilobyte per
// million pixels, and four bytes a pixel once decoded.
inline Bytes blackPNG(std::uint32_t width, std::uint32_t height) {
  const Bytes row(1 + (width + 7) / 8, 0);
  z_stream z{};
  deflateInit(&z, 9);
  Bytes compressed;
  Bytes buffer(1 << 16);
  for (std::uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = last ? nullptr : const_cast<Bytef*>(row.data());
    z.avail_in = last ? 0 : uInt(row.size());
    do {
      z.next_out = buffer.data();
      z.avail_out = uInt(buffer.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      compressed.insert(compressed.end(), buffer.data(), z.next_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  bigEndian32(header, width);
  bigEndian32(header, height);
  header.insert(header.end(), {1, 0, 0, 0, 0}); // 1-bit grey, no interlace
  pngChunk(png, "IHDR", header);
  pngChunk(png, "IDAT", compressed);
  pngChunk(png, "IEND", {});
  return png;
}

// An .ico of the images, in order, each entry declaring 256 x 256.
inline Bytes icoOf(const std::vector<Bytes>& images) {
  Bytes ico;
  littleEndian(ico, 0, 2);
  littleEndian(ico, 1, 2);
  littleEndian(ico, std::uint32_t(images.size()), 2);
  std::uint32_t offset = std::uint32_t(6 + 16 * images.size());
  for (const Bytes& image : images) {
    ico.insert(ico.end(), {0, 0, 0, 0});
    littleEndian(ico, 1, 2);
    littleEndian(ico, 32, 2);
    littleEndian(ico, std::uint32_t(image.size()), 4);
    littleEndian(ico, offset, 4);
    offset += std::uint32_t(image.size());
  }
  for (const Bytes& image : images)
    ico.insert(ico.end(), image.begin(), image.end());
  return ico;
}

// An .ico whose `count` directory entries (256 x 256) all point at the same data.
inline Bytes icoSharingOneImage(std::uint32_t count, const Bytes& image) {
  Bytes ico;
  littleEndian(ico, 0, 2);
  littleEndian(ico, 1, 2);
  littleEndian(ico, count, 2);
  const std::uint32_t offset = 6 + 16 * count;
  for (std::uint32_t i = 0; i < count; ++i) {
    ico.insert(ico.end(), {0, 0, 0, 0});
    littleEndian(ico, 1, 2);
    littleEndian(ico, 32, 2);
    littleEndian(ico, std::uint32_t(image.size()), 4);
    littleEndian(ico, offset, 4);
  }
  ico.insert(ico.end(), image.begin(), image.end());
  return ico;
}

// An .icns of the chunks (type, data), in order.
inline Bytes icnsOf(const std::vector<std::pair<std::string, Bytes>>& chunks) {
  Bytes body;
  for (const auto& [type, data] : chunks) {
    body.insert(body.end(), type.begin(), type.end());
    bigEndian32(body, std::uint32_t(data.size() + 8));
    body.insert(body.end(), data.begin(), data.end());
  }
  Bytes icns{'i', 'c', 'n', 's'};
  bigEndian32(icns, std::uint32_t(body.size() + 8));
  icns.insert(icns.end(), body.begin(), body.end());
  return icns;
}

// The .icns of eight PNG elements of 8192 pixels a side: about 70 kilobytes, 2 GB decoded.
inline Bytes icnsOfEightHugeElements() {
  const Bytes png = blackPNG(8192, 8192);
  std::vector<std::pair<std::string, Bytes>> chunks;
  for (const char* type : {"ic10", "ic09", "ic08", "ic07", "ic14", "ic13", "ic12", "ic11"})
    chunks.emplace_back(type, png);
  return icnsOf(chunks);
}

} // namespace hostile
