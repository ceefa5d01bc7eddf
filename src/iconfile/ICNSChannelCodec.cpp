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

IconPicturePtr IconIO::decomposeByteRunData(std::span<const std::uint8_t> colour,
                                            std::optional<std::span<const std::uint8_t>> mask,
                                            int N, std::string_view typeCode) {
  auto bitmap = gfx::Bitmap::create(N, N);
  if (!bitmap) {
    diag::log("IconIO.decomposeByteRunData cannot make a picture of " + std::to_string(N) + " x " +
              std::to_string(N) + " for " + quoted(typeCode));
    return nullptr;
  }
  const std::size_t pixels = std::size_t(N) * std::size_t(N);
  // Straight RGBA, so that a mask can replace the alpha without losing colour.
  std::vector<std::uint8_t> rgba(pixels * 4, 0);
  const bool hasARGBTag = colour.size() >= 4 && std::memcmp(colour.data(), "ARGB", 4) == 0;

  if (colour.size() == pixels * 4) {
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
    bool complete = true;
    for (auto& plane : planes) {
      plane.assign(pixels, 0);
      if (complete)
        complete = decodePlane(in, plane);
    }
    if (!complete)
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

  gfx::Bitmap& out = *bitmap;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    iconpixels::setStraight(out, int(i % std::size_t(N)), int(i / std::size_t(N)), p[0], p[1], p[2],
                            p[3]);
  }
  return std::make_shared<IconPicture>(IconPicture{std::move(out), {}});
}

// Literal packets only, at most 128 bytes each.
static void appendLiteralRow(ByteWriter& out, const std::uint8_t* values, std::size_t count) {
  while (count > 0) {
    const std::size_t n = std::min<std::size_t>(count, 128);
    out.u8(std::uint8_t(n - 1));
    out.bytes({values, n});
    values += n;
    count -= n;
  }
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
      const iconpixels::Straight s = iconpixels::straightAt(picture.bitmap, x, y);
      const std::size_t i = std::size_t(y) * std::size_t(W) + std::size_t(x);
      planes[0][i] = s.r;
      planes[1][i] = s.g;
      planes[2][i] = s.b;
      mask[i] = s.a;
    }
  ByteWriter colour;
  colour.reserve(pixels * 3 + std::size_t(H) * 3 * (std::size_t(W) / 128 + 1) + 4);
  if (W > 127)
    colour.zeros(4);
  for (const auto& plane : planes)
    for (int y = 0; y < H; ++y)
      appendLiteralRow(colour, plane.data() + std::size_t(y) * std::size_t(W), std::size_t(W));
  return ICNSRLEPair{colour.release(), std::move(mask)};
}
