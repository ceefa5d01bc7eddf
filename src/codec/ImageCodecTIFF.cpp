// TIFF through libtiff, reading from and writing to memory through client procedures.
// libtiff reports errors by return values (no longjmp); its messages go to a per-handle
// handler that records the last one instead of printing.

#include "codec/ImageCodec.h"
#include "codec/ImageCodecPixels.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace gfx {

namespace {

using codec::fail;

constexpr const char* kDecode = "decodeTIFF";
constexpr const char* kEncode = "encodeTIFF";

// A file with more pages than this is refused rather than decoded page after page.
constexpr int kMaxPages = 1024;
// No single allocation inside libtiff may exceed one full-size RGBA image.
constexpr tmsize_t kMaxSingleAlloc = tmsize_t(Bitmap::kMaxSide) * Bitmap::kMaxSide * 4;

// A seekable byte stream over a read-only span or a growing buffer.
struct MemoryStream {
  const std::uint8_t* readData = nullptr;
  std::size_t readSize = 0;
  ByteBuffer* writeData = nullptr;
  std::uint64_t position = 0;
  bool outOfMemory = false;
  // libtiff skips some unreadable tags with only a warning; any read past the end still
  // means the file was cut short.
  bool readPastEnd = false;

  std::uint64_t size() const { return writeData ? writeData->size() : readSize; }
  const std::uint8_t* data() const { return writeData ? writeData->data() : readData; }
};

tmsize_t streamRead(thandle_t handle, void* out, tmsize_t length) {
  auto* s = static_cast<MemoryStream*>(handle);
  if (length <= 0 || s->position >= s->size())
    return 0;
  const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(length), s->size() - s->position);
  std::memcpy(out, s->data() + s->position, std::size_t(n));
  s->position += n;
  return tmsize_t(n);
}

tmsize_t streamWrite(thandle_t handle, void* in, tmsize_t length) {
  auto* s = static_cast<MemoryStream*>(handle);
  if (!s->writeData || length < 0)
    return -1;
  const std::uint64_t end = s->position + std::uint64_t(length);
  try {
    if (end > s->writeData->size())
      s->writeData->resize(std::size_t(end));
  } catch (const std::bad_alloc&) {
    s->outOfMemory = true;
    return -1;
  }
  std::memcpy(s->writeData->data() + s->position, in, std::size_t(length));
  s->position = end;
  return length;
}

toff_t streamSeek(thandle_t handle, toff_t offset, int whence) {
  auto* s = static_cast<MemoryStream*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR)
    base = s->position;
  else if (whence == SEEK_END)
    base = s->size();
  // libtiff passes negative offsets as wrapped unsigned values.
  const std::uint64_t target = base + std::uint64_t(offset);
  if (target > (std::uint64_t(1) << 40))
    return toff_t(-1);
  s->position = target;
  return target;
}

int streamClose(thandle_t) {
  return 0;
}
toff_t streamSize(thandle_t handle) {
  return static_cast<MemoryStream*>(handle)->size();
}
int streamMap(thandle_t, void**, toff_t*) {
  return 0;
}
void streamUnmap(thandle_t, void*, toff_t) {}

// Prints nothing; notes reads past the end ("IO error during reading of ...").
int quietHandler(TIFF*, void* userData, const char*, const char* format, va_list) {
  if (format && std::string_view(format).starts_with("IO error"))
    static_cast<MemoryStream*>(userData)->readPastEnd = true;
  return 1;
}

struct OptionsDeleter {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
struct TiffDeleter {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffDeleter>;

TiffPtr openStream(MemoryStream* stream, const char* mode) {
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options)
    return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAlloc);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quietHandler, stream);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quietHandler, stream);
  return TiffPtr(TIFFClientOpenExt("memory", mode, stream, streamRead, streamWrite, streamSeek,
                                   streamClose, streamSize, streamMap, streamUnmap, options.get()));
}

double inches(float value, std::uint16_t unit) {
  if (unit == RESUNIT_CENTIMETER)
    return double(value) * 2.54;
  return double(value);
}

Result<DecodedImage> readPage(TIFF* tif) {
  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
    return fail(ErrorCode::Corrupt, kDecode);
  if (auto e = codec::checkSides(width, height, kDecode))
    return *e;
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif, message))
    return fail(ErrorCode::Unsupported, kDecode);

  Result<Bitmap> bitmap = Bitmap::create(int(width), int(height));
  if (!bitmap)
    return bitmap.error();
  std::vector<std::uint32_t> raster;
  try {
    raster.resize(std::size_t(width) * height);
  } catch (const std::bad_alloc&) {
    return fail(ErrorCode::NoMemory, kDecode);
  }
  // Output is associated (premultiplied) alpha, whatever the file stores.
  if (!TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
    return fail(ErrorCode::Corrupt, kDecode);
  // A file declaring associated alpha may still hold colours above their alpha; they are
  // clamped so the bitmap is valid premultiplied data.
  auto out = bitmap->bytes();
  for (std::size_t i = 0; i < raster.size(); ++i) {
    const std::uint32_t p = raster[i];
    const std::uint32_t a = TIFFGetA(p);
    out[4 * i] = static_cast<unsigned char>(std::min(TIFFGetR(p), a));
    out[4 * i + 1] = static_cast<unsigned char>(std::min(TIFFGetG(p), a));
    out[4 * i + 2] = static_cast<unsigned char>(std::min(TIFFGetB(p), a));
    out[4 * i + 3] = static_cast<unsigned char>(a);
  }

  DecodedImage page{std::move(*bitmap), {}};
  float xres = 0, yres = 0;
  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (unit != RESUNIT_NONE && TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) &&
      TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres)) {
    page.dpi.x = codec::sanitiseDPI(codec::snapDPI(inches(xres, unit)));
    page.dpi.y = codec::sanitiseDPI(codec::snapDPI(inches(yres, unit)));
  }
  return page;
}

} // namespace

Result<std::vector<DecodedImage>> decodeTIFF(std::span<const std::uint8_t> bytes) {
  if (sniffImageFormat(bytes) != ImageFormat::tiff)
    return fail(bytes.size() < 4 ? ErrorCode::Truncated : ErrorCode::BadMagic, kDecode);
  MemoryStream stream;
  stream.readData = bytes.data();
  stream.readSize = bytes.size();
  TiffPtr tif = openStream(&stream, "rm");
  if (!tif)
    return fail(bytes.size() < 16 || stream.readPastEnd ? ErrorCode::Truncated : ErrorCode::Corrupt,
                kDecode);

  std::vector<DecodedImage> pages;
  for (;;) {
    if (pages.size() >= std::size_t(kMaxPages))
      return fail(ErrorCode::TooLarge, kDecode);
    Result<DecodedImage> page = readPage(tif.get());
    if (stream.readPastEnd)
      return fail(ErrorCode::Truncated, kDecode);
    if (!page)
      return page.error();
    pages.push_back(std::move(*page));
    if (TIFFLastDirectory(tif.get()))
      break;
    // Another page is announced; failing to read it means the file is damaged or cut short.
    if (TIFFReadDirectory(tif.get()) != 1)
      return fail(stream.readPastEnd ? ErrorCode::Truncated : ErrorCode::Corrupt, kDecode);
  }
  return pages;
}

Result<ByteBuffer> encodeTIFF(std::span<const Bitmap> pages, const TIFFEncodeOptions& options) {
  if (pages.empty())
    return fail(ErrorCode::BadLength, kEncode);
  for (const Bitmap& page : pages)
    if (page.isEmpty())
      return fail(ErrorCode::BadLength, kEncode);

  ByteBuffer data;
  MemoryStream stream;
  stream.writeData = &data;
  TiffPtr tif = openStream(&stream, "w");
  if (!tif)
    return fail(ErrorCode::NoMemory, kEncode);

  const float xres = float(codec::sanitiseDPI(options.dpi.x));
  const float yres = float(codec::sanitiseDPI(options.dpi.y));
  std::vector<unsigned char> row;
  for (std::size_t index = 0; index < pages.size(); ++index) {
    const Bitmap& page = pages[index];
    const bool grey = page.format() == PixelFormat::Grey8;
    TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(page.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(page.height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, grey ? 1 : 4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    if (!grey) {
      // Bitmaps hold premultiplied colour: stored as is, declared as associated alpha.
      const std::uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
      TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_COMPRESSION, options.lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
    if (options.lzw)
      TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, xres);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, yres);
    if (!options.software.empty())
      TIFFSetField(t, TIFFTAG_SOFTWARE, options.software.c_str());
    if (!options.hostComputer.empty())
      TIFFSetField(t, TIFFTAG_HOSTCOMPUTER, options.hostComputer.c_str());
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    if (pages.size() > 1) {
      TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
      TIFFSetField(t, TIFFTAG_PAGENUMBER, std::uint16_t(index), std::uint16_t(pages.size()));
    }
    try {
      row.assign(page.stride(), 0);
    } catch (const std::bad_alloc&) {
      return fail(ErrorCode::NoMemory, kEncode);
    }
    for (int y = 0; y < page.height(); ++y) {
      // libtiff may modify the buffer it is given (predictor, byte order), so pass a copy.
      std::memcpy(row.data(), page.row(y).data(), row.size());
      if (TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0) != 1)
        return fail(stream.outOfMemory ? ErrorCode::NoMemory : ErrorCode::Io, kEncode);
    }
    if (!TIFFWriteDirectory(t))
      return fail(stream.outOfMemory ? ErrorCode::NoMemory : ErrorCode::Io, kEncode);
  }
  if (!TIFFFlush(tif.get()))
    return fail(ErrorCode::Io, kEncode);
  tif.reset();
  if (stream.outOfMemory)
    return fail(ErrorCode::NoMemory, kEncode);
  return data;
}

} // namespace gfx
