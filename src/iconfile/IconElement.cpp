/*
 * Maps the string keys of IconElementKey onto the record's typed fields, so callers can test and
 * clear keys by name; an empty Value or optional, or a null picture, counts as absent.
 */
#include "iconfile/IconElement.h"

std::string IconElement::identifierText() const {
  if (identifier.isString())
    return identifier.asString();
  // An empty identifier gives an empty text rather than a description, so it matches only an empty
  // query.
  if (identifier.isEmpty())
    return std::string();
  return identifier.describe();
}

bool IconElement::has(std::string_view key) const {
  namespace K = IconElementKey;
  if (key == K::identifier)
    return !identifier.isEmpty();
  if (key == K::size)
    return size.has_value();
  if (key == K::dpi)
    return dpi.has_value();
  if (key == K::pngData)
    return pngData.has_value();
  if (key == K::hostPicture)
    return hostPicture != nullptr;
  if (key == K::ICNSRLE)
    return ICNSRLE.has_value();
  if (key == K::ICO32BMP)
    return ICO32BMP.has_value();
  if (key == K::icoHeader)
    return icoHeader.has_value();
  if (key == K::dataImageOnly)
    return dataImageOnly.has_value();
  if (key == K::dataMaskOnly)
    return dataMaskOnly.has_value();
  return false;
}

void IconElement::remove(std::string_view key) {
  namespace K = IconElementKey;
  // Each known key is reset to its empty state, which has then reports as absent; a key matching
  // none of the branches leaves the element unchanged.
  if (key == K::identifier)
    identifier = Value();
  else if (key == K::size)
    size.reset();
  else if (key == K::dpi)
    dpi.reset();
  else if (key == K::pngData)
    pngData.reset();
  else if (key == K::hostPicture)
    hostPicture.reset();
  else if (key == K::ICNSRLE)
    ICNSRLE.reset();
  else if (key == K::ICO32BMP)
    ICO32BMP.reset();
  else if (key == K::icoHeader)
    icoHeader.reset();
  else if (key == K::dataImageOnly)
    dataImageOnly.reset();
  else if (key == K::dataMaskOnly)
    dataMaskOnly.reset();
}
