#include "render/pictureLookups.h"

#include "model/dictionaryWrapper.h"
#include "picture/DKPicture.h"

void registerPictureLookups() {
  dictionaryWrapper::setPictureLookup(
      {[](const std::string& name) { return DKPicture::imageNamed(name); },
       [](const std::string& name) {
         // Only names of core-types resources ("SidebariMac.icns") are asked there.
         return name.find('.') == std::string::npos ? nullptr : DKPicture::coreTypesIcon(name);
       },
       [](const std::string& name) { return DKPicture::initWithClassicIcon(name); }});
}
