// JPEG through libjpeg-turbo. Its error exit is replaced by a longjmp back into small stage
// functions whose frames hold only trivially destructible locals; buffers and results live in
// the callers' frames.

#include "codec/ImageCodec.h"
#include "codec/ImageCodecPixels.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

namespace gfx {

namespace {

using codec::fail;

// Passed to fail as the place each decoding or encoding error is reported from.
constexpr const char* kDecode = "decodeJPEG";
constexpr const char* kEncode = "encodeJPEG";

// Progressive files can hold any number of scans, each one a pass over the whole image; far
// more than any encoder writes is refused so hostile files cannot spin for minutes.
constexpr int kMaxScans = 1000;

// libjpeg only knows base, and each callback gets jump and truncated back by casting cinfo->err,
// which works because base sits at offset zero. jump is re-armed by the setjmp at the start of
// each stage function, so it always points into the stage that is running.
struct ErrorManager {
  jpeg_error_mgr base; // first, so the library's pointer converts back
  std::jmp_buf jump;
  // Set only by onMessage, so callers can tell a cut-short stream (Truncated) from every other
  // failure (Corrupt).
  bool truncated = false;
};

// Replaces libjpeg's default error exit, which ends the process, with a jump back to the running
// stage's setjmp; that stage then returns false.
[[noreturn]] void onErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings arrive with a negative level and trace messages with zero or more; every message other
// than premature end of data is dropped.
void onMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  // Premature end of data is only a warning to the library; for us it is a truncated file.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    err->truncated = true;
    std::longjmp(err->jump, 1);
  }
}

// Silences the library's printing of messages to stderr.
void onOutput(j_common_ptr) {}

// Called by libjpeg as decompression advances. A scan count past kMaxScans jumps out with
// truncated still false, so the caller reports Corrupt.
void onProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans)
      std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
  }
}

// jpeg_std_error fills in every default first, and then the three hooks are replaced. This must
// run before jpeg_create_*, since creation can already raise errors through cinfo->err.
void installErrors(ErrorManager* err) {
  jpeg_std_error(&err->base);
  err->base.error_exit = onErrorExit;
  err->base.emit_message = onMessage;
  err->base.output_message = onOutput;
}

// Header facts that readHeader copies out of cinfo. Density stays zero unless a JFIF marker was
// seen, and densityToDPI turns zero into 72.
struct DecodeHeader {
  JDIMENSION width = 0, height = 0;
  bool cmyk = false;
  bool adobeInverted = false;
  std::uint8_t densityUnit = 0;
  std::uint16_t densityX = 0, densityY = 0;
};

// Stage one creates the decompressor over the bytes and reads up to the first scan. Any library
// error longjmps to the setjmp here and returns false, and this frame holds nothing that needs
// destroying, so skipping its unwinding loses nothing. Creation sits inside the setjmp so its
// errors are caught too.
bool readHeader(jpeg_decompress_struct* cinfo, ErrorManager* err,
                std::span<const std::uint8_t> bytes, DecodeHeader* out) {
  if (setjmp(err->jump))
    return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
    return false;
  out->width = cinfo->image_width;
  out->height = cinfo->image_height;
  // YCCK is also treated as CMYK here, because libjpeg converts YCCK to CMYK when out_color_space
  // is JCS_CMYK.
  out->cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  // An Adobe marker is taken to mean the CMYK values are stored inverted; decodeJPEG then skips
  // its own inversion.
  out->adobeInverted = cinfo->saw_Adobe_marker;
  if (cinfo->saw_JFIF_marker) {
    out->densityUnit = cinfo->density_unit;
    out->densityX = cinfo->X_density;
    out->densityY = cinfo->Y_density;
  }
  return true;
}

// Stage two decodes row by row straight into the caller's buffer, with row y starting at pixels +
// stride * y. Both JCS_EXT_RGBA (alpha 255) and JCS_CMYK write four bytes per pixel, so either
// fits a four-byte-per-pixel bitmap.
bool readImage(jpeg_decompress_struct* cinfo, ErrorManager* err, bool cmyk, unsigned char* pixels,
               std::size_t stride) {
  if (setjmp(err->jump))
    return false;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(cinfo);
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = pixels + stride * cinfo->output_scanline;
    // Each call reads one row and advances output_scanline, which ends the loop at output_height.
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

// Destroys the decompressor on every return from decodeJPEG, including after a longjmp has left it
// half-used.
struct DecompressGuard {
  jpeg_decompress_struct* cinfo;
  ~DecompressGuard() { jpeg_destroy_decompress(cinfo); }
};

// Unit 1 is already per inch. Unit 2 is per centimetre and is scaled by 2.54, so 118 becomes
// 299.72 before snapDPI. Unit 0 and a zero value fall back to 72.
double densityToDPI(std::uint8_t unit, std::uint16_t value) {
  if (value == 0)
    return 72;
  if (unit == 1)
    return value;
  if (unit == 2)
    return codec::snapDPI(value * 2.54);
  return 72; // aspect ratio only
}

} // namespace

Result<DecodedImage> decodeJPEG(std::span<const std::uint8_t> bytes) {
  // Fewer than three bytes are rejected as Truncated before the format is sniffed.
  if (bytes.size() < 3)
    return fail(ErrorCode::Truncated, kDecode);
  if (sniffImageFormat(bytes) != ImageFormat::jpeg)
    return fail(ErrorCode::BadMagic, kDecode);

  // cinfo, err and progress live in this frame, outside any setjmp stage, so the stages can jump
  // back without destroying them. guard is declared after cinfo and is therefore destroyed first.
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = &err.base;
  installErrors(&err);
  jpeg_progress_mgr progress{};
  progress.progress_monitor = onProgress;
  DecompressGuard guard{&cinfo};

  DecodeHeader header;
  if (!readHeader(&cinfo, &err, bytes, &header))
    return fail(err.truncated ? ErrorCode::Truncated : ErrorCode::Corrupt, kDecode);
  if (auto e = codec::checkSides(header.width, header.height, kDecode))
    return *e;
  // The scan limit is installed only after the header is read and the sides are checked, so it
  // applies to the pixel decoding in readImage.
  cinfo.progress = &progress;

  Result<Bitmap> bitmap = Bitmap::create(int(header.width), int(header.height));
  if (!bitmap)
    return bitmap.error();
  // CMYK is decoded into the bitmap's 4-byte pixels and converted in place below.
  if (!readImage(&cinfo, &err, header.cmyk, bitmap->bytes().data(), bitmap->stride()))
    return fail(err.truncated ? ErrorCode::Truncated : ErrorCode::Corrupt, kDecode);

  // Plain CMYK is inverted first, so both kinds reach the multiply as amounts of light. For
  // Adobe-inverted c = 200, k = 128, red is (25600 + 127) / 255 = 100. Alpha is set to 255 because
  // CMYK carries none.
  if (header.cmyk) {
    auto px = bitmap->bytes();
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
      unsigned c = px[i], m = px[i + 1], y = px[i + 2], k = px[i + 3];
      if (!header.adobeInverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
      }
      // Inverted CMYK: each value is already "amount of light", so RGB = value x black.
      px[i] = static_cast<unsigned char>((c * k + 127) / 255);
      px[i + 1] = static_cast<unsigned char>((m * k + 127) / 255);
      px[i + 2] = static_cast<unsigned char>((y * k + 127) / 255);
      px[i + 3] = 255;
    }
  }

  DecodedImage out{std::move(*bitmap), {}};
  out.dpi.x = densityToDPI(header.densityUnit, header.densityX);
  out.dpi.y = densityToDPI(header.densityUnit, header.densityY);
  return out;
}

namespace {

// Everything compress reads, gathered in the caller's frame so the setjmp stage holds only
// pointers and integers.
struct CompressJob {
  JDIMENSION width = 0, height = 0;
  bool grey = false;
  int quality = 90;
  std::uint16_t densityX = 72, densityY = 72;
  const unsigned char* pixels = nullptr; // 3 bytes (or 1 for grey) per pixel
  // jpeg_mem_dest fills these with a malloc'd buffer and its size; CompressGuard frees the buffer.
  unsigned char** outBuffer = nullptr;
  unsigned long* outSize = nullptr;
};

// Creates the compressor, writes a JFIF header with the density in dots per inch and feeds the
// rows top to bottom. Any library error jumps back to the setjmp and returns false, and
// CompressGuard does the cleanup.
bool compress(jpeg_compress_struct* cinfo, ErrorManager* err, const CompressJob* job) {
  if (setjmp(err->jump))
    return false;
  jpeg_create_compress(cinfo);
  jpeg_mem_dest(cinfo, job->outBuffer, job->outSize);
  cinfo->image_width = job->width;
  cinfo->image_height = job->height;
  cinfo->input_components = job->grey ? 1 : 3;
  cinfo->in_color_space = job->grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(cinfo);
  // TRUE forces baseline-compatible quantisation tables, capping each entry at 255.
  jpeg_set_quality(cinfo, job->quality, TRUE);
  cinfo->write_JFIF_header = TRUE;
  cinfo->density_unit = 1; // dots per inch
  cinfo->X_density = job->densityX;
  cinfo->Y_density = job->densityY;
  jpeg_start_compress(cinfo, TRUE);
  // Rows are packed without padding, so a 100-pixel RGB row is 300 bytes.
  const std::size_t stride = std::size_t(job->width) * (job->grey ? 1 : 3);
  while (cinfo->next_scanline < cinfo->image_height) {
    // The const_cast only satisfies JSAMPROW's type; jpeg_write_scanlines reads from the row.
    JSAMPROW row = const_cast<unsigned char*>(job->pixels) + stride * cinfo->next_scanline;
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

// Runs on every return from encodeJPEG, after the result has already been copied out of buffer.
struct CompressGuard {
  jpeg_compress_struct* cinfo;
  unsigned char** buffer;
  ~CompressGuard() {
    jpeg_destroy_compress(cinfo);
    std::free(*buffer); // jpeg_mem_dest allocates with malloc
  }
};

// The rounded result of sanitiseDPI, clamped into the JFIF field's 16-bit range, with zero raised
// to 1.
std::uint16_t densityValue(double dpi) {
  return static_cast<std::uint16_t>(std::clamp(std::lround(codec::sanitiseDPI(dpi)), 1L, 65535L));
}

} // namespace

Result<ByteBuffer> encodeJPEG(const Bitmap& bitmap, const JPEGEncodeOptions& options) {
  if (bitmap.isEmpty())
    return fail(ErrorCode::BadLength, kEncode);
  const bool grey = bitmap.format() == PixelFormat::Grey8;
  std::vector<unsigned char> pixels;
  try {
    if (grey) {
      pixels.assign(bitmap.bytes().begin(), bitmap.bytes().end());
    } else {
      pixels.resize(std::size_t(bitmap.width()) * std::size_t(bitmap.height()) * 3);
      const auto in = bitmap.bytes();
      // Premultiplied colour over white: colour + (1 - alpha) x white.
      for (std::size_t i = 0, o = 0; i + 3 < in.size(); i += 4, o += 3) {
        // For premultiplied (100, 0, 0, 128), rest is 127, which gives (227, 127, 127); min caps
        // any channel that would pass 255.
        const unsigned rest = 255u - in[i + 3];
        pixels[o] = static_cast<unsigned char>(std::min(255u, in[i] + rest));
        pixels[o + 1] = static_cast<unsigned char>(std::min(255u, in[i + 1] + rest));
        pixels[o + 2] = static_cast<unsigned char>(std::min(255u, in[i + 2] + rest));
      }
    }
  } catch (const std::bad_alloc&) {
    return fail(ErrorCode::NoMemory, kEncode);
  }

  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = &err.base;
  installErrors(&err);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  CompressGuard guard{&cinfo, &buffer};

  CompressJob job;
  job.width = JDIMENSION(bitmap.width());
  job.height = JDIMENSION(bitmap.height());
  job.grey = grey;
  // NaN or infinite quality falls back to 0.9. Otherwise 0 to 1 maps onto libjpeg's 1 to 100, so
  // 0.9 gives 90 and 0 is raised to 1.
  const double q = std::isfinite(options.quality) ? std::clamp(options.quality, 0.0, 1.0) : 0.9;
  job.quality = std::max(1, int(std::lround(q * 100)));
  job.densityX = densityValue(options.dpi.x);
  job.densityY = densityValue(options.dpi.y);
  job.pixels = pixels.data();
  job.outBuffer = &buffer;
  job.outSize = &size;
  // A missing buffer after a run that reported success is also treated as a failure.
  if (!compress(&cinfo, &err, &job) || !buffer)
    return fail(ErrorCode::Corrupt, kEncode);
  try {
    // Copied out before CompressGuard frees the malloc'd buffer.
    return ByteBuffer(buffer, buffer + size);
  } catch (const std::bad_alloc&) {
    return fail(ErrorCode::NoMemory, kEncode);
  }
}

} // namespace gfx
