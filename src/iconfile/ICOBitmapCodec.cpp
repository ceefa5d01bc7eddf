#include "iconfile/ByteWriter.h"
#include "iconfile/IconIO.h"
#include "iconfile/iconCodecs.h"

#include "base/diag.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t kBitmapHeaderSize = 40;

std::size_t paddedRowBytes(std::uint64_t bits) {
  return std::size_t(((bits + 31) / 32) * 4);
}

std::string entryName(const microsoftICODataHeader& header) {
  return std::to_string(header.width);
}

struct PaletteEntry {
  std::uint8_t r = 0, g = 0, b = 0;
};

void setPixel(gfx::StraightImage& image, int x, int y, std::uint8_t r, std::uint8_t g,
              std::uint8_t b, std::uint8_t a) {
  std::uint8_t* p =
      image.rgba.data() + (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4;
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

// Palette pixels: each index a colour, or transparent black when beyond the palette.
void setIndexed(gfx::StraightImage& out, int x, int y, unsigned index,
                const std::vector<PaletteEntry>& palette) {
  if (index < palette.size())
    setPixel(out, x, y, palette[index].r, palette[index].g, palette[index].b, 255);
  else
    setPixel(out, x, y, 0, 0, 0, 0);
}

// Palette entries a bitmap of `bits` per pixel carries: as many as its header says it uses,
// else one for every index its depth can hold; none above 8 bits, whose pixels are colours.
std::uint64_t paletteLength(unsigned bits, std::uint32_t coloursUsed) {
  if (bits > 8)
    return 0;
  return coloursUsed != 0 ? coloursUsed : std::uint64_t(1) << bits;
}

} // namespace

bool IconIO::decomposeMSICO1BitData(ByteReader& stream, int width, int height,
                                    gfx::StraightImage& surface, bool asMask) {
  const std::size_t rowBytes = std::size_t((width + 7) / 8);
  const std::size_t padding = paddedRowBytes(std::uint64_t(width)) - rowBytes;
  for (int y = height - 1; y >= 0; --y) {
    const auto row = stream.take(rowBytes);
    if (!row)
      return false;
    for (int x = 0; x < width; ++x) {
      const bool set = ((*row)[std::size_t(x) / 8] >> (7 - x % 8)) & 1;
      if (asMask) {
        // The colour stays: a transparent pixel keeps what the file stores under it.
        if (set)
          surface.rgba[(std::size_t(y) * std::size_t(surface.width) + std::size_t(x)) * 4 + 3] = 0;
      } else {
        const std::uint8_t v = set ? 255 : 0;
        setPixel(surface, x, y, v, v, v, 255);
      }
    }
    // The last row's padding may be missing from files that end there.
    stream.skip(std::min(padding, stream.remaining()));
  }
  return true;
}

IconPicturePtr IconIO::decomposeMSICO(const microsoftICODataHeader& header,
                                      std::span<const std::uint8_t> data) {
  static constexpr std::array<std::uint8_t, 4> kPNGSignature{0x89, 0x50, 0x4E, 0x47};
  if (data.size() >= 4 && std::equal(kPNGSignature.begin(), kPNGSignature.end(), data.begin())) {
    auto decoded = decodeIconImageData(data);
    if (!decoded) {
      diag::log("IconIO.decomposeMSICO the icon data for " + entryName(header) +
                " claims to be PNG, but fails to decompress.");
      return nullptr;
    }
    return std::make_shared<IconPicture>(std::move(*decoded));
  }

  ByteReader in(data);
  const auto headerSize = in.readU32LE();
  if (!headerSize || *headerSize != kBitmapHeaderSize) {
    diag::log("IconIO.decomposeMSICO the ico data for " + entryName(header) +
              " is in a format we don't understand.");
    return nullptr;
  }
  const auto width = in.readI32LE();
  const auto storedHeight = in.readI32LE();
  const auto planes = in.readU16LE();
  const auto bitCount = in.readU16LE();
  // Compression, image size and the two resolutions are not used.
  const bool skipped = in.skip(16);
  const auto coloursUsed = in.readU32LE();
  if (!width || !storedHeight || !planes || !bitCount || !skipped || !coloursUsed || !in.skip(4)) {
    diag::log("IconIO.decomposeMSICO the ico data for " + entryName(header) +
              " is in a format we don't understand.");
    return nullptr;
  }
  const std::int64_t W = *width;
  const std::int64_t H = *storedHeight / 2;
  const unsigned bits = *bitCount;

  // The palette's length is the bitmap's own, whatever the directory entry says: a palette
  // read shorter or longer than stored would shift every pixel after it.
  std::vector<PaletteEntry> palette;
  const std::uint64_t paletteCount = paletteLength(bits, *coloursUsed);
  bool complete = paletteCount <= in.remaining() / 4;
  for (std::uint64_t i = 0; complete && i < paletteCount; ++i) {
    const auto bgrx = in.take(4);
    if (palette.size() < 256)
      palette.push_back({(*bgrx)[2], (*bgrx)[1], (*bgrx)[0]});
  }

  if (W < 1 || H < 2 || W > gfx::Bitmap::kMaxSide || H > gfx::Bitmap::kMaxSide) {
    diag::log("IconIO.decomposeMSICO Unable to create an image with the dimensions " +
              std::to_string(W) + " x " + std::to_string(H));
    return nullptr;
  }
  if (!complete) {
    diag::log("IconIO.decomposeMSICO the ico data for " + entryName(header) +
              " ends before its palette entries are complete.");
    return nullptr;
  }
  // The pixel rows must be present before a picture is made, so that a small entry cannot
  // ask for a large allocation; depths without a decoder are measured as stored all the same.
  const unsigned storedBits = std::clamp<unsigned>(bits, 1, 32);
  const std::uint64_t pixelBytes = std::uint64_t(H) * paddedRowBytes(std::uint64_t(W) * storedBits);
  if (in.remaining() < pixelBytes) {
    diag::log("IconIO.decomposeMSICO the ico data for " + entryName(header) + " holds " +
              std::to_string(in.remaining()) + " bytes of pixels, fewer than the " +
              std::to_string(pixelBytes) + " its " + std::to_string(W) + " x " + std::to_string(H) +
              " pixels of " + std::to_string(bits) + " bits need.");
    return nullptr;
  }
  const int w = int(W), h = int(H);
  gfx::StraightImage out;
  out.width = w;
  out.height = h;
  out.rgba.assign(std::size_t(w) * std::size_t(h) * 4, 0);
  const std::size_t rowBytes = (std::size_t(w) * bits + 7) / 8;
  const std::size_t padding = paddedRowBytes(std::uint64_t(w) * storedBits) - rowBytes;
  const auto andMask = [&] {
    // Alpha from the AND mask: a set bit makes the pixel transparent, a clear one opaque.
    if (!decomposeMSICO1BitData(in, w, h, out, true))
      diag::log("IconIO.decomposeMSICO the ico data for " + entryName(header) +
                " ends before its mask rows are complete; the rest stays opaque.");
  };

  switch (bits) {
  case 1:
  case 4:
  case 8:
    for (int y = h - 1; y >= 0; --y) {
      const auto row = in.take(rowBytes);
      if (!row)
        break; // not reached: the rows were measured above
      for (int x = 0; x < w; ++x) {
        const std::size_t bit = std::size_t(x) * bits;
        const unsigned index = ((*row)[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1u);
        setIndexed(out, x, y, index, palette);
      }
      in.skip(std::min(padding, in.remaining()));
    }
    andMask();
    break;
  case 24:
    for (int y = h - 1; y >= 0; --y) {
      const auto row = in.take(rowBytes);
      if (!row)
        break; // not reached: the rows were measured above
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = row->data() + std::size_t(x) * 3;
        setPixel(out, x, y, p[2], p[1], p[0], 255);
      }
      in.skip(std::min(padding, in.remaining()));
    }
    andMask();
    break;
  case 32:
    for (int y = h - 1; y >= 0; --y) {
      const auto row = in.take(std::size_t(w) * 4);
      if (!row)
        break; // not reached: the rows were measured above
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = row->data() + std::size_t(x) * 4;
        setPixel(out, x, y, p[2], p[1], p[0], p[3]);
      }
    }
    break;
  default:
    break; // no decoder for this depth: the blank picture
  }
  IconPicturePtr picture = pictureFromStraight(std::move(out));
  if (!picture)
    diag::log("IconIO.decomposeMSICO Unable to create an image with the dimensions " +
              std::to_string(W) + " x " + std::to_string(H));
  return picture;
}

Bytes encodeICO32BMP(const IconPicture& picture) {
  const int W = picture.width(), H = picture.height();
  const std::size_t maskRow = paddedRowBytes(std::uint64_t(W));
  ByteWriter out;
  out.reserve(kBitmapHeaderSize + std::size_t(W) * std::size_t(H) * 4 + maskRow * std::size_t(H));
  out.u32LE(kBitmapHeaderSize);
  out.i32LE(W);
  out.i32LE(2 * H);
  out.u16LE(1);
  out.u16LE(32);
  out.u32LE(0);
  out.u32LE(std::uint32_t(W) * std::uint32_t(H) * 4);
  out.i32LE(0);
  out.i32LE(0);
  out.u32LE(0);
  out.u32LE(0);
  for (int y = H - 1; y >= 0; --y)
    for (int x = 0; x < W; ++x) {
      const iconpixels::Straight s = straightPixel(picture, x, y);
      out.u8(s.b);
      out.u8(s.g);
      out.u8(s.r);
      out.u8(s.a);
    }
  std::vector<std::uint8_t> row(maskRow);
  for (int y = H - 1; y >= 0; --y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < W; ++x)
      if (straightPixel(picture, x, y).a == 0)
        row[std::size_t(x) / 8] |= std::uint8_t(0x80u >> (x % 8));
    out.bytes(row);
  }
  return out.release();
}
