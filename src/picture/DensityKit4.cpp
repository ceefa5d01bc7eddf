/*
 * Encodes a bitmap or picture as PNG, TIFF or JPEG bytes chosen by type identifier, reading
 * per-format settings from an options dictionary, and saves the result to a file. A picture is
 * rendered at its largest representation's pixel size and encoded with the picture's resolution.
 * Failures are logged, and an unknown type also sends a message through a user handler kept in a
 * function-local static guarded by a mutex. pointWidth and pointHeight turn that largest pixel
 * size into points for a base resolution.
 */
#include "picture/DensityKit4.h"

#include "base/atomicWrite.h"
#include "base/diag.h"

#include <cmath>
#include <filesystem>
#include <mutex>

namespace DensityKit4 {

namespace {

namespace fs = std::filesystem;

std::mutex& handlerMutex() {
  static std::mutex m;
  return m;
}
UserMessageHandler& handler() {
  static UserMessageHandler h;
  return h;
}

// The handler is copied under the lock and called after release, so a handler may itself call
// setUserMessageHandler without deadlocking.
void tellUser(const std::string& text) {
  UserMessageHandler h;
  {
    std::lock_guard lock(handlerMutex());
    h = handler();
  }
  if (h)
    h(text);
}

// Null when there are no options or the key holds something other than a dictionary; lookup then
// treats it as empty.
DictionaryPtr subDictionary(const DictionaryPtr& options, std::string_view key) {
  if (!options)
    return nullptr;
  const Value v = options->value(key);
  return v.isDictionary() ? v.asDictionary() : nullptr;
}

Value lookup(const DictionaryPtr& dict, std::string_view key) {
  return dict ? dict->value(key) : Value();
}

// The software text of a format dictionary; empty writes none.
std::string softwareOf(const DictionaryPtr& format) {
  return lookup(format, "Software").toString("");
}

// Each axis falls back on its own, so a dictionary giving only XResolution keeps the fallback's y.
gfx::ImageResolution resolutionOf(const DictionaryPtr& format, gfx::ImageResolution fallback) {
  return {lookup(format, "XResolution").toDouble(fallback.x),
          lookup(format, "YResolution").toDouble(fallback.y)};
}

} // namespace

std::string exporterFailureMessage(std::string_view typeIdentifier) {
  return std::string("Image Exporter failed to initalize") + "\n\n" +
         "The reason was logged to the " + "system log, which can be read with \"Console\"" +
         ". format:\"" + std::string(typeIdentifier) + "\".";
}

// Returns the handler it replaces; an empty handler silences user messages.
UserMessageHandler setUserMessageHandler(UserMessageHandler h) {
  std::lock_guard lock(handlerMutex());
  return std::exchange(handler(), std::move(h));
}

std::optional<gfx::ByteBuffer> GetDataWithOptions(const gfx::Bitmap& bitmap,
                                                  gfx::ImageResolution dpi,
                                                  std::string_view typeIdentifier,
                                                  const DictionaryPtr& options) {
  // nullopt means the type has no encoder here, distinct from an encoder failure carried inside
  // the Result.
  const auto encoded = [&]() -> std::optional<Result<gfx::ByteBuffer>> {
    if (typeIdentifier == "public.png") {
      const DictionaryPtr png = subDictionary(options, "{PNG}");
      gfx::PNGEncodeOptions o;
      o.dpi = resolutionOf(png, dpi);
      o.software = softwareOf(png);
      return gfx::encodePNG(bitmap, o);
    }
    if (typeIdentifier == "public.tiff") {
      const DictionaryPtr tiff = subDictionary(options, "{TIFF}");
      gfx::TIFFEncodeOptions o;
      o.dpi = resolutionOf(tiff, dpi);
      o.software = softwareOf(tiff);
      o.hostComputer = lookup(tiff, "HostComputer").toString("");
      // A Compression inside {TIFF} wins over a top-level one; with neither, 1 (no compression) is
      // assumed, and only 5 selects LZW.
      const Value compression = tiff && tiff->find("Compression") ? tiff->value("Compression")
                                                                  : lookup(options, "Compression");
      o.lzw = compression.toInteger(1) == 5;
      return gfx::encodeTIFF(std::span(&bitmap, 1), o);
    }
    if (typeIdentifier == "public.jpeg") {
      gfx::JPEGEncodeOptions o;
      o.dpi = dpi;
      // JPEG reads no format sub-dictionary: its resolution is always the given dpi and its
      // quality defaults to 0.9.
      o.quality = lookup(options, "kCGImageDestinationLossyCompressionQuality").toDouble(0.9);
      return gfx::encodeJPEG(bitmap, o);
    }
    return std::nullopt;
  }();
  if (!encoded) {
    diag::log("DensityKit4.GetDataWithOptions no encoder for the type \"" +
              std::string(typeIdentifier) + "\"");
    tellUser(exporterFailureMessage(typeIdentifier));
    return std::nullopt;
  }
  if (!encoded->ok()) {
    diag::log("DensityKit4.GetDataWithOptions " + std::string(typeIdentifier) + " " +
              errorCodeName(encoded->error().code) + " in " + encoded->error().where);
    return std::nullopt;
  }
  return std::move(encoded->value());
}

std::optional<gfx::ByteBuffer> GetDataWithOptions(const DKPicture& picture,
                                                  std::string_view typeIdentifier,
                                                  const DictionaryPtr& options) {
  // Encodes at the largest representation's pixel size so no detail is lost to downscaling.
  const DKPixelSize size = picture.maximumPixelSize();
  std::optional<gfx::Bitmap> pixels;
  // An invalid or zero-size picture, or a failed rendering, leaves pixels empty.
  if (picture.isValid() && size.width > 0 && size.height > 0)
    pixels = picture.pictureValue(size.width, size.height);
  if (!pixels) {
    // Checked first so that an unknown type is still reported for an empty picture.
    if (typeIdentifier != "public.png" && typeIdentifier != "public.tiff" &&
        typeIdentifier != "public.jpeg")
      return GetDataWithOptions(gfx::Bitmap(), {}, typeIdentifier, options);
    // For the three known types an empty picture fails quietly, with no log and no user message.
    return std::nullopt;
  }
  return GetDataWithOptions(*pixels, picture.resolution(), typeIdentifier, options);
}

bool saveWithOptions(const DKPicture& picture, const std::string& path,
                     std::string_view typeIdentifier, const DictionaryPtr& options) {
  const std::optional<gfx::ByteBuffer> data = GetDataWithOptions(picture, typeIdentifier, options);
  if (!data)
    return false;
  // The encoded bytes are written atomically; a write failure is only logged.
  if (const auto written = writeFileAtomically(path, *data, AtomicWriteMode::keepExisting);
      !written) {
    diag::log("DensityKit4.saveWithOptions " + written.error().message);
    return false;
  }
  return true;
}

int pointWidth(const DKPicture& picture, double baseResolution) {
  const double dpi = picture.resolution().x;
  // A 256-pixel-wide picture at 144 dpi with base 72 gives 256 / 2 = 128 points; fractions are
  // truncated toward zero, and a non-positive resolution gives 0.
  return dpi > 0 ? int(picture.maximumPixelSize().width / (dpi / baseResolution)) : 0;
}

int pointHeight(const DKPicture& picture, double baseResolution) {
  const double dpi = picture.resolution().y;
  return dpi > 0 ? int(picture.maximumPixelSize().height / (dpi / baseResolution)) : 0;
}

} // namespace DensityKit4
