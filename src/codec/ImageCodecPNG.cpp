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

// Passed to fail as the place each decoding or encoding error is reported from.
constexpr const char* kDecode = "decodePNG";
constexpr const char* kEncode = "encodePNG";

// Deflate never expands data by more than this factor, so image data shorter than its
// uncompressed size divided by it is certainly truncated.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Cursor for readFromSpan. position only grows by lengths already checked against size, so it
// never passes size.
struct ReadSource {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
};

// Given to libpng as its error pointer. readFromSpan sets truncated just before raising the error,
// so callers can report Truncated instead of Corrupt.
struct ErrorState {
  bool truncated = false;
};

// Every libpng error returns control to the setjmp of the stage running at the time.
[[noreturn]] void onError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
// Warnings are ignored, including those for ancillary chunks discarded over bad checksums.
void onWarning(png_structp, png_const_charp) {}

// Serves libpng's reads from the span. A request past the end marks truncation and raises an
// error, which jumps out instead of returning.
void readFromSpan(png_structp png, png_bytep out, png_size_t length) {
  auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
  if (length > src->size - src->position) {
    static_cast<ErrorState*>(png_get_error_ptr(png))->truncated = true;
    png_error(png, "truncated");
  }
  std::memcpy(out, src->data + src->position, length);
  src->position += length;
}

// Big-endian 32-bit read, the byte order of PNG chunk lengths and header fields.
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
  // The first chunk must be a 13-byte IHDR. Counting from its length field, width is at offset 8,
  // height at 12, bit depth at 16 and colour type at 17.
  if (readBE32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0)
    return fail(ErrorCode::Corrupt, kDecode);
  const std::uint64_t width = readBE32(ihdr + 8);
  const std::uint64_t height = readBE32(ihdr + 12);
  if (auto e = codec::checkSides(width, height, kDecode))
    return e;
  const unsigned depth = ihdr[16];
  const unsigned colourType = ihdr[17];
  unsigned channels = 0;
  // Samples per pixel for each colour type: grey and palette 1, RGB 3, grey with alpha 2, RGBA 4.
  // Any other type is refused before libpng sees it.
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
  // Only depths 1 to 16 pass here; whether a depth suits the colour type is left to libpng.
  if (depth == 0 || depth > 16)
    return fail(ErrorCode::Corrupt, kDecode);
  // Sum the image data chunks; stop quietly at anything malformed and let libpng judge.
  std::uint64_t idat = 0;
  std::size_t pos = 8;
  // A chunk with L data bytes spans L + 12 bytes (length, type, data, CRC), so the loop stops once
  // fewer than 12 bytes remain.
  while (bytes.size() - pos >= 12) {
    const std::uint64_t length = readBE32(bytes.data() + pos);
    const bool isData = std::memcmp(bytes.data() + pos + 4, "IDAT", 4) == 0;
    if (length > bytes.size() - pos - 12) {
      // A cut-short image is libpng's to judge; any other chunk that claims more than the
      // data holds would have libpng allocate (and clear) its claimed size first.
      if (!isData)
        return fail(ErrorCode::Truncated, kDecode);
      // A cut-short IDAT counts every byte after its length and type fields, including any CRC
      // bytes that happen to be present.
      idat += bytes.size() - pos - 8;
      break;
    }
    if (isData)
      idat += length;
    // Nothing after IEND is counted.
    if (std::memcmp(bytes.data() + pos + 4, "IEND", 4) == 0)
      break;
    pos += std::size_t(length) + 12;
  }
  // For 1000 x 1000 RGBA at 8 bits this is 32,000,000 bits, or 4,000,000 bytes. 3875 x 1032 =
  // 3,999,000 falls short, so 3875 bytes of IDAT are refused, while 3876 pass.
  const std::uint64_t rawBits = width * height * channels * depth;
  if (idat * kMaxDeflateRatio < rawBits / 8)
    return fail(ErrorCode::Truncated, kDecode);
  return std::nullopt;
}

// When only the read struct was created, a null info pointer is passed.
struct ReadHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadHandles() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Values after libpng's transforms, so width, height and rowBytes describe the 8-bit RGBA rows
// that readImage will produce.
struct Header {
  png_uint_32 width = 0, height = 0;
  std::size_t rowBytes = 0;
  bool hasPhys = false;
  png_uint_32 physX = 0, physY = 0;
  int physUnit = 0;
};

// Stage 1: reads the chunks before the image data and sets up conversion to 8-bit RGBA.
bool readHeader(png_structp png, png_infop info, Header* out) {
  // Arms libpng's own jmp_buf, so an error inside png_read_info or the transform setup returns
  // false from this frame only.
  if (setjmp(png_jmpbuf(png)))
    return false;
  // Makes libpng reject images wider or taller than a Bitmap can hold while the header is read.
  png_set_user_limits(png, Bitmap::kMaxSide, Bitmap::kMaxSide);
  png_read_info(png, info);
  png_set_expand(png); // palette to RGB, low-depth grey to 8 bits, tRNS to alpha
  // 16-bit samples are scaled to 8 bits. With the calls around it, every image ends up as four
  // 8-bit channels per pixel.
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  // Adds an opaque 0xff alpha after the colour only where the image has no alpha of its own.
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  // Lets png_read_image deinterlace interlaced images into whole rows.
  png_set_interlace_handling(png);
  // Must follow the transform calls, so that the width, height and rowbytes read below reflect
  // them.
  png_read_update_info(png, info);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  out->rowBytes = png_get_rowbytes(png, info);
  int unit = 0;
  // pHYs is optional; hasPhys stays false when the chunk is absent.
  if (png_get_pHYs(png, info, &out->physX, &out->physY, &unit) != 0) {
    out->hasPhys = true;
    out->physUnit = unit;
  }
  return true;
}

// Stage 2: decodes every row into the buffers the caller owns.
bool readImage(png_structp png, png_infop info, png_bytepp rows) {
  // Reads every row and then the chunks after the image data, so errors there are caught as well.
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

// Converts pixels per metre to dots per inch only for the metre unit with positive values;
// otherwise the ImageResolution default is returned.
ImageResolution resolutionOf(const Header& header) {
  ImageResolution dpi;
  if (header.hasPhys && header.physUnit == PNG_RESOLUTION_METER && header.physX > 0 &&
      header.physY > 0) {
    dpi.x = codec::snapDPI(header.physX * codec::kMetresPerInch);
    dpi.y = codec::snapDPI(header.physY * codec::kMetresPerInch);
  }
  return dpi;
}

// libpng over the bytes, read up to the image data.
struct Reading {
  explicit Reading(std::span<const std::uint8_t> bytes) : source{bytes.data(), bytes.size(), 0} {}
  // Members are destroyed in reverse order, so h releases the libpng structs before errors and
  // source, which libpng points at, go away.
  ErrorState errors;
  ReadHandles h;
  ReadSource source;
  Header header;
};

// Runs precheck, creates the libpng structs wired to r's error state and source, and runs the
// header stage. The header stays in r, so the caller can go on to readImage with the same handles.
std::optional<Error> openForReading(std::span<const std::uint8_t> bytes, Reading& r) {
  ErrorState& errors = r.errors;
  ReadHandles& h = r.h;
  if (auto e = precheck(bytes))
    return e;
  // &errors becomes libpng's error pointer, which readFromSpan uses to flag truncation.
  h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, onError, onWarning);
  if (!h.png)
    return fail(ErrorCode::NoMemory, kDecode);
  h.info = png_create_info_struct(h.png);
  if (!h.info)
    return fail(ErrorCode::NoMemory, kDecode);
  png_set_read_fn(h.png, &r.source, readFromSpan);
  // Checksum errors in ancillary chunks are tolerated as other readers do; critical ones not.
  png_set_crc_action(h.png, PNG_CRC_DEFAULT, PNG_CRC_WARN_DISCARD);
  // No chunk can hold more than the data given: a chunk declaring more fails before libpng
  // allocates room for it.
  png_set_chunk_malloc_max(h.png, std::max<png_alloc_size_t>(bytes.size(), 1));
  if (!readHeader(h.png, h.info, &r.header))
    return fail(errors.truncated ? ErrorCode::Truncated : ErrorCode::Corrupt, kDecode);
  // Checked again on the header libpng has now parsed and transformed.
  return codec::checkSides(r.header.width, r.header.height, kDecode);
}

} // namespace

// Reads only up to the image data; the structs are released when r goes out of scope.
Result<ImageHeader> readPNGHeader(std::span<const std::uint8_t> bytes) {
  Reading r(bytes);
  if (auto e = openForReading(bytes, r))
    return *e;
  return ImageHeader{int(r.header.width), int(r.header.height), resolutionOf(r.header)};
}

Result<DecodedImage> decodePNG(std::span<const std::uint8_t> bytes) {
  Reading r(bytes);
  if (auto e = openForReading(bytes, r))
    return *e;
  const Header& header = r.header;
  ReadHandles& h = r.h;
  // After the transforms each row must be exactly four bytes per pixel to land in the Bitmap's
  // rows; any other layout is refused as Unsupported.
  if (header.rowBytes != std::size_t(header.width) * 4)
    return fail(ErrorCode::Unsupported, kDecode);

  Result<Bitmap> bitmap = Bitmap::create(int(header.width), int(header.height));
  if (!bitmap)
    return bitmap.error();
  // Row pointers into the bitmap itself, so libpng decodes in place with no intermediate buffer.
  std::vector<png_bytep> rows(header.height);
  for (png_uint_32 y = 0; y < header.height; ++y)
    rows[y] = bitmap->row(int(y)).data();
  if (!readImage(h.png, h.info, rows.data()))
    return fail(r.errors.truncated ? ErrorCode::Truncated : ErrorCode::Corrupt, kDecode);

  // libpng yields straight alpha, while the Bitmap holds premultiplied pixels, so each row is
  // converted after decoding.
  for (png_uint_32 y = 0; y < header.height; ++y)
    codec::premultiplyRow(bitmap->row(int(y)));
  return DecodedImage{std::move(*bitmap), resolutionOf(header)};
}

// The same decode as decodePNG, but into a plain RGBA buffer with rows rowBytes apart, left with
// straight alpha.
Result<DecodedStraightImage> decodePNGStraight(std::span<const std::uint8_t> bytes) {
  Reading r(bytes);
  if (auto e = openForReading(bytes, r))
    return *e;
  const Header& header = r.header;
  if (header.rowBytes != std::size_t(header.width) * 4)
    return fail(ErrorCode::Unsupported, kDecode);
  DecodedStraightImage out;
  out.image.width = int(header.width);
  out.image.height = int(header.height);
  try {
    out.image.rgba.resize(header.rowBytes * header.height);
  } catch (const std::bad_alloc&) {
    return fail(ErrorCode::NoMemory, kDecode);
  }
  std::vector<png_bytep> rows(header.height);
  for (png_uint_32 y = 0; y < header.height; ++y)
    rows[y] = out.image.rgba.data() + header.rowBytes * y;
  if (!readImage(r.h.png, r.h.info, rows.data()))
    return fail(r.errors.truncated ? ErrorCode::Truncated : ErrorCode::Corrupt, kDecode);
  out.dpi = resolutionOf(header);
  return out;
}

// Fills a tightly packed RGBA buffer, width x 4 bytes per row, one row at a time through
// straightRGBARow.
StraightImage straightImage(const Bitmap& bitmap) {
  StraightImage out;
  out.width = bitmap.width();
  out.height = bitmap.height();
  out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
  for (int y = 0; y < out.height; ++y)
    codec::straightRGBARow(bitmap, y,
                           out.rgba.data() + std::size_t(y) * std::size_t(out.width) * 4);
  return out;
}

// Needs exactly width x height x 4 bytes. It copies them into a new Bitmap and premultiplies them
// in one pass over the whole buffer.
Result<Bitmap> premultipliedBitmap(const StraightImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
    return fail(ErrorCode::BadLength, "premultipliedBitmap");
  Result<Bitmap> bitmap = Bitmap::create(image.width, image.height);
  if (!bitmap)
    return bitmap.error();
  std::memcpy(bitmap->bytes().data(), image.rgba.data(), image.rgba.size());
  codec::premultiplyRow(bitmap->bytes());
  return bitmap;
}

namespace {

// Given to libpng as its io pointer; outOfMemory lets writePNG report NoMemory rather than
// Corrupt.
struct WriteSink {
  ByteBuffer* out = nullptr;
  bool outOfMemory = false;
};

// Appends each block libpng emits. png_error is called only after the catch block has finished, so
// its longjmp never leaves an exception still being handled.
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
// Output goes to memory, so a flush has nothing to do.
void flushNothing(png_structp) {}

struct WriteHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteHandles() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// All the settings writeImage needs, built by the caller so the setjmp stage holds only pointers
// and integers.
struct WriteJob {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 8;
  int colourType = 0;
  // Resolution in pixels per metre, used only when earlyCount is zero.
  png_uint_32 ppmX = 0, ppmY = 0;
  const char* software = nullptr; // null: no text chunk
  png_bytepp rows = nullptr;
  const PNGCompression* compression = nullptr;
  // Palette images: colours and the alpha of the first `transparentCount` of them.
  const png_color* palette = nullptr;
  int paletteCount = 0;
  const png_byte* alpha = nullptr;
  int transparentCount = 0;
  // Palette images carry resolution and text ahead of the palette, as unknown chunks.
  const png_unknown_chunk* early = nullptr;
  int earlyCount = 0;
};

// Maps the option to libpng's filter mask; adaptive allows all five filters, so libpng picks one
// per row.
int filterFlags(PNGCompression::Filter filter) {
  switch (filter) {
  case PNGCompression::Filter::none:
    return PNG_FILTER_NONE;
  case PNGCompression::Filter::sub:
    return PNG_FILTER_SUB;
  case PNGCompression::Filter::up:
    return PNG_FILTER_UP;
  case PNGCompression::Filter::paeth:
    return PNG_FILTER_PAETH;
  case PNGCompression::Filter::adaptive:
    break;
  }
  return PNG_ALL_FILTERS;
}

// The numbers are zlib's strategy constants. automatic never reaches png_set_compression_strategy,
// so libpng keeps its own choice.
int zlibStrategy(PNGCompression::Strategy strategy) {
  switch (strategy) {
  case PNGCompression::Strategy::filtered:
    return 1; // Z_FILTERED
  case PNGCompression::Strategy::runLength:
    return 3; // Z_RLE
  case PNGCompression::Strategy::standard:
  case PNGCompression::Strategy::automatic:
    break;
  }
  return 0; // Z_DEFAULT_STRATEGY
}

// Sets compression, header, metadata and palette on the info struct, writes it and then every row.
// Any error jumps to the setjmp here and returns false.
bool writeImage(png_structp png, png_infop info, const WriteJob* job) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  const PNGCompression& c = *job->compression;
  // Level and memory level are clamped into zlib's ranges, 0 to 9 and 1 to 9.
  png_set_compression_level(png, std::clamp(c.level, 0, 9));
  png_set_compression_mem_level(png, std::clamp(c.memoryLevel, 1, 9));
  if (c.strategy != PNGCompression::Strategy::automatic)
    png_set_compression_strategy(png, zlibStrategy(c.strategy));
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filterFlags(c.filter));
  png_set_IHDR(png, info, job->width, job->height, job->bitDepth, job->colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Palette jobs pass pHYs and tEXt as unknown chunks placed right after IHDR, so they come before
  // PLTE. Other jobs go through png_set_pHYs and png_set_text.
  if (job->earlyCount > 0) {
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
    png_set_unknown_chunks(png, info, job->early, job->earlyCount);
  } else {
    png_set_pHYs(png, info, job->ppmX, job->ppmY, PNG_RESOLUTION_METER);
  }
  png_text text{};
  // Skipped for palette jobs, whose text, if any, already travels as an early chunk.
  if (job->software && job->earlyCount == 0) {
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<png_charp>("Software");
    text.text = const_cast<png_charp>(job->software);
    png_set_text(png, info, &text, 1);
  }
  if (job->palette) {
    png_set_PLTE(png, info, job->palette, job->paletteCount);
    // tRNS lists only the entries up to the last non-opaque one.
    if (job->transparentCount > 0)
      png_set_tRNS(png, info, job->alpha, job->transparentCount, nullptr);
  }
  png_write_info(png, info);
  // Rows hold one sample per byte; packing squeezes them into 1, 2 or 4 bits per sample.
  if (job->bitDepth < 8)
    png_set_packing(png);
  png_write_image(png, job->rows);
  png_write_end(png, info);
  return true;
}

// Encodes one prepared job into memory.
Result<ByteBuffer> writePNG(const WriteJob& job, const char* where) {
  // data and sink are declared before h, so the libpng structs are destroyed first and never
  // outlive the sink they write into.
  ByteBuffer data;
  WriteSink sink{&data, false};
  WriteHandles h;
  // No error pointer is given; out-of-memory is tracked through the sink instead.
  h.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (!h.png)
    return fail(ErrorCode::NoMemory, where);
  h.info = png_create_info_struct(h.png);
  if (!h.info)
    return fail(ErrorCode::NoMemory, where);
  png_set_write_fn(h.png, &sink, writeToBuffer, flushNothing);
  if (!writeImage(h.png, h.info, &job))
    return fail(sink.outOfMemory ? ErrorCode::NoMemory : ErrorCode::Corrupt, where);
  return data;
}

// Dots per inch divided by metres per inch, rounded to whole pixels per metre.
png_uint_32 pixelsPerMetre(double dpi) {
  return png_uint_32(std::lround(codec::sanitiseDPI(dpi) / codec::kMetresPerInch));
}

// 8-bit rows of the colour type with the resolution, text and compression of `options`.
Result<ByteBuffer> writeRows(int width, int height, int colourType, png_bytepp rows,
                             const PNGEncodeOptions& options) {
  // Straight 8-bit rows with no palette and no early chunks, so resolution goes through pHYs and a
  // non-empty software string through tEXt.
  WriteJob job;
  job.width = png_uint_32(width);
  job.height = png_uint_32(height);
  job.colourType = colourType;
  job.ppmX = pixelsPerMetre(options.dpi.x);
  job.ppmY = pixelsPerMetre(options.dpi.y);
  job.software = options.software.empty() ? nullptr : options.software.c_str();
  job.rows = rows;
  job.compression = &options.compression;
  return writePNG(job, kEncode);
}

} // namespace

Result<ByteBuffer> encodePNG(const Bitmap& bitmap, const PNGEncodeOptions& options) {
  if (bitmap.isEmpty())
    return fail(ErrorCode::BadLength, kEncode);
  const bool grey = bitmap.format() == PixelFormat::Grey8;
  // Alpha is dropped only when asked for and every pixel is opaque; grey bitmaps never carry
  // alpha.
  const bool dropAlpha = !grey && options.dropAlphaWhenOpaque && codec::isOpaque(bitmap);
  const int channels = grey ? 1 : dropAlpha ? 3 : 4;

  std::vector<unsigned char> pixels;
  std::vector<png_bytep> rows;
  try {
    const std::size_t rowBytes = std::size_t(bitmap.width()) * std::size_t(channels);
    pixels.resize(rowBytes * std::size_t(bitmap.height()));
    rows.resize(std::size_t(bitmap.height()));
    // Scratch row reused for every line; straightRGBARow fills width x 4 bytes of it.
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
        // Copies the first three bytes of each four, leaving alpha behind.
        for (int x = 0; x < bitmap.width(); ++x)
          std::memcpy(out + 3 * x, straight.data() + 4 * x, 3);
      }
    }
  } catch (const std::bad_alloc&) {
    return fail(ErrorCode::NoMemory, kEncode);
  }

  return writeRows(bitmap.width(), bitmap.height(),
                   grey        ? PNG_COLOR_TYPE_GRAY
                   : dropAlpha ? PNG_COLOR_TYPE_RGB
                               : PNG_COLOR_TYPE_RGB_ALPHA,
                   rows.data(), options);
}

Result<ByteBuffer> encodePNG(const StraightImage& image, const PNGEncodeOptions& options) {
  // Negative sides are passed as 0 instead of wrapping to a huge unsigned value.
  if (auto e = codec::checkSides(std::uint64_t(std::max(image.width, 0)),
                                 std::uint64_t(std::max(image.height, 0)), kEncode))
    return *e;
  const std::size_t pixels = std::size_t(image.width) * std::size_t(image.height);
  if (image.rgba.size() != pixels * 4)
    return fail(ErrorCode::BadLength, kEncode);
  bool opaque = true;
  // The scan stops at the first alpha below 255.
  for (std::size_t i = 3; i < image.rgba.size() && opaque; i += 4)
    opaque = image.rgba[i] == 255;
  const bool dropAlpha = options.dropAlphaWhenOpaque && opaque;
  const std::size_t rowBytes = std::size_t(image.width) * (dropAlpha ? 3 : 4);
  std::vector<unsigned char> rgb;
  std::vector<png_bytep> rows;
  try {
    rows.resize(std::size_t(image.height));
    if (dropAlpha) {
      rgb.resize(pixels * 3);
      for (std::size_t i = 0; i < pixels; ++i)
        std::memcpy(rgb.data() + 3 * i, image.rgba.data() + 4 * i, 3);
    }
  } catch (const std::bad_alloc&) {
    return fail(ErrorCode::NoMemory, kEncode);
  }
  // libpng only reads the rows it is given.
  auto* base = const_cast<unsigned char*>(dropAlpha ? rgb.data() : image.rgba.data());
  // Rows are width x 3 or width x 4 bytes apart, matching the packed buffer chosen above.
  for (int y = 0; y < image.height; ++y)
    rows[std::size_t(y)] = base + rowBytes * std::size_t(y);

  return writeRows(image.width, image.height,
                   dropAlpha ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, rows.data(), options);
}

namespace {

// Big-endian write, the byte order of PNG chunk fields.
void putBE32(png_byte* out, std::uint32_t v) {
  out[0] = png_byte(v >> 24);
  out[1] = png_byte(v >> 16);
  out[2] = png_byte(v >> 8);
  out[3] = png_byte(v);
}

// The checksum of a PNG chunk (ISO 3309 CRC-32 over its type and data).
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  // Lookup table built once on first call, one entry per byte value, by running eight shift steps
  // per byte.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // The register starts at all ones and is inverted at the end, as the chunk checksum requires.
  std::uint32_t c = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i)
    c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

} // namespace

// Rewrites an existing 9-byte pHYs chunk in place before the first IDAT and recomputes its
// checksum, so the buffer's length never changes. With no such chunk, or at a malformed length, it
// returns Unsupported and leaves the bytes as they were.
Result<void> setPNGResolution(ByteBuffer& png, ImageResolution dpi) {
  constexpr const char* kWhere = "setPNGResolution";
  static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                             '\r', '\n', 0x1a, '\n'};
  if (png.size() < 8 || std::memcmp(png.data(), kSignature.data(), 8) != 0)
    return fail(ErrorCode::BadMagic, kWhere);
  std::size_t pos = 8;
  while (png.size() - pos >= 12) {
    const std::uint32_t length = readBE32(png.data() + pos);
    if (length > png.size() - pos - 12)
      break;
    // type points at the 4-byte chunk type; the data follows at type + 4, and the CRC comes right
    // after the data.
    std::uint8_t* type = png.data() + pos + 4;
    if (std::memcmp(type, "IDAT", 4) == 0)
      break;
    if (std::memcmp(type, "pHYs", 4) == 0 && length == 9) {
      putBE32(type + 4, pixelsPerMetre(dpi.x));
      putBE32(type + 8, pixelsPerMetre(dpi.y));
      // pHYs data holds X in bytes 0 to 3, Y in 4 to 7 and the unit in byte 8, which is type[12].
      // The CRC covers type plus data, 13 bytes, and lands at type + 13.
      type[12] = PNG_RESOLUTION_METER;
      putBE32(type + 13, crc32(type, 4 + 9));
      return {};
    }
    pos += std::size_t(length) + 12;
  }
  return fail(ErrorCode::Unsupported, kWhere);
}

// Checks sizes and indices, builds PLTE and tRNS from the palette, passes pHYs and the text as
// early chunks, and picks the smallest bit depth that holds every index.
Result<ByteBuffer> encodeIndexedPNG(const IndexedImage& image, const PNGEncodeOptions& options) {
  constexpr const char* kWhere = "encodeIndexedPNG";
  if (auto e = codec::checkSides(std::uint64_t(std::max(image.width, 0)),
                                 std::uint64_t(std::max(image.height, 0)), kWhere))
    return *e;
  const std::size_t count = image.palette.size();
  if (count == 0 || count > 256 ||
      image.indices.size() != std::size_t(image.width) * std::size_t(image.height))
    return fail(ErrorCode::BadLength, kWhere);
  // An index at or past the palette size points at no colour, so it is refused.
  if (std::any_of(image.indices.begin(), image.indices.end(),
                  [count](std::uint8_t i) { return i >= count; }))
    return fail(ErrorCode::Corrupt, kWhere);

  std::array<png_color, 256> colours{};
  std::array<png_byte, 256> alpha{};
  int transparentCount = 0;
  // transparentCount ends one past the last non-opaque entry. Alphas 255, 0, 255, 128, 255 give 4,
  // and the trailing opaque entry is left out of tRNS.
  for (std::size_t i = 0; i < count; ++i) {
    const Rgba8 c = image.palette[i];
    colours[i] = png_color{c.r, c.g, c.b};
    alpha[i] = c.a;
    if (c.a != 255)
      transparentCount = int(i) + 1;
  }

  // pHYs and the text go ahead of the palette.
  std::array<png_byte, 9> phys{};
  putBE32(phys.data(), pixelsPerMetre(options.dpi.x));
  putBE32(phys.data() + 4, pixelsPerMetre(options.dpi.y));
  phys[8] = PNG_RESOLUTION_METER;
  // tEXt data is the keyword, a zero byte, then the text with no terminator.
  std::vector<png_byte> text;
  if (!options.software.empty()) {
    const std::string_view key = "Software";
    text.assign(key.begin(), key.end());
    text.push_back(0);
    text.insert(text.end(), options.software.begin(), options.software.end());
  }
  std::array<png_unknown_chunk, 2> early{};
  // Five bytes cover the four letters and the terminating zero.
  std::memcpy(early[0].name, "pHYs", 5);
  early[0].data = phys.data();
  early[0].size = phys.size();
  // PNG_HAVE_IHDR places the chunk after IHDR, ahead of PLTE.
  early[0].location = PNG_HAVE_IHDR;
  std::memcpy(early[1].name, "tEXt", 5);
  early[1].data = text.data();
  early[1].size = text.size();
  early[1].location = PNG_HAVE_IHDR;

  // One byte per pixel; writeImage's packing turns these into the chosen bit depth.
  std::vector<png_bytep> rows(std::size_t(image.height));
  for (int y = 0; y < image.height; ++y)
    rows[std::size_t(y)] =
        const_cast<png_bytep>(image.indices.data() + std::size_t(y) * std::size_t(image.width));

  WriteJob job;
  job.width = png_uint_32(image.width);
  job.height = png_uint_32(image.height);
  // 2 colours use 1 bit, 3 or 4 use 2 bits, 5 to 16 use 4 bits and more use 8, so 10 colours give
  // 4 bits.
  job.bitDepth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
  job.colourType = PNG_COLOR_TYPE_PALETTE;
  job.rows = rows.data();
  job.compression = &options.compression;
  job.palette = colours.data();
  job.paletteCount = int(count);
  job.alpha = alpha.data();
  job.transparentCount = transparentCount;
  job.early = early.data();
  // Without text only the pHYs entry is passed, since it comes first in early.
  job.earlyCount = text.empty() ? 1 : 2;
  return writePNG(job, kWhere);
}

} // namespace gfx
