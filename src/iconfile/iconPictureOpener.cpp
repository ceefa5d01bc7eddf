#include "iconfile/iconPictureOpener.h"

#include "base/diag.h"
#include "codec/ImageCodec.h"
#include "iconfile/IconDecodeBudget.h"
#include "iconfile/iconReader.h"
#include "picture/DKPicture.h"

#include <cmath>
#include <mutex>
#include <optional>

namespace {

// What an element's stored data says of its picture before it is decoded: the size (as the
// decoding budget measures it) and the resolution decoding will give. None when only decoding
// tells (data that is not what it claims, an .icns type of no known size).
struct Declared {
  DKPixelSize size;
  gfx::ImageResolution dpi;
};

std::optional<Declared> declaredPicture(const IconElement& element) {
  const auto extent = IconDecodeBudget::declaredExtent(element);
  const auto fits = [](std::uint64_t side) {
    return side >= 1 && side <= std::uint64_t(gfx::Bitmap::kMaxSide);
  };
  if (!extent || !fits(extent->width) || !fits(extent->height))
    return std::nullopt;
  Declared declared{{int(extent->width), int(extent->height)}, {}};
  // PNG data carries its resolution in its header; an .icns element may stamp its own.
  const std::optional<Bytes>& data = element.pngData ? element.pngData : element.ICO32BMP;
  if (data)
    if (const Result<gfx::ImageHeader> header = gfx::readPNGHeader(*data))
      declared.dpi = header->dpi;
  if (element.pngData && element.dpi)
    declared.dpi = {double(*element.dpi), double(*element.dpi)};
  return declared;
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
    // The dark-appearance versions are other pictures of the same sizes, not representations.
    if (element->dark)
      continue;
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
