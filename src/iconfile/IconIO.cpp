/*
 * Keeps an icon file's elements and turns each one's stored bytes into a picture. pictureValue
 * tries the representations in a fixed order: cached hostPicture, then pngData, then ICNSRLE, then
 * ICO32BMP. It stores the result back in hostPicture, so later calls return it without decoding
 * again. setPNGData clears that cache and the run-length data, so its PNG is the one decoded next.
 */
#include "iconfile/IconIO.h"

#include "base/diag.h"

IconElementPtr IconIO::elementDataViaIdentifer(std::string_view identifier) const {
  // A linear scan; dark-appearance elements are skipped, so the light element is found even when a
  // dark one with the same identifier comes first.
  for (const IconElementPtr& element : elements)
    if (!element->dark && element->identifierText() == identifier)
      return element;
  return nullptr;
}

void IconIO::setPNGData(std::string_view identifier, Bytes png) {
  IconElementPtr element = elementDataViaIdentifer(identifier);
  if (!element) {
    element = std::make_shared<IconElement>();
    elements.push_back(element);
  }
  element->identifier = Value(identifier);
  element->pngData = std::move(png);
  removeValues(*element, {IconElementKey::hostPicture, IconElementKey::ICNSRLE});
}

void IconIO::removeValues(IconElement& element, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys)
    element.remove(key);
}

IconPicturePtr IconIO::pictureValue(IconElement& element) {
  if (element.hostPicture)
    return element.hostPicture;

  if (element.pngData) {
    if (auto decoded = decodeIconImageData(*element.pngData)) {
      auto picture = std::make_shared<IconPicture>(std::move(*decoded));
      if (element.dpi)
        picture->dpi = {double(*element.dpi), double(*element.dpi)};
      element.hostPicture = picture;
      return picture;
    }
    const std::string name =
        element.identifier.isEmpty() ? std::string("<unknown>") : element.identifierText();
    const std::string size = element.size ? std::to_string(element.size->width) + "x" +
                                                std::to_string(element.size->height)
                                          : std::string("no size");
    diag::log("IconIO.pictureValue invalid data \"" + name + "\" " + size +
              " trying as bitmap data.");
    // Bytes that fail as PNG or JPEG 2000 are moved, without a mask, into ICNSRLE, and the branch
    // below retries them as run-length data; the element keeps this change, so a later call goes
    // straight there.
    element.ICNSRLE = ICNSRLEPair{std::move(*element.pngData), std::nullopt};
    element.pngData.reset();
  }

  if (element.ICNSRLE) {
    std::optional<IconSize> size = element.size;
    if (!size)
      size = imageSizeFromICNSIdentifier(element.identifierText());
    if (!size)
      return nullptr;
    std::optional<std::span<const std::uint8_t>> mask;
    if (element.ICNSRLE->mask)
      mask = std::span<const std::uint8_t>(*element.ICNSRLE->mask);
    element.hostPicture =
        decomposeByteRunData(element.ICNSRLE->colour, mask, size->width, element.identifierText());
    return element.hostPicture;
  }

  if (element.ICO32BMP) {
    element.hostPicture =
        decomposeMSICO(element.icoHeader.value_or(microsoftICODataHeader{}), *element.ICO32BMP);
    return element.hostPicture;
  }

  diag::log("IconIO.pictureValue \"" + element.identifierText() + "\" has no data.");
  return nullptr;
}
