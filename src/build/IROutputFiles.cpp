/*
 * Checks names taken from documents before they become file or folder names, builds the PNG
 * "Software" property from the running application's identity, and turns a picture's largest
 * bitmap into PNG bytes. encodePNG reads back the "{PNG}" and "Software" keys that createMetaData
 * writes, so the two must keep the same keys.
 */
#include "build/IROutputFiles.h"

#include "codec/ImageCodec.h"
#include "picture/DKPicture.h"
#include "storage/applicationIdentity.h"

namespace IROutputFiles {

bool isValidOutputName(std::string_view name) {
  // An empty name or one made only of spaces is refused; a name with leading spaces is kept as it
  // is, untrimmed.
  const auto first = name.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return false;
  // A "/" would let the name reach into another folder, and a NUL would end the path early at the
  // system level.
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return false;
  return name != "." && name != "..";
}

DictionaryPtr createMetaData(std::string_view typeIdentifier) {
  // Other types get nullptr, which encodePNG reads as "no Software text".
  if (typeIdentifier != "public.png")
    return nullptr;
  const applicationIdentity& app = applicationIdentity::current();
  return Dictionary::make(
      {{"{PNG}", Dictionary::make({{"Software", app.localizedName + " " + app.versionText}})}});
}

std::optional<Bytes> encodePNG(const DKPicture& picture, const DictionaryPtr& properties) {
  const DKPixelSize size = picture.maximumPixelSize();
  if (size.width <= 0 || size.height <= 0)
    return std::nullopt;
  const std::optional<gfx::Bitmap> bitmap = picture.pictureValue(size.width, size.height);
  if (!bitmap)
    return std::nullopt;
  gfx::PNGEncodeOptions options;
  options.dpi = picture.resolution();
  // Cleared first, so the only Software text written is the one from `properties`, if there is
  // one.
  options.software.clear();
  if (properties)
    if (const Value png = properties->value("{PNG}"); png.isDictionary())
      options.software = png.asDictionary()->value("Software").toString("");
  options.dropAlphaWhenOpaque = true;
  auto encoded = gfx::encodePNG(*bitmap, options);
  if (!encoded)
    return std::nullopt;
  return Bytes(encoded.value().begin(), encoded.value().end());
}

} // namespace IROutputFiles
