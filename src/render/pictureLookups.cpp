/*
 * Finds the picture a record's image name names, trying bundled artwork first, then a core-types
 * icon for names containing a dot, and finally a classic icon.
 */
#include "render/pictureLookups.h"

#include "model/dictionaryWrapper.h"
#include "picture/DKPicture.h"

std::shared_ptr<DKPicture> recordPicture(const dictionaryWrapper& record) {
  const std::string name = record.imageName();
  if (name.empty())
    return nullptr;
  if (auto picture = DKPicture::imageNamed(name))
    return picture;
  // Only names of core-types resources ("SidebariMac.icns") are asked there.
  if (name.find('.') != std::string::npos)
    if (auto picture = DKPicture::coreTypesIcon(name))
      return picture;
  return DKPicture::initWithClassicIcon(name);
}
