#include "iconfile/IconIO.h"

#include "base/diag.h"
#include "iconfile/ByteWriter.h"
#include "iconfile/iconCodecs.h"

#include <algorithm>
#include <cstring>

namespace {

std::string quoted(std::string_view type) {
  return "\"" + std::string(type) + "\"";
}

// Fills one N x N plane from run-length packets; false when the data ends first.
bool decodePlane(ByteReader& in, std::vector<std::uint8_t>& plane) {
  std::size_t filled = 0;
  while (filled < plane.size()) {
    const auto control = in.readU8();
    if (!control)
      return false;
    if (*control >= 128) {
      const auto value = in.readU8();
      if (!value)
        return false;
      const std::size_t run = std::min<std::size_t>(*control - 125u, plane.size() - filled);
      std::fill_n(plane.begin() + std::ptrdiff_t(filled), run, *value);
      filled += run;
    } else {
      const std::size_t wanted = std::size_t(*control) + 1;
      const auto literal = in.takeUpTo(wanted);
      const std::size_t used = std::min(literal.size(), plane.size() - filled);
      std::copy_n(literal.begin(), used, plane.begin() + std::ptrdiff_t(filled));
      filled += used;
      if (literal.size() < wanted)
        return false;
    }
  }
  return true;
}

} // namespace

namespace {

// One-bit images of the old types: the image bits, then (all but "ICON") as many mask bits;
// rows most significant bit first, a set image bit black, a set mask bit opaque.
bool decodeOneBit(std::span<const std::uint8_t> data, std::string_view typeCode, int width,
                  int height, std::vector<std::uint8_t>& rgba) {
  const std::size_t planeBytes = std::size_t(width) * std::size_t(height) / 8;
  const bool hasMask = typeCode != "ICON";
  const auto bit = [&](std::size_t plane, std::size_t i) {
    const std::size_t at = plane * planeBytes + i / 8;
    return at < data.size() && ((data[at] >> (7 - i % 8)) & 1) != 0;
  };
  const std::size_t pixels = std::size_t(width) * std::size_t(height);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t v = bit(0, i) ? 0 : 255;
    std::uint8_t* p = &rgba[i * 4];
    p[0] = p[1] = p[2] = v;
    p[3] = !hasMask || bit(1, i) ? 255 : 0;
  }
  return data.size() >= planeBytes * (hasMask ? 2 : 1);
}

// Planes of `pixels` values each, one after the other; false when the data ends first (the
// values not reached stay 0).
bool decodePlanes(ByteReader& in, std::span<std::vector<std::uint8_t>> planes, std::size_t pixels) {
  bool complete = true;
  for (auto& plane : planes) {
    plane.assign(pixels, 0);
    if (complete)
      complete = decodePlane(in, plane);
  }
  return complete;
}

} // namespace

IconPicturePtr IconIO::decomposeByteRunData(std::span<const std::uint8_t> colour,
                                            std::optional<std::span<const std::uint8_t>> mask,
                                            int N, std::string_view typeCode) {
  const int height = isOneBitICNSType(typeCode) ? oneBitICNSHeight(typeCode, N) : N;
  if (N < 1 || N > gfx::Bitmap::kMaxSide || height < 1) {
    diag::log("IconIO.decomposeByteRunData cannot make a picture of " + std::to_string(N) + " x " +
              std::to_string(height) + " for " + quoted(typeCode));
    return nullptr;
  }
  const std::size_t pixels = std::size_t(N) * std::size_t(height);
  // Straight RGBA, so that a mask can replace the alpha without losing colour.
  gfx::StraightImage image;
  image.width = N;
  image.height = height;
  image.rgba.assign(pixels * 4, 0);
  std::vector<std::uint8_t>& rgba = image.rgba;
  const bool hasARGBTag = colour.size() >= 4 && std::memcmp(colour.data(), "ARGB", 4) == 0;

  if (isOneBitICNSType(typeCode)) {
    if (!decodeOneBit(colour, typeCode, N, height, rgba))
      diag::log("IconIO.decomposeByteRunData the one-bit data for " + quoted(typeCode) +
                " ends before its planes are complete; the rest is white and transparent.");
  } else if (hasARGBTag && isARGBICNSType(typeCode)) {
    // Alpha, red, green and blue planes, each run-length coded, after the tag.
    ByteReader in(colour);
    in.skip(4);
    std::vector<std::uint8_t> planes[4];
    if (!decodePlanes(in, planes, pixels))
      diag::log("IconIO.decomposeByteRunData the ARGB data for " + quoted(typeCode) +
                " ends before its channels are complete; the rest stays transparent.");
    for (std::size_t i = 0; i < pixels; ++i) {
      rgba[i * 4 + 0] = planes[1][i];
      rgba[i * 4 + 1] = planes[2][i];
      rgba[i * 4 + 2] = planes[3][i];
      rgba[i * 4 + 3] = planes[0][i];
    }
  } else if (colour.size() == pixels * 4) {
    ByteReader in(colour);
    if (hasARGBTag)
      in.skip(4);
    std::size_t i = 0;
    for (; i < pixels; ++i) {
      const auto argb = in.take(4);
      if (!argb)
        break;
      rgba[i * 4 + 0] = (*argb)[1];
      rgba[i * 4 + 1] = (*argb)[2];
      rgba[i * 4 + 2] = (*argb)[3];
      rgba[i * 4 + 3] = (*argb)[0];
    }
    if (i < pixels)
      diag::log("IconIO.decomposeByteRunData the ARGB data for " + quoted(typeCode) +
                " ends before its last pixel; the rest stays transparent.");
  } else {
    ByteReader in(colour);
    const bool zeroPrefix =
        colour.size() >= 4 && colour[0] == 0 && colour[1] == 0 && colour[2] == 0 && colour[3] == 0;
    if (hasARGBTag || zeroPrefix)
      in.skip(4);
    std::vector<std::uint8_t> planes[3];
    if (!decodePlanes(in, planes, pixels))
      diag::log("IconIO.decomposeByteRunData the run-length data for " + quoted(typeCode) +
                " ends before its channels are complete; the rest is black.");
    const bool isTemplate = typeCode == "icsb";
    for (std::size_t i = 0; i < pixels; ++i) {
      std::uint8_t* p = &rgba[i * 4];
      if (isTemplate) {
        // The inverted channels serve as a mask of black: brightness becomes opacity.
        const unsigned char grey =
            gfx::luminance(std::uint8_t(255 - planes[0][i]), std::uint8_t(255 - planes[1][i]),
                           std::uint8_t(255 - planes[2][i]));
        p[3] = std::uint8_t(255 - grey);
      } else {
        p[0] = planes[0][i];
        p[1] = planes[1][i];
        p[2] = planes[2][i];
        p[3] = 255;
      }
    }
  }

  if (mask) {
    // The mask byte replaces the alpha; pixels the mask does not reach stay opaque.
    for (std::size_t i = 0; i < pixels; ++i)
      rgba[i * 4 + 3] = i < mask->size() ? (*mask)[i] : 255;
    if (mask->size() < pixels)
      diag::log("IconIO.decomposeByteRunData the mask for " + quoted(typeCode) + " holds " +
                std::to_string(mask->size()) + " of " + std::to_string(pixels) +
                " bytes; the rest stays opaque.");
  }

  IconPicturePtr picture = pictureFromStraight(std::move(image));
  if (!picture)
    diag::log("IconIO.decomposeByteRunData cannot make a picture of " + std::to_string(N) + " x " +
              std::to_string(height) + " for " + quoted(typeCode));
  return picture;
}

namespace {

// Packs one channel plane: a run packet (control 128 + length - 3, then the value) for 3 to
// 130 equal values, literal packets (control length - 1, then up to 128 values) between runs.
// A run of 3 costs no more than carrying it in a literal, so every run of 3 or more is taken.
void appendPackedPlane(ByteWriter& out, const std::uint8_t* values, std::size_t count) {
  constexpr std::size_t kMinRun = 3, kMaxRun = 130, kMaxLiteral = 128;
  std::size_t literalStart = 0;
  const auto flushLiteral = [&](std::size_t end) {
    while (literalStart < end) {
      const std::size_t n = std::min(end - literalStart, kMaxLiteral);
      out.u8(std::uint8_t(n - 1));
      out.bytes({values + literalStart, n});
      literalStart += n;
    }
  };
  std::size_t i = 0;
  while (i < count) {
    std::size_t run = 1;
    while (i + run < count && run < kMaxRun && values[i + run] == values[i])
      ++run;
    if (run >= kMinRun) {
      flushLiteral(i);
      out.u8(std::uint8_t(128 + run - kMinRun));
      out.u8(values[i]);
      i += run;
      literalStart = i;
    } else {
      i += run;
    }
  }
  flushLiteral(count);
}

// Literal packets only, at most 128 bytes each.
void appendLiteralRow(ByteWriter& out, const std::uint8_t* values, std::size_t count) {
  while (count > 0) {
    const std::size_t n = std::min<std::size_t>(count, 128);
    out.u8(std::uint8_t(n - 1));
    out.bytes({values, n});
    values += n;
    count -= n;
  }
}

} // namespace

iconpixels::Straight straightPixel(const IconPicture& picture, int x, int y) {
  if (picture.straight && picture.straight->width == picture.width() &&
      picture.straight->height == picture.height()) {
    const std::uint8_t* p = picture.straight->rgba.data() +
                            (std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  return iconpixels::straightAt(picture.bitmap, x, y);
}

ICNSRLEPair encodeICNS24BitDataAnd8BitMask(const IconPicture& picture) {
  const int W = picture.width(), H = picture.height();
  const std::size_t pixels = std::size_t(W) * std::size_t(H);
  std::vector<std::uint8_t> planes[3];
  Bytes mask(pixels);
  for (auto& plane : planes)
    plane.resize(pixels);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const iconpixels::Straight s = straightPixel(picture, x, y);
      const std::size_t i = std::size_t(y) * std::size_t(W) + std::size_t(x);
      planes[0][i] = s.r;
      planes[1][i] = s.g;
      planes[2][i] = s.b;
      mask[i] = s.a;
    }
  const std::size_t prefix = W > 127 ? 4 : 0;
  ByteWriter colour;
  colour.reserve(pixels * 3 + 3 * (pixels / 128 + 1) + prefix);
  colour.zeros(prefix);
  for (const auto& plane : planes)
    appendPackedPlane(colour, plane.data(), pixels);
  Bytes packed = colour.release();
  // Readers take data of exactly 3 (after the prefix) or 4 bytes a pixel as uncompressed, so
  // packed data of either length is written as literal rows instead, which never has it.
  const std::size_t literalLength =
      prefix + 3 * std::size_t(H) * (std::size_t(W) + (std::size_t(W) + 127) / 128);
  if (packed.size() - prefix == pixels * 3 || packed.size() == pixels * 4 ||
      packed.size() > literalLength) {
    ByteWriter literal;
    literal.reserve(literalLength);
    literal.zeros(prefix);
    for (const auto& plane : planes)
      for (int y = 0; y < H; ++y)
        appendLiteralRow(literal, plane.data() + std::size_t(y) * std::size_t(W), std::size_t(W));
    packed = literal.release();
  }
  return ICNSRLEPair{std::move(packed), std::move(mask)};
}
