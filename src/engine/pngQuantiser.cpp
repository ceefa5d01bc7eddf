/*
 * Reduces pictures to at most 256 colours with libimagequant, either as an indexed image for
 * palette PNGs or as straight RGBA with fewer colours. PNG bytes are decoded, quantised and
 * re-encoded with their resolution and Software text carried over; the file and data entry points
 * log failures instead of passing them on. quantise feeds straightRGBA's pixels to the library and
 * then tidies its palette by merging duplicates, dropping unused colours and reordering entries,
 * before quantisedPNG encodes the result with paletteCompression. The configured minimum quality
 * is shared by both reduction paths.
 */
#include "engine/pngQuantiser.h"

#include "base/atomicWrite.h"
#include "base/diag.h"

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// libimagequant spreads some of its loops over an OpenMP team. Builds quantise several
// pictures at once on threads of their own, so each call keeps to its own thread; the OpenMP
// runtime is present whenever libimagequant is (weak: nothing to call without it).
extern "C" void omp_set_num_threads(int) __attribute__((weak));

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileLogPrefix = "pngQuantiser.compressPNGFile compression failed: ";
constexpr const char* kDataLogPrefix = "pngQuantiser.compressPNGData compression failed: ";
// The quantiser's own settings: speed 4, full Floyd-Steinberg dithering, gamma 2.2 in and out.
constexpr int kSpeed = 4;
constexpr float kDithering = 1.0f;
// This is 1/2.2 in the form libimagequant takes gamma, used for both input and output.
constexpr double kGamma = 0.45455;
// reducedColours without a minimum quality accepts this much less than it aims at.
constexpr int kReducedQualityMargin = 15;

// One deleter with an overload per handle type lets liqHandle wrap attributes, images and results
// alike; unique_ptr never calls it on null.
struct liqDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <class T>
using liqHandle = std::unique_ptr<T, liqDeleter>;

// Only three codes get words of their own; the others, LIQ_OK included, come out as "libimagequant
// error" followed by the number.
std::string liqErrorText(liq_error error) {
  switch (error) {
  case LIQ_QUALITY_TOO_LOW:
    return "the quality would be below the minimum";
  case LIQ_OUT_OF_MEMORY:
    return "out of memory";
  case LIQ_ABORTED:
    return "aborted";
  case LIQ_VALUE_OUT_OF_RANGE:
  case LIQ_BITMAP_NOT_AVAILABLE:
  case LIQ_BUFFER_TOO_SMALL:
  case LIQ_INVALID_POINTER:
  case LIQ_UNSUPPORTED:
  case LIQ_OK:
    break;
  }
  return "libimagequant error " + std::to_string(int(error));
}

// Every quantising failure, a quality below the minimum included, is reported as Unsupported under
// one context name.
Error quantiseError(std::string message) {
  return Error{ErrorCode::Unsupported, "pngQuantiser.quantise", std::move(message)};
}

// A file that cannot be opened, or a read error, gives nothing; an empty file gives empty bytes.
std::optional<Bytes> readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    return std::nullopt;
  return bytes;
}

std::uint32_t readBE32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

// The "Software" text of a PNG, when it has one (the decoder keeps no texts).
std::string softwareText(const Bytes& png) {
  constexpr std::string_view key{"Software\0", 9};
  // Scanning starts after the 8-byte PNG signature; besides its data, each chunk spends 12 bytes
  // on length, type and CRC.
  std::size_t pos = 8;
  // The size test keeps size() - 12 from wrapping when the buffer is shorter than one chunk
  // header.
  while (png.size() >= 12 && pos <= png.size() - 12) {
    const std::size_t length = readBE32(png.data() + pos);
    // A declared length that runs past the buffer ends the scan instead of reading beyond it.
    if (length > png.size() - pos - 12)
      break;
    const char* type = reinterpret_cast<const char*>(png.data() + pos + 4);
    // Only texts ahead of the image data are searched; the first IDAT or IEND ends the scan.
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
      break;
    const char* data = type + 4;
    // The keyword must be "Software" with its null separator and at least one byte after it, so a
    // tEXt chunk of length 14 yields its last five bytes.
    if (std::memcmp(type, "tEXt", 4) == 0 && length > key.size() &&
        std::string_view(data, key.size()) == key)
      return std::string(data + key.size(), length - key.size());
    pos += length + 12;
  }
  return {};
}

// Straight (not premultiplied) RGBA, exactly as the PNG encoder writes it.
std::vector<unsigned char> straightRGBA(const gfx::Bitmap& bitmap) {
  const std::size_t pixels = std::size_t(bitmap.width()) * std::size_t(bitmap.height());
  std::vector<unsigned char> rgba(pixels * 4);
  // Formats other than premultiplied RGBA go pixel by pixel through unpremultipliedPixel;
  // premultiplied data is divided out below.
  if (bitmap.format() != gfx::PixelFormat::Rgba8Premultiplied) {
    for (int y = 0; y < bitmap.height(); ++y)
      for (int x = 0; x < bitmap.width(); ++x) {
        const gfx::Rgba8 p = bitmap.unpremultipliedPixel(x, y);
        unsigned char* out = rgba.data() + (std::size_t(y) * std::size_t(bitmap.width()) + x) * 4;
        out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
      }
    return rgba;
  }
  const unsigned char* in = bitmap.bytes().data();
  for (std::size_t i = 0; i < pixels * 4; i += 4) {
    const unsigned a = in[i + 3];
    // Opaque pixels are copied as they are; fully transparent ones stay zero from the vector's
    // initialisation.
    if (a == 255) {
      std::memcpy(rgba.data() + i, in + i, 4);
    } else if (a != 0) {
      for (std::size_t c = 0; c < 3; ++c)
        rgba[i + c] = (unsigned char)std::min(255u, (in[i + c] * 255u + a / 2) / a);
      rgba[i + 3] = (unsigned char)a;
    }
  }
  return rgba;
}

// The quantised form of PNG bytes, with their resolution and text.
Result<Bytes> quantisePNGBytes(const pngQuantiser& quantiser, const Bytes& png) {
  auto decoded = gfx::decodePNG(png);
  if (!decoded)
    return decoded.error();
  gfx::PNGEncodeOptions options;
  options.dpi = decoded.value().dpi;
  // Only the resolution and the Software text survive the round trip; other chunks of the input
  // are not written again.
  options.software = softwareText(png);
  return quantiser.quantisedPNG(decoded.value().bitmap, std::move(options));
}

} // namespace

pngQuantiser::pngQuantiser(int minimumQuality)
    : mminimumQuality(std::clamp(minimumQuality, 0, 100)) {}

// Palette PNGs use no row filter, deflate level 9 and memory level 5; the other fields keep their
// defaults.
gfx::PNGCompression pngQuantiser::paletteCompression() {
  gfx::PNGCompression compression;
  compression.filter = gfx::PNGCompression::Filter::none;
  compression.level = 9;
  compression.memoryLevel = 5;
  return compression;
}

Result<gfx::IndexedImage> pngQuantiser::quantise(const gfx::Bitmap& bitmap) const {
  if (bitmap.isEmpty())
    return quantiseError("the picture is empty");
  // This is tested for null because the declaration is weak.
  if (omp_set_num_threads)
    omp_set_num_threads(1);
  const std::size_t pixels = std::size_t(bitmap.width()) * std::size_t(bitmap.height());
  // The buffer is declared before the liq_image that reads it, so it outlives that handle.
  std::vector<unsigned char> rgba = straightRGBA(bitmap);

  const liqHandle<liq_attr> attr(liq_attr_create());
  if (!attr)
    return quantiseError("libimagequant cannot run on this processor");
  liq_set_speed(attr.get(), kSpeed);
  if (mminimumQuality > 0)
    liq_set_quality(attr.get(), mminimumQuality, 100);
  const liqHandle<liq_image> image(
      liq_image_create_rgba(attr.get(), rgba.data(), bitmap.width(), bitmap.height(), kGamma));
  if (!image)
    return quantiseError("the picture cannot be quantised");
  liq_result* made = nullptr;
  if (const liq_error error = liq_image_quantize(image.get(), attr.get(), &made); error != LIQ_OK)
    return quantiseError(liqErrorText(error));
  const liqHandle<liq_result> result(made);
  liq_set_output_gamma(result.get(), kGamma);
  liq_set_dithering_level(result.get(), kDithering);
  // The palette is asked for before remapping, as the command-line quantiser does: remapping
  // then starts from the rounded palette, which decides the exact pixels written.
  if (!liq_get_palette(result.get()))
    return quantiseError("no palette");

  gfx::IndexedImage out;
  out.width = bitmap.width();
  out.height = bitmap.height();
  out.indices.resize(pixels);
  if (const liq_error error =
          liq_write_remapped_image(result.get(), image.get(), out.indices.data(), pixels);
      error != LIQ_OK)
    return quantiseError(liqErrorText(error));
  const liq_palette* palette = liq_get_palette(result.get());
  if (!palette || palette->count == 0 || palette->count > 256)
    return quantiseError("no palette");
  // Remapping may leave colours of the palette unused, or two entries of one colour: unused
  // ones are dropped and equal ones merged. The translucent colours stay first; within each
  // group the colours are ordered by how many pixels use them, most first (what quantising the
  // palette image a second time used to achieve, without changing a pixel).
  std::array<std::size_t, 256> count{};
  // Pixel counts per original index; indices are bytes, so 256 slots cover any value.
  for (const std::uint8_t index : out.indices)
    ++count[index];
  std::vector<gfx::Rgba8> colours;
  std::vector<std::size_t> uses;
  std::array<std::uint8_t, 256> merged{};
  for (unsigned i = 0; i < palette->count; ++i) {
    if (count[i] == 0)
      continue;
    const liq_color c = palette->entries[i];
    const gfx::Rgba8 colour{c.r, c.g, c.b, c.a};
    const auto same = std::find(colours.begin(), colours.end(), colour);
    // merged maps each used entry to its first equal colour. For example, entries red, blue and
    // red with 5, 0 and 3 pixels become one red used 8 times.
    merged[i] = std::uint8_t(same - colours.begin());
    if (same == colours.end()) {
      colours.push_back(colour);
      uses.push_back(0);
    }
    uses[merged[i]] += count[i];
  }
  std::vector<std::uint8_t> order(colours.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = std::uint8_t(i);
  // The sort is stable, so colours of equal rank keep their palette order; translucent ones come
  // ahead of opaque ones, and then more uses come first.
  std::stable_sort(order.begin(), order.end(), [&](std::uint8_t a, std::uint8_t b) {
    const bool translucentA = colours[a].a != 255, translucentB = colours[b].a != 255;
    if (translucentA != translucentB)
      return translucentA;
    return uses[a] > uses[b];
  });
  std::array<std::uint8_t, 256> position{};
  for (std::size_t i = 0; i < order.size(); ++i) {
    position[order[i]] = std::uint8_t(i);
    out.palette.push_back(colours[order[i]]);
  }
  std::array<std::uint8_t, 256> renumbered{};
  // renumbered chains old index to merged colour to sorted position, so rewriting the indices
  // changes no pixel's colour.
  for (unsigned i = 0; i < palette->count; ++i)
    renumbered[i] = position[merged[i]];
  for (std::uint8_t& index : out.indices)
    index = renumbered[index];
  return out;
}

Result<gfx::StraightImage> pngQuantiser::reducedColours(const gfx::Bitmap& bitmap,
                                                        int quality) const {
  if (bitmap.isEmpty())
    return quantiseError("the picture is empty");
  if (omp_set_num_threads)
    omp_set_num_threads(1);
  quality = std::clamp(quality, 1, 100);
  // Range for the library: with a minimum of 90 and quality 95 it is 90..95; with no minimum it is
  // 80..95; a minimum above the quality is lowered to it.
  const int minimum = mminimumQuality > 0 ? std::min(mminimumQuality, quality)
                                          : std::max(0, quality - kReducedQualityMargin);
  gfx::StraightImage image = gfx::straightImage(bitmap);
  const liqHandle<liq_attr> attr(liq_attr_create());
  if (!attr)
    return quantiseError("libimagequant cannot run on this processor");
  liq_set_speed(attr.get(), kSpeed);
  liq_set_quality(attr.get(), minimum, quality);
  const liqHandle<liq_image> liqImage(
      liq_image_create_rgba(attr.get(), image.rgba.data(), image.width, image.height, kGamma));
  if (!liqImage)
    return quantiseError("the picture cannot be quantised");
  liq_result* made = nullptr;
  if (const liq_error error = liq_image_quantize(liqImage.get(), attr.get(), &made);
      error != LIQ_OK)
    return quantiseError(liqErrorText(error));
  const liqHandle<liq_result> result(made);
  liq_set_output_gamma(result.get(), kGamma);
  // Dithering is off here, unlike in quantise, so each pixel takes its nearest palette colour
  // directly.
  liq_set_dithering_level(result.get(), 0.0f);
  const std::size_t pixels = image.rgba.size() / 4;
  std::vector<std::uint8_t> indices(pixels);
  if (const liq_error error =
          liq_write_remapped_image(result.get(), liqImage.get(), indices.data(), pixels);
      error != LIQ_OK)
    return quantiseError(liqErrorText(error));
  const liq_palette* palette = liq_get_palette(result.get());
  if (!palette || palette->count == 0 || palette->count > 256)
    return quantiseError("no palette");
  for (std::size_t i = 0; i < pixels; ++i) {
    const liq_color c = palette->entries[std::min<unsigned>(indices[i], palette->count - 1)];
    std::uint8_t* p = image.rgba.data() + 4 * i;
    // A transparent pixel carries no colour: zero, as the other transparent pixels.
    if (c.a == 0)
      p[0] = p[1] = p[2] = p[3] = 0;
    else
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
  }
  return image;
}

Result<Bytes> pngQuantiser::quantisedPNG(const gfx::Bitmap& bitmap,
                                         gfx::PNGEncodeOptions options) const {
  auto indexed = quantise(bitmap);
  if (!indexed)
    return indexed.error();
  // The caller's compression settings are replaced, while its resolution and text are kept.
  options.compression = paletteCompression();
  auto encoded = gfx::encodeIndexedPNG(indexed.value(), options);
  if (!encoded)
    return encoded.error();
  return std::move(encoded.value());
}

bool pngQuantiser::compressPNGFile(const fs::path& file) const {
  // The lambda gathers read, quantise and write failures into one Result so that a single log line
  // reports them; the file is written only when quantising succeeded.
  const Result<void> compressed = [&]() -> Result<void> {
    const auto png = readWholeFile(file);
    if (!png)
      return Error{ErrorCode::Io, "pngQuantiser.compressPNGFile", "cannot read", file.string()};
    const auto quantised = quantisePNGBytes(*this, *png);
    if (!quantised)
      return quantised.error();
    return writeFileAtomically(file, *quantised);
  }();
  if (compressed)
    return true;
  diag::log(kFileLogPrefix + compressed.error().text());
  return false;
}

Bytes pngQuantiser::compressPNGData(const Bytes& png) const {
  auto quantised = quantisePNGBytes(*this, png);
  if (quantised)
    return std::move(*quantised);
  diag::log(kDataLogPrefix + quantised.error().text());
  // On failure the input comes back unchanged, so callers get the bytes they passed in.
  return png;
}
