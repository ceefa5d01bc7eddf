#include "iconfile/iconPictureOpener.h"

#include "base/diag.h"
#include "iconfile/iconReader.h"
#include "picture/DKPicture.h"

#include <cmath>

namespace {

// Every element that decodes becomes a representation, in file order; the point size is the
// first representation's pixel size at its resolution. A file whose elements decode to more
// than its budget gives no picture at all rather than some of its sizes.
DKPicturePtr pictureFromReader(const std::shared_ptr<iconReader>& reader) {
  if (!reader)
    return nullptr;
  auto image = std::make_shared<DKPicture::Image>();
  for (const IconElementPtr& element : reader->elements) {
    const IconPicturePtr picture = reader->decodedPicture(*element);
    if (reader->decodeBudget.exceeded()) {
      diag::log("iconPictureOpener " + iconReader::budgetMessage());
      return nullptr;
    }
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
