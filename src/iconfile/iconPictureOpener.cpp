#include "iconfile/iconPictureOpener.h"

#include "base/diag.h"
#include "codec/ImageCodec.h"
#include "iconfile/ByteReader.h"
#include "iconfile/IconIO.h"
#include "iconfile/JPEG2000Decoder.h"
#include "iconfile/iconReader.h"
#include "picture/DKPicture.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace {

// What an element's stored data says of its picture before it is decoded: the size and the
// resolution decoding will give. None when only decoding tells (data that is not what it
// claims, an .icns type of no known size).
struct Declared {
  DKPixelSize size;
  gfx::ImageResolution dpi;
};

std::optional<Declared> declaredPNG(std::span<const std::uint8_t> data) {
  const Result<gfx::ImageHeader> header = gfx::readPNGHeader(data);
  if (!header)
    return std::nullopt;
  return Declared{{header->width, header->height}, header->dpi};
}

std::optional<Declared> declaredPicture(const IconElement& element) {
  if (element.pngData) {
    std::optional<Declared> declared = declaredPNG(*element.pngData);
    if (!declared)
      if (const std::optional<IconSize> size = jpeg2000Size(*element.pngData))
        declared = Declared{{size->width, size->height}, {}}; // decoded at 72 dpi
    if (declared && element.dpi)
      declared->dpi = {double(*element.dpi), double(*element.dpi)};
    return declared;
  }
  if (element.ICNSRLE) {
    std::optional<IconSize> size = element.size;
    if (!size)
      size = IconIO::knownICNSTypeSize(element.identifierText());
    if (!size || size->width < 1)
      return std::nullopt;
    return Declared{{size->width, size->width}, {}};
  }
  if (element.ICO32BMP) {
    if (std::optional<Declared> png = declaredPNG(*element.ICO32BMP))
      return png;
    const std::uint64_t pixels = IconDecodeBudget::declaredPixels(element);
    ByteReader in(*element.ICO32BMP);
    in.skip(4);
    const auto width = in.readI32LE();
    if (!pixels || !width)
      return std::nullopt;
    const int side = int(std::min<std::int64_t>(std::abs(std::int64_t(*width)), INT_MAX));
    return Declared{{side, int(pixels / std::uint64_t(side))}, {}};
  }
  return std::nullopt;
}

// The reader shared by the representations of one picture, which decode its elements on
// first use from whichever thread draws.
struct SharedReader {
  std::mutex mutex;
  std::shared_ptr<iconReader> reader;
};

// Every element becomes a representation, in file order; the point size is the first
// representation's pixel size at its resolution. Elements whose data declares its size and
// resolution are decoded only when a drawing chooses them; the others are decoded now and
// left out when they fail. A file whose elements declare or decode to more than its budget
// gives no picture at all rather than some of its sizes.
DKPicturePtr pictureFromReader(const std::shared_ptr<iconReader>& reader) {
  if (!reader)
    return nullptr;
  auto shared = std::make_shared<SharedReader>();
  shared->reader = reader;
  const auto overBudget = [] {
    diag::log("iconPictureOpener " + iconReader::budgetMessage());
    return nullptr;
  };
  auto image = std::make_shared<DKPicture::Image>();
  std::uint64_t declaredPixels = 0;
  for (const IconElementPtr& element : reader->elements) {
    if (const std::optional<Declared> declared = declaredPicture(*element)) {
      declaredPixels += std::uint64_t(declared->size.width) * std::uint64_t(declared->size.height);
      if (declaredPixels > IconDecodeBudget::kMaxPixels)
        return overBudget();
      image->reps.push_back(DKPictureRep::deferred(
          declared->size, declared->dpi, [shared, element]() -> Result<gfx::Bitmap> {
            std::lock_guard lock(shared->mutex);
            iconReader& r = *shared->reader;
            IconPicturePtr picture = r.decodedPicture(*element);
            element->hostPicture.reset(); // the representation keeps the pixels
            if (!picture || picture->bitmap.isEmpty())
              return Error{ErrorCode::Corrupt, "iconPictureOpener.decode",
                           r.decodeBudget.exceeded() ? iconReader::budgetMessage()
                                                     : "The image data cannot be decoded.",
                           element->identifierText()};
            return std::move(picture->bitmap);
          }));
      continue;
    }
    const IconPicturePtr picture = reader->decodedPicture(*element);
    if (reader->decodeBudget.exceeded())
      return overBudget();
    if (!picture || picture->bitmap.isEmpty())
      continue;
    image->reps.push_back(DKPictureRep::bitmap(picture->bitmap, picture->dpi));
  }
  if (image->reps.empty())
    return nullptr;
  const DKPictureRep& first = image->reps.front();
  const double scale = first.resolution().x > 0 ? 72.0 / first.resolution().x : 1.0;
  image->pointSize = {int(std::lround(first.pixelSize().width * scale)),
                      int(std::lround(first.pixelSize().height * scale))};
  auto result = std::make_shared<DKPicture>();
  result->Constructor(image);
  return result;
}

} // namespace

void registerIconFileOpeners() {
  DKPicture::registerOpener(gfx::ImageFormat::icns,
                            [](std::span<const std::uint8_t> bytes, const std::string&) {
                              std::vector<std::string> errors;
                              return pictureFromReader(iconReader::readICNSData(bytes, errors));
                            });
  DKPicture::registerOpener(gfx::ImageFormat::ico,
                            [](std::span<const std::uint8_t> bytes, const std::string&) {
                              std::vector<std::string> errors;
                              return pictureFromReader(iconReader::readICOData(bytes, errors));
                            });
}
