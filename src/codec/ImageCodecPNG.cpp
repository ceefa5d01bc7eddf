// PNG through libpng. libpng reports errors by longjmp, so every call into it runs inside a
// small stage function whose frame holds only trivially destructible locals; C++ objects
// (buffers, results) live in the callers' frames, which a longjmp never crosses.

#include "codec/ImageCodec.h"

#include "codec/ImageCodecPixels.h"
#include <algorithm>

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <new>

namespace gfx {

namespace {

using codec::fail;

constexpr const char* kDecode = "decodePNG";
constexpr const char* kEncode = "encodePNG";

// Deflate never expands data by more than this factor, so image data shorter than its
// uncompressed size divided by it is certainly truncated.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

struct ReadSource {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
};

struct ErrorState {
  bool truncated = false;
};

[[noreturn]] void onError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

void readFromSpan(png_structp png, png_bytep out, png_size_t length) {
  auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
  if (length > src->size - src->position) {
    static_cast<ErrorState*>(png_get_error_ptr(png))->truncated = true;
    png_error(png, "truncated");
  }
  std::memcpy(out, src->data + src->position, length);
  src->position += length;
}

std::uint32_t readBE32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

// Checks the header chunk and the amount of image data before libpng allocates anything.
std::optional<Error> precheck(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                             '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < kSignature.size() ||
      std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) != 0)
    return fail(ErrorCode::BadMagic, kDecode);
  // Signature (8), length (4), "IHDR" (4), 13 bytes of header; CRC not needed here.
  if (bytes.size() < 8 + 8 + 13)
    return fail(ErrorCode::Truncated, kDecode);
  const std::uint8_t* ihdr = bytes.data() + 8;
  if (readBE32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0)
    return fail(ErrorCode::Corrupt, kDecode);
  const std::uint64_t width = readBE32(ihdr + 8);
  const std::uint64_t height = readBE32(ihdr + 12);
  if (auto e = codec::checkSides(width, height, kDecode))
    return e;
  const unsigned depth = ihdr[16];
  const unsigned colourType = ihdr[17];
  unsigned channels = 0;
  switch (colourType) {
  case 0:
  case 3:
    channels = 1;
    break;
  case 2:
    channels = 3;
    break;
  case 4:
    channels = 2;
    break;
  case 6:
    channels = 4;
    break;
  default:
    return fail(ErrorCode::Corrupt, kDecode);
  }
  if (depth == 0 || depth > 16)
    return fail(ErrorCode::Corrupt, kDecode);
  // Sum the image data chunks; stop quietly at anything malformed and let libpng judge.
  std::uint64_t idat = 0;
  std::size_t pos = 8;
  while (bytes.size() - pos >= 12) {
    const std::uint64_t length = readBE32(bytes.data() + pos);
    const bool isData = std::memcmp(bytes.data() + pos + 4, "IDAT", 4) == 0;
    if (length > bytes.size() - pos - 12) {
      // A cut-short image is libpng's to judge; any other chunk that claims more than the
      // data holds would have libpng allocate (and clear) its claimed size first.
      if (!isData)
        return fail(ErrorCode::Truncated, kDecode);
      idat += bytes.size() - pos - 8;
      break;
    }
    if (isData)
      idat += length;
    if (std::memcmp(bytes.data() + pos + 4, "IEND", 4) == 0)
      break;
    pos += std::size_t(length) + 12;
  }
  const std::uint64_t rawBits = width * height * channels * depth;
  if (idat * kMaxDeflateRatio < rawBits / 8)
    return fail(ErrorCode::Truncated, kDecode);
  return std::nullopt;
}

struct ReadHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadHandles() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct Header {
  png_uint_32 width = 0, height = 0;
  std::size_t rowBytes = 0;
  bool hasPhys = false;
  png_uint_32 physX = 0, physY = 0;
  int physUnit = 0;
};

// Stage 1: reads the chunks before the image data and sets up conversion to 8-bit RGBA.
bool readHeader(png_structp png, png_infop info, Header* out) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_user_limits(png, Bitmap::kMaxSide, Bitmap::kMaxSide);
  png_read_info(png, info);
  png_set_expand(png); // palette to RGB, low-depth grey to 8 bits, tRNS to alpha
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  out->rowBytes = png_get_rowbytes(png, info);
  int unit = 0;
  if (png_get_pHYs(png, info, &out->physX, &out->physY, &unit) != 0) {
    out->hasPhys = true;
    out->physUnit = unit;
  }
  return true;
}

// Stage 2: decodes every row into the buffers the caller owns.
bool readImage(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

} // namespace

Result<DecodedImage> decodePNG(std::span<const std::uint8_t> bytes) {
  if (auto e = precheck(bytes))
    return *e;
  ErrorState errors;
  ReadHandles h;
  h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, onError, onWarning);
  if (!h.png)
    return fail(ErrorCode::NoMemory, kDecode);
  h.info = png_create_info_struct(h.png);
  if (!h.info)
    return fail(ErrorCode::NoMemory, kDecode);
  ReadSource source{bytes.data(), bytes.size(), 0};
  png_set_read_fn(h.png, &source, readFromSpan);
  // Checksum errors in ancillary chunks are tolerated as other readers do; critical ones not.
  png_set_crc_action(h.png, PNG_CRC_DEFAULT, PNG_CRC_WARN_DISCARD);
  // No chunk can hold more than the data given: a chunk declaring more fails before libpng
  // allocates room for it.
  png_set_chunk_malloc_max(h.png, std::max<png_alloc_size_t>(bytes.size(), 1));

  Header header;
  if (!readHeader(h.png, h.info, &header))
    return fail(errors.truncated ? ErrorCode::Truncated : ErrorCode::Corrupt, kDecode);
  if (auto e = codec::checkSides(header.width, header.height, kDecode))
    return *e;
  if (header.rowBytes != std::size_t(header.width) * 4)
    return fail(ErrorCode::Unsupported, kDecode);

  Result<Bitmap> bitmap = Bitmap::create(int(header.width), int(header.height));
  if (!bitmap)
    return bitmap.error();
  std::vector<png_bytep> rows(header.height);
  for (png_uint_32 y = 0; y < header.height; ++y)
    rows[y] = bitmap->row(int(y)).data();
  if (!readImage(h.png, h.info, rows.data()))
    return fail(errors.truncated ? ErrorCode::Truncated : ErrorCode::Corrupt, kDecode);

  for (png_uint_32 y = 0; y < header.height; ++y)
    codec::premultiplyRow(bitmap->row(int(y)));

  DecodedImage out{std::move(*bitmap), {}};
  if (header.hasPhys && header.physUnit == PNG_RESOLUTION_METER && header.physX > 0 &&
      header.physY > 0) {
    out.dpi.x = codec::snapDPI(header.physX * codec::kMetresPerInch);
    out.dpi.y = codec::snapDPI(header.physY * codec::kMetresPerInch);
  }
  return out;
}

namespace {

struct WriteSink {
  ByteBuffer* out = nullptr;
  bool outOfMemory = false;
};

void writeToBuffer(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<WriteSink*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    sink->out->insert(sink->out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  if (failed) {
    sink->outOfMemory = true;
    png_error(png, "out of memory");
  }
}
void flushNothing(png_structp) {}

struct WriteHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteHandles() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

struct WriteJob {
  png_uint_32 width = 0, height = 0;
  int colourType = 0;
  png_uint_32 ppmX = 0, ppmY = 0;
  const char* software = nullptr; // null: no text chunk
  png_bytepp rows = nullptr;
};

bool writeImage(png_structp png, png_infop info, const WriteJob* job) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_IHDR(png, info, job->width, job->height, 8, job->colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, job->ppmX, job->ppmY, PNG_RESOLUTION_METER);
  png_text text{};
  if (job->software) {
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<png_charp>("Software");
    text.text = const_cast<png_charp>(job->software);
    png_set_text(png, info, &text, 1);
  }
  png_write_info(png, info);
  png_write_image(png, job->rows);
  png_write_end(png, info);
  return true;
}

png_uint_32 pixelsPerMetre(double dpi) {
  return png_uint_32(std::lround(codec::sanitiseDPI(dpi) / codec::kMetresPerInch));
}

} // namespace

Result<ByteBuffer> encodePNG(const Bitmap& bitmap, const PNGEncodeOptions& options) {
  if (bitmap.isEmpty())
    return fail(ErrorCode::BadLength, kEncode);
  const bool grey = bitmap.format() == PixelFormat::Grey8;
  const bool dropAlpha = !grey && options.dropAlphaWhenOpaque && codec::isOpaque(bitmap);
  const int channels = grey ? 1 : dropAlpha ? 3 : 4;

  std::vector<unsigned char> pixels;
  std::vector<png_bytep> rows;
  try {
    const std::size_t rowBytes = std::size_t(bitmap.width()) * std::size_t(channels);
    pixels.resize(rowBytes * std::size_t(bitmap.height()));
    rows.resize(std::size_t(bitmap.height()));
    std::vector<unsigned char> straight(std::size_t(bitmap.width()) * 4);
    for (int y = 0; y < bitmap.height(); ++y) {
      unsigned char* out = pixels.data() + rowBytes * std::size_t(y);
      rows[std::size_t(y)] = out;
      if (grey) {
        std::memcpy(out, bitmap.row(y).data(), rowBytes);
        continue;
      }
      codec::straightRGBARow(bitmap, y, straight.data());
      if (channels == 4) {
        std::memcpy(out, straight.data(), rowBytes);
      } else {
        for (int x = 0; x < bitmap.width(); ++x)
          std::memcpy(out + 3 * x, straight.data() + 4 * x, 3);
      }
    }
  } catch (const std::bad_alloc&) {
    return fail(ErrorCode::NoMemory, kEncode);
  }

  ByteBuffer data;
  WriteSink sink{&data, false};
  WriteHandles h;
  h.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (!h.png)
    return fail(ErrorCode::NoMemory, kEncode);
  h.info = png_create_info_struct(h.png);
  if (!h.info)
    return fail(ErrorCode::NoMemory, kEncode);
  png_set_write_fn(h.png, &sink, writeToBuffer, flushNothing);

  WriteJob job;
  job.width = png_uint_32(bitmap.width());
  job.height = png_uint_32(bitmap.height());
  job.colourType = grey        ? PNG_COLOR_TYPE_GRAY
                   : dropAlpha ? PNG_COLOR_TYPE_RGB
                               : PNG_COLOR_TYPE_RGB_ALPHA;
  job.ppmX = pixelsPerMetre(options.dpi.x);
  job.ppmY = pixelsPerMetre(options.dpi.y);
  job.software = options.software.empty() ? nullptr : options.software.c_str();
  job.rows = rows.data();
  if (!writeImage(h.png, h.info, &job))
    return fail(sink.outOfMemory ? ErrorCode::NoMemory : ErrorCode::Corrupt, kEncode);
  return data;
}

} // namespace gfx
