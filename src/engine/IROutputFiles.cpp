/*
 * Holds the helpers every build output shares: checking names that come from documents, making the
 * folder a set is written into without following links, stamping PNG metadata, and getting or
 * encoding a picture's largest pixels. createMetaData makes the "{PNG}" properties that
 * softwareText reads back, and encodePNG writes that text into the file. largestBitmap reuses a
 * decoded bitmap when one of the right size exists, while encodePNG always draws the picture.
 */
#include "engine/IROutputFiles.h"

#include "codec/ImageCodec.h"
#include "picture/DKPicture.h"
#include "picture/DKPictureRep.h"
#include "storage/applicationIdentity.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace IROutputFiles {

bool isValidOutputName(std::string_view name) {
  // Only ' ' counts as blank, so a name made only of tabs passes this check.
  const auto first = name.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return false;
  // A string_view can hold an embedded NUL, so it is searched for explicitly.
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return false;
  return name != "." && name != "..";
}

std::optional<std::string> makeSetFolder(const std::filesystem::path& folder) {
  // The 0777 mode is reduced by the process umask; success gives no message.
  if (::mkdir(folder.c_str(), 0777) == 0)
    return std::nullopt;
  // errno is saved before lstat can overwrite it.
  const int made = errno;
  struct stat st {};
  // lstat does not follow links, so a link to a directory is seen as a link and refused below.
  if (made != EEXIST || ::lstat(folder.c_str(), &st) != 0)
    return std::string(std::strerror(made));
  if (S_ISLNK(st.st_mode))
    return std::string("it is a symbolic link, which a build does not write through");
  // An existing non-directory, such as a regular file, is reported with the EEXIST text.
  if (!S_ISDIR(st.st_mode))
    return std::string(std::strerror(made));
  return std::nullopt;
}

DictionaryPtr createMetaData(std::string_view typeIdentifier) {
  // Only PNG gets properties; every other type gets null.
  if (typeIdentifier != "public.png")
    return nullptr;
  const applicationIdentity& app = applicationIdentity::current();
  return Dictionary::make(
      {{"{PNG}", Dictionary::make({{"Software", app.localizedName + " " + app.versionText}})}});
}

std::string softwareText(const DictionaryPtr& properties) {
  if (properties)
    if (const Value png = properties->value("{PNG}"); png.isDictionary())
      return png.asDictionary()->value("Software").toString("");
  return {};
}

std::shared_ptr<const gfx::Bitmap> largestBitmap(const DKPicture& picture) {
  const DKPixelSize size = picture.maximumPixelSize();
  // A picture without pixels gives null before any representation is looked at.
  if (size.width <= 0 || size.height <= 0)
    return nullptr;
  for (const DKPictureRep& rep : picture.representations()) {
    if (rep.isVector() || rep.pixelSize() != size)
      continue; // not decoded: an icon file's elements decode when asked for
    if (const gfx::Bitmap* pixels = rep.pixels();
        pixels && pixels->width() == size.width && pixels->height() == size.height &&
        pixels->format() == gfx::PixelFormat::Rgba8Premultiplied)
      return std::make_shared<const gfx::Bitmap>(*pixels);
  }
  // With no decoded representation of exactly the largest size and premultiplied RGBA format, the
  // picture is drawn at that size; a failed draw gives null.
  std::optional<gfx::Bitmap> drawn = picture.pictureValue(size.width, size.height);
  if (!drawn)
    return nullptr;
  return std::make_shared<const gfx::Bitmap>(std::move(*drawn));
}

gfx::PNGCompression fullColourCompression() {
  gfx::PNGCompression compression;
  compression.filter = gfx::PNGCompression::Filter::adaptive;
  compression.level = 6;
  return compression;
}

std::optional<Bytes> encodePNG(const DKPicture& picture, const DictionaryPtr& properties) {
  const DKPixelSize size = picture.maximumPixelSize();
  if (size.width <= 0 || size.height <= 0)
    return std::nullopt;
  // Always draws at the largest size rather than reusing largestBitmap.
  const std::optional<gfx::Bitmap> bitmap = picture.pictureValue(size.width, size.height);
  if (!bitmap)
    return std::nullopt;
  gfx::PNGEncodeOptions options;
  options.dpi = picture.resolution();
  options.software = softwareText(properties);
  options.dropAlphaWhenOpaque = true;
  auto encoded = gfx::encodePNG(*bitmap, options);
  if (!encoded)
    return std::nullopt;
  // Copies the encoder's output into the returned Bytes.
  return Bytes(encoded.value().begin(), encoded.value().end());
}

} // namespace IROutputFiles
