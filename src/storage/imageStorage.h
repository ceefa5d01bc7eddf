#pragma once

#include <filesystem>
#include <memory>
#include <string>

class DKPicture;
class documentPackage;

// Reading image files back from packages.
namespace imageStorage {

// Lets undo of image changes read stored files (see IRImageContainer). Idempotent.
void installPictureFileOpener();

// The package's image file of that name opened as a picture. Nil, with a log line naming
// `caller`, when the name is not a plain file name or the file is missing or unreadable.
std::shared_ptr<DKPicture> openStoredImage(const documentPackage& package, const std::string& name,
                                           const std::string& caller);

} // namespace imageStorage
