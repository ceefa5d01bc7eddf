#pragma once

#include <memory>

class DKPicture;
class dictionaryWrapper;

// The picture a model record's "imageName" names (icons, targets and styles show one): the
// bundled artwork by that name, else by core-types file name ("SidebariMac.icns"), else by
// four-character code; nil without a name or a picture.
std::shared_ptr<DKPicture> recordPicture(const dictionaryWrapper& record);
