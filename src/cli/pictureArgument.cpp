/*
 * Turns an image named on the command line into a picture, or into an error message about the file
 * for the user. open reads the file with a size cap, rejects empty files, and sniffs the format
 * before handing the bytes to DKPicture. When that yields no valid picture, it names unsupported
 * kinds or decodes the bytes again to learn the decoder's reason. The other functions inspect an
 * opened picture: whether it is blank, how large its bitmaps are compared with the largest built
 * icon, and whether it can serve as the document's shared logo.
 */
#include "cli/pictureArgument.h"

#include "base/readFile.h"
#include "codec/ImageCodec.h"
#include "engine/IRExportOptions.h"
#include "gfx/Bitmap.h"
#include "model/IRDocument.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "picture/DKPicture.h"
#include "picture/DKPictureRep.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

constexpr const char* kWhere = "pictureArgument.open";
constexpr const char* kKinds = "PNG, JPEG, TIFF, SVG, .icns or .ico";

// The decoder's own error for bytes that gave no picture, for the reason shown.
Error decodeError(gfx::ImageFormat format, std::span<const std::uint8_t> bytes) {
  // The bytes are decoded again only to get the decoder's error. A decoder that succeeds, or a
  // format with no case here (icns, ico), ends in a plain Corrupt error.
  switch (format) {
  case gfx::ImageFormat::png:
    if (const auto decoded = gfx::decodePNG(bytes); !decoded)
      return decoded.error();
    break;
  case gfx::ImageFormat::jpeg:
    if (const auto decoded = gfx::decodeJPEG(bytes); !decoded)
      return decoded.error();
    break;
  case gfx::ImageFormat::tiff:
    if (const auto decoded = gfx::decodeTIFF(bytes); !decoded)
      return decoded.error();
    break;
  case gfx::ImageFormat::svg:
    if (const auto decoded = DKPictureRep::svg(bytes); !decoded)
      return decoded.error();
    break;
  default:
    break;
  }
  return Error{ErrorCode::Corrupt, kWhere};
}

// An empty name is only returned for unknown, and open rejects unknown before any name is needed.
std::string kindName(gfx::ImageFormat format) {
  switch (format) {
  case gfx::ImageFormat::png:
    return "PNG";
  case gfx::ImageFormat::jpeg:
    return "JPEG";
  case gfx::ImageFormat::tiff:
    return "TIFF";
  case gfx::ImageFormat::svg:
    return "SVG";
  case gfx::ImageFormat::icns:
    return ".icns";
  case gfx::ImageFormat::ico:
    return ".ico";
  case gfx::ImageFormat::gif:
    return "GIF";
  case gfx::ImageFormat::bmp:
    return "BMP";
  case gfx::ImageFormat::jpeg2000:
    return "JPEG 2000";
  default:
    return "";
  }
}

// The text follows "the image 'FILE' ". For example, a TooLarge error with no message reads "is
// too large: at most N pixels a side are read", with N taken from Bitmap::kMaxSide. Any code other
// than the three listed is reported as damage.
std::string whyNoPicture(const Error& error, gfx::ImageFormat format) {
  const std::string kind = kindName(format);
  switch (error.code) {
  case ErrorCode::TooLarge:
    return "is too large: " +
           (error.message.empty()
                ? "at most " + std::to_string(gfx::Bitmap::kMaxSide) + " pixels a side are read"
                : error.message);
  case ErrorCode::Unsupported:
    return "is a " + kind + " picture of a kind that cannot be read" +
           (error.message.empty() ? "" : " (" + error.message + ")");
  case ErrorCode::NoMemory:
    return "cannot be decoded: out of memory";
  default:
    return "is a damaged " + kind + " picture";
  }
}

} // namespace

namespace pictureArgument {

Result<std::shared_ptr<DKPicture>> open(const fs::path& file) {
  const std::string named = "'" + file.string() + "'";
  const auto bytes = fileRead::readRegularFile(file, DKPicture::kMaxFileBytes);
  if (!bytes) {
    const Error& error = bytes.error();
    // An Io message is cut after its last ": " so that only the system's reason follows the file
    // name given here. Messages for other codes are placed after "is" as they are.
    if (error.code == ErrorCode::Io)
      return Error{ErrorCode::Io, kWhere,
                   "cannot read the image " + named + ": " +
                       error.message.substr(error.message.rfind(": ") + 2)};
    return Error{error.code, kWhere, "the image " + named + " is " + error.message};
  }
  // This check comes before sniffing, so an empty file is not reported as "not a picture".
  if (bytes->empty())
    return Error{ErrorCode::Truncated, kWhere, "the image " + named + " is an empty file"};
  const gfx::ImageFormat format = gfx::sniffImageFormat(*bytes);
  if (format == gfx::ImageFormat::unknown)
    return Error{ErrorCode::BadMagic, kWhere,
                 "the image " + named + " is not a picture (" + kKinds + ")"};
  // DKPicture gets the first try. The format-specific diagnosis below runs only when it gives no
  // valid picture.
  auto picture = DKPicture::openData(*bytes, file.string());
  if (picture && picture->isValid())
    return picture;
  // Sniffing recognises GIF, BMP and JPEG 2000, but they have no decoder here, so they get their
  // own message naming the kinds that can be read.
  if (format == gfx::ImageFormat::gif || format == gfx::ImageFormat::bmp ||
      format == gfx::ImageFormat::jpeg2000)
    return Error{ErrorCode::Unsupported, kWhere,
                 "the image " + named + " is a " + kindName(format) +
                     " picture, which cannot be read (" + kKinds + " can)"};
  const Error error = decodeError(format, *bytes);
  return Error{error.code, kWhere, "the image " + named + " " + whyNoPicture(error, format)};
}

// Any vector representation makes the whole picture count as a drawing. Otherwise the result is
// the largest width or height: representations of 512x256 and 128x128 give 512. No
// representations, or only zero sizes, give nothing.
std::optional<int> largestBitmapSide(const DKPicture& picture) {
  int side = 0;
  for (const DKPictureRep& rep : picture.representations()) {
    if (rep.isVector())
      return std::nullopt;
    side = std::max({side, rep.pixelSize().width, rep.pixelSize().height});
  }
  return side > 0 ? std::optional<int>(side) : std::nullopt;
}

// Scans each export job's "elements" array for width and height, counting a missing or null entry
// as 0. The result is clamped to 0..kMaxSide so it fits an int.
int largestBuiltSide(IRTargetDescription& target) {
  std::int64_t side = 0;
  for (const DictionaryPtr& job : IRExportOptions::exportOptions(target)) {
    const Value elements = job ? job->value("elements") : Value();
    if (!elements.isArray())
      continue;
    for (const DictionaryPtr& element : *elements.asArray())
      if (element)
        side = std::max(
            {side, element->value("width").toInteger(0), element->value("height").toInteger(0)});
  }
  return int(std::clamp<std::int64_t>(side, 0, gfx::Bitmap::kMaxSide));
}

std::optional<std::string> softnessWarning(const DKPicture& picture, int largestSide) {
  const auto side = largestBitmapSide(picture);
  // Warns only when twice the bitmap side is below largestSide. With largestSide 1024, a 511-pixel
  // bitmap warns and suggests at least 512, while a 512-pixel bitmap does not. (largestSide + 1) /
  // 2 rounds up for odd sizes, so 1025 gives 513.
  if (!side || *side * 2 >= largestSide)
    return std::nullopt;
  return "is " + std::to_string(*side) + " pixels; icons up to " + std::to_string(largestSide) +
         " pixels will look soft (at least " + std::to_string((largestSide + 1) / 2) +
         " pixels look sharp)";
}

Result<void> showAsSharedLogo(IRDocument& document, const fs::path& file) {
  const auto logo = open(file);
  if (!logo)
    return logo.error();
  // The container's ID and the store key are both "sharedLogo". Nothing here writes the document
  // to disk.
  auto container =
      std::make_shared<IRImageContainer>(Dictionary::make({{"ID", "sharedLogo"}}), false);
  container->setNSImage(*logo);
  document.imageStore.set("sharedLogo", container);
  return {};
}

bool isBlank(const DKPicture& picture) {
  constexpr int kLargestDrawn = 1024;
  const DKPixelSize size = picture.maximumPixelSize();
  // A side of zero or less falls back to 1024. Larger pictures are scaled down keeping their
  // proportions: 4096x2048 is drawn at 1024x512, and each side stays at least 1.
  int width = size.width > 0 ? size.width : kLargestDrawn;
  int height = size.height > 0 ? size.height : kLargestDrawn;
  if (std::max(width, height) > kLargestDrawn) {
    const double scale = double(kLargestDrawn) / std::max(width, height);
    width = std::max(1, int(width * scale));
    height = std::max(1, int(height * scale));
  }
  const std::optional<gfx::Bitmap> drawn = picture.pictureValue(width, height);
  if (!drawn)
    return false; // not drawable: reported elsewhere, not as blank
  // A Grey8 bitmap has no alpha channel, so it is never counted as fully transparent.
  if (drawn->format() == gfx::PixelFormat::Grey8)
    return false;
  const auto bytes = drawn->bytes();
  // Reads the fourth byte of each 4-byte pixel, its alpha in RGBA, starting at index 3. A bitmap
  // with no bytes counts as blank.
  for (std::size_t i = 3; i < bytes.size(); i += 4)
    if (bytes[i] != 0)
      return false;
  return true;
}

} // namespace pictureArgument
