/*
 * Decodes JPEG 2000, as a JP2 file or a bare codestream, from memory through the OpenJPEG library.
 * openJPEG2000 wires an in-memory stream into a decoder and reads only the header, refusing sizes
 * and component counts up front. jpeg2000Size stops there, while decodeJPEG2000 goes on to decode
 * the samples and scales each component to 8 bits into a premultiplied bitmap. The library's
 * messages are silenced, so failures surface only through the failure text.
 */
#include "iconfile/JPEG2000Decoder.h"

#include <openjpeg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr std::array<std::uint8_t, 12> kJP2Signature{0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                                     0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr std::array<std::uint8_t, 4> kCodestreamSignature{0xFF, 0x4F, 0xFF, 0x51};

bool startsWith(std::span<const std::uint8_t> data, std::span<const std::uint8_t> prefix) {
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

struct MemoryStream {
  std::span<const std::uint8_t> data;
  // read and skip clamp to what is left, and seek refuses positions past the end, so position
  // stays within 0 to data.size().
  std::size_t position = 0;
};

OPJ_SIZE_T readStream(void* buffer, OPJ_SIZE_T bytes, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  const std::size_t left = s->data.size() - s->position;
  // At the end the read reports (OPJ_SIZE_T)-1, which OpenJPEG takes as end of stream; otherwise a
  // possibly short read returns the bytes copied.
  if (left == 0)
    return OPJ_SIZE_T(-1);
  const std::size_t n = std::min<std::size_t>(bytes, left);
  std::memcpy(buffer, s->data.data() + s->position, n);
  s->position += n;
  return n;
}

OPJ_OFF_T skipStream(OPJ_OFF_T bytes, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  const std::size_t left = s->data.size() - s->position;
  if (bytes < 0)
    return -1;
  // A skip past the end is cut short: with 100 bytes left, skipping 500 moves to the end and
  // reports 100.
  const std::size_t n = std::min<std::size_t>(std::size_t(bytes), left);
  s->position += n;
  return OPJ_OFF_T(n);
}

OPJ_BOOL seekStream(OPJ_OFF_T to, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  if (to < 0 || std::uint64_t(to) > s->data.size())
    return OPJ_FALSE;
  s->position = std::size_t(to);
  return OPJ_TRUE;
}

void quiet(const char*, void*) {}

struct CodecDeleter {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
  void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

std::uint8_t sampleTo8(OPJ_INT32 v, const opj_image_comp_t& comp) {
  const int precision = int(comp.prec);
  std::int64_t value = v;
  // Signed samples are shifted up by half the range first: at 8 bits, -128 becomes 0 and 127
  // becomes 255.
  if (comp.sgnd)
    value += std::int64_t(1) << (precision - 1);
  const std::int64_t maxValue = (std::int64_t(1) << precision) - 1;
  value = std::clamp<std::int64_t>(value, 0, maxValue);
  // Rounds to the nearest 8-bit level: at 12 bits, 2048 gives (522240 + 2047) / 4095 = 128. The
  // caller keeps prec within 1 to 31, which keeps both shifts defined.
  return std::uint8_t((value * 255 + maxValue / 2) / maxValue);
}

} // namespace

bool isJPEG2000Data(std::span<const std::uint8_t> data) {
  return startsWith(data, kJP2Signature) || startsWith(data, kCodestreamSignature);
}

namespace {

// The decoder over the data with the header read: the image's size and components are known,
// no sample is decoded yet.
struct OpenedJPEG2000 {
  // Declared first so it is destroyed last, because the stream's user data points at it;
  // openJPEG2000 allocates the struct on the heap, so this address stays fixed while the pointer
  // is moved.
  MemoryStream memory;
  std::unique_ptr<opj_codec_t, CodecDeleter> codec;
  std::unique_ptr<opj_stream_t, StreamDeleter> stream;
  std::unique_ptr<opj_image_t, ImageDeleter> image;
  std::uint64_t width = 0, height = 0;
};

// Null with `failure` set when the data is no JPEG 2000, its header cannot be read, or it
// declares a size or components the decoder refuses.
std::unique_ptr<OpenedJPEG2000> openJPEG2000(std::span<const std::uint8_t> data,
                                             std::string& failure) {
  const bool isJP2 = startsWith(data, kJP2Signature);
  if (!isJP2 && !startsWith(data, kCodestreamSignature)) {
    failure = "not JPEG 2000 data";
    return nullptr;
  }
  auto opened = std::make_unique<OpenedJPEG2000>();
  opened->memory = MemoryStream{data, 0};
  opened->codec.reset(opj_create_decompress(isJP2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  opj_codec_t* codec = opened->codec.get();
  if (!codec) {
    failure = "no decoder";
    return nullptr;
  }
  opj_set_error_handler(codec, quiet, nullptr);
  opj_set_warning_handler(codec, quiet, nullptr);
  opj_set_info_handler(codec, quiet, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec, &parameters)) {
    failure = "decoder set-up failed";
    return nullptr;
  }

  opened->stream.reset(opj_stream_create(64 * 1024, OPJ_TRUE));
  opj_stream_t* stream = opened->stream.get();
  if (!stream) {
    failure = "no stream";
    return nullptr;
  }
  opj_stream_set_user_data(stream, &opened->memory, nullptr);
  opj_stream_set_user_data_length(stream, data.size());
  opj_stream_set_read_function(stream, readStream);
  opj_stream_set_skip_function(stream, skipStream);
  opj_stream_set_seek_function(stream, seekStream);

  opj_image_t* rawImage = nullptr;
  // A header that fails may still leave an image behind; opened does not own it yet, so it is
  // destroyed here.
  if (!opj_read_header(stream, codec, &rawImage)) {
    if (rawImage)
      opj_image_destroy(rawImage);
    failure = "unreadable header";
    return nullptr;
  }
  opened->image.reset(rawImage);
  const opj_image_t& image = *opened->image;
  // Sides come from the image area; if an origin lies beyond its end, the side becomes 0 and is
  // refused below. For x0 = 0 and x1 = 512 the width is 512.
  const std::uint64_t width = std::uint64_t(image.x1) - std::min(image.x0, image.x1);
  const std::uint64_t height = std::uint64_t(image.y1) - std::min(image.y0, image.y1);
  // The pixel cap also refuses shapes whose sides each pass kMaxSide but whose product exceeds
  // 2048 x 2048.
  if (width == 0 || height == 0 || width > std::uint64_t(gfx::Bitmap::kMaxSide) ||
      height > std::uint64_t(gfx::Bitmap::kMaxSide) || width * height > kMaxJPEG2000Pixels) {
    failure = "declares " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    return nullptr;
  }
  if (image.numcomps < 1 || image.numcomps > 4) {
    failure = std::to_string(image.numcomps) + " components";
    return nullptr;
  }
  opened->width = width;
  opened->height = height;
  return opened;
}

} // namespace

std::optional<IconSize> jpeg2000Size(std::span<const std::uint8_t> data) {
  std::string failure;
  const auto opened = openJPEG2000(data, failure);
  if (!opened)
    return std::nullopt;
  return IconSize{int(opened->width), int(opened->height)};
}

std::optional<IconPicture> decodeJPEG2000(std::span<const std::uint8_t> data,
                                          std::string& failure) {
  const auto opened = openJPEG2000(data, failure);
  if (!opened)
    return std::nullopt;
  opj_codec_t* codec = opened->codec.get();
  opj_stream_t* stream = opened->stream.get();
  const auto& image = opened->image;
  const std::uint64_t width = opened->width, height = opened->height;
  // openJPEG2000 has already read the header, so decoding continues on the same stream and image.
  if (!opj_decode(codec, stream, image.get()) || !opj_end_decompress(codec, stream)) {
    failure = "undecodable data";
    return std::nullopt;
  }

  const unsigned comps = image->numcomps;
  for (unsigned c = 0; c < comps; ++c) {
    const opj_image_comp_t& comp = image->comps[c];
    // Subsampled components have a different w or h and would misalign with the shared index i
    // below; a precision outside 1 to 31 would break sampleTo8's shifts.
    if (!comp.data || comp.w != width || comp.h != height || comp.prec < 1 || comp.prec > 31) {
      failure = "subsampled or incomplete components";
      return std::nullopt;
    }
  }
  auto bitmap = gfx::Bitmap::create(int(width), int(height));
  if (!bitmap) {
    failure = "no memory for the picture";
    return std::nullopt;
  }
  // One component is grey, two are grey and alpha, three are RGB and four are RGBA; alpha is
  // always the last component.
  const bool grey = comps <= 2;
  const bool hasAlpha = comps == 2 || comps == 4;
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t i = y * width + x;
      const auto at = [&](unsigned c) {
        return sampleTo8(image->comps[c].data[i], image->comps[c]);
      };
      const std::uint8_t r = at(0);
      const std::uint8_t g = grey ? r : at(1);
      const std::uint8_t b = grey ? r : at(2);
      const std::uint8_t a = hasAlpha ? at(comps - 1) : 255;
      iconpixels::setStraight(*bitmap, int(x), int(y), r, g, b, a);
    }
  // The dpi is left at its default and straight stays null, since the pixels were rescaled rather
  // than kept as the file stores them.
  return IconPicture{std::move(*bitmap), {}};
}
