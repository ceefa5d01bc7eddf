/*
 * Turns the document's bitmap-export settings into one saved image. The settings are read as
 * numbers, the current target is rendered at that pixel size and resolution, and the result is
 * encoded as PNG or TIFF with metadata from imageProperties and written atomically.
 * exportAsBitmapImage only forwards to renderAndSave, which uses defaultSettings while the
 * document has none. softwareText and hostComputerText supply the metadata texts.
 */
#include "engine/IRBitmapExport.h"

#include "base/atomicWrite.h"
#include "base/diag.h"
#include "engine/IROutputFiles.h"
#include "engine/pngQuantiser.h"
#include "model/IRDocument.h"
#include "picture/DKPicture.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"
#include "storage/applicationIdentity.h"

#include <sys/utsname.h>

namespace {

// The application's localized name and version text, joined by one space; stamped as the Software
// entry of both formats.
std::string softwareText() {
  const applicationIdentity& app = applicationIdentity::current();
  return app.localizedName + " " + app.versionText;
}

// The kernel's system name and release joined by a space, for the TIFF HostComputer entry; empty
// when uname fails, so the entry is then an empty text.
std::string hostComputerText() {
  utsname name{};
  if (uname(&name) != 0)
    return {};
  return std::string(name.sysname) + " " + name.release;
}

// Field texts read as the panel's digit-only fields do: an empty or non-numeric text is 0.
std::int64_t fieldNumber(const DictionaryPtr& settings, std::string_view key) {
  const Value value = settings->value(key);
  // A value already stored as a number is taken as it is; only texts go through the digit scan
  // below.
  if (value.isNumber())
    return value.asInteger();
  const std::string text = value.toString("");
  std::int64_t number = 0;
  // Digits are read from the start and the scan stops at the first non-digit, so "72dpi" gives 72
  // and "" or "x" gives 0. Once the value passes 1,000,000 further digits are dropped: "12345678"
  // stops at 1234567, which keeps the result far from overflow.
  for (const char c : text) {
    if (c < '0' || c > '9' || number > 1'000'000)
      break;
    number = number * 10 + (c - '0');
  }
  return number;
}

} // namespace

const std::vector<std::string>& IRBitmapExport::supportedFormats() {
  static const std::vector<std::string> formats{"public.png", "public.tiff"};
  return formats;
}

DictionaryPtr IRBitmapExport::defaultSettings() {
  return Dictionary::make({{"format", "public.png"},
                           {"width", "1024"},
                           {"height", "1024"},
                           {"dpi", "72"},
                           {"compress", true}});
}

DictionaryPtr IRBitmapExport::imageProperties(const std::string& format, int dpi, bool compress) {
  if (format == "public.png")
    return Dictionary::make({{"{PNG}", Dictionary::make({{"Software", softwareText()}})}});
  if (format == "public.tiff") {
    auto tiff = Dictionary::make({{"XResolution", dpi},
                                  {"YResolution", dpi},
                                  {"Software", softwareText()},
                                  {"HostComputer", hostComputerText()}});
    if (compress)
      tiff->set("Compression", 5);
    return Dictionary::make({{"{TIFF}", tiff}});
  }
  return nullptr;
}

// The localized headline with <name> replaced by the file name, a blank line, then the fixed
// explanation.
std::string IRBitmapExport::unableToSaveMessage(const std::string& fileName) {
  return replaceToken(localized(kUnableToSave), "<name>", fileName) + "\n\n" +
         localized(kUnableToSaveExplanation);
}

namespace {

Result<void> renderAndSave(IRDocument& document, const std::filesystem::path& file,
                           const pngQuantiser& quantiser) {
  constexpr const char* kWhere = "IRBitmapExport.exportAsBitmapImage";
  // The document's own settings win; without them the panel's defaults apply, so such a document
  // exports a compressed PNG of 1024 x 1024 pixels at 72 dpi.
  const DictionaryPtr settings = document.exportBitmapSettings ? document.exportBitmapSettings
                                                               : IRBitmapExport::defaultSettings();
  const std::string format = settings->value("format").toString("");
  const int dpi = int(fieldNumber(settings, "dpi"));
  const double width = double(fieldNumber(settings, "width"));
  const double height = double(fieldNumber(settings, "height"));
  const bool compress = settings->value("compress").toBool(false);

  // A resolution of 0 cannot be stamped into a file; such a picture is not saved.
  if (dpi <= 0)
    return Error{ErrorCode::BadLength, kWhere, "the resolution must be above 0 dpi"};
  // The rendering covers the rectangle from the origin to width by height at the settings' dpi in
  // build mode; a width or height of 0 from an unreadable field is passed on as it is.
  const auto options = IRRenderer::prepareOptions(document, IRKeys::renderingMode::build,
                                                  {0, 0, width, height}, dpi);
  auto rendered = IRRenderer::renderIconToPicture(*options);
  if (!rendered) {
    // Render failures are logged under the method's name and then returned unchanged.
    diag::log(std::string(kWhere) + " " + rendered.error().text());
    return rendered.error();
  }
  const DKPicture& picture = **rendered;
  const DictionaryPtr properties = IRBitmapExport::imageProperties(format, dpi, compress);
  std::optional<Bytes> data;
  if (format == "public.png") {
    // A compressed PNG is quantised before its one encoding; should that fail, it is saved in
    // full colour.
    if (compress)
      if (const auto bitmap = IROutputFiles::largestBitmap(picture)) {
        gfx::PNGEncodeOptions pngOptions;
        pngOptions.dpi = picture.resolution();
        pngOptions.software = IROutputFiles::softwareText(properties);
        if (auto quantised = quantiser.quantisedPNG(*bitmap, pngOptions))
          data = std::move(*quantised);
        else
          diag::log(std::string(kWhere) + " not quantised: " + quantised.error().text());
      }
    // Reached for an uncompressed PNG, a picture without a largest bitmap, or a failed
    // quantisation.
    if (!data)
      data = IROutputFiles::encodePNG(picture, properties);
  } else {
    // TIFF and any other format go to the picture's general encoder with the properties built
    // above.
    data = DKPicture::GetDataWithOptions(picture, format, properties);
  }
  // An encoder that produced no bytes becomes an Unsupported error naming the format; a failed
  // write returns the write's own error instead.
  if (!data)
    return Error{ErrorCode::Unsupported, kWhere, "the picture could not be encoded as " + format};
  if (const auto written = writeFileAtomically(file, *data, AtomicWriteMode::keepExisting);
      !written)
    return written.error();
  return {};
}

} // namespace

// The quantiser is used only for PNGs with "compress" set.
Result<void> IRBitmapExport::exportAsBitmapImage(IRDocument& document,
                                                 const std::filesystem::path& file,
                                                 const pngQuantiser& quantiser) {
  return renderAndSave(document, file, quantiser);
}
