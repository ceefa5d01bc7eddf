#pragma once

#include "base/Error.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class CVBookmark;
class DKPicture;
class documentPackage;
class IRImageContainer;

// Taking images into a document package and reading them back: the storing operations of
// IRImageContainer.
namespace imageStorage {

// Lets undo of image changes read stored files (IRImageContainer::setPictureFileOpener);
// installCoreServices calls it. Idempotent.
void installPictureFileOpener();

// The package's image file of that name opened as a picture. Nil, with a log line naming
// `caller`, when the name is not a plain file name or the file is missing or unreadable.
std::shared_ptr<DKPicture> openStoredImage(const documentPackage& package, const std::string& name,
                                           const std::string& caller);

// What a chosen file gives: its own picture, or a page standing for a file that is no picture.
enum class chosenPicture { picture, documentPage };
// How setImageFile will take the file, without taking it: its picture, a page for a file that
// is no picture at all (text, PDF, anything else), or an error with the reader's reason for a
// file that claims to be a picture (by its first bytes or its extension) but cannot be
// decoded (a truncated PNG, JPEG or TIFF), and for a file that cannot be read.
Result<chosenPicture> examinePictureFile(const std::filesystem::path& file);

// Takes the image from a file. The picture is the file opened as a picture, or a derived one
// (a page showing the file) when it is no picture; a file that claims to be a picture but
// cannot be decoded gives none. With a package, the file is stored in it under
// the next counted name (a derived picture as LZW TIFF, else the file copied unchanged), the
// name is recorded for undo, and the record keeps a reference to the source file. Returns
// false, changing nothing, when no picture results. Without a file: records an empty name for
// undo, drops the reference and clears.
bool setImageFile(IRImageContainer& record, const std::optional<std::filesystem::path>& file,
                  const std::shared_ptr<documentPackage>& package);
// Pastes a picture (the clipboard's, handed in by the caller) into the package as TIFF under
// the next counted name, named "Pasted image-<counter>". A nil or invalid picture does
// nothing and returns false.
bool setImageFromClipboard(IRImageContainer& record, const std::shared_ptr<DKPicture>& picture,
                           const std::shared_ptr<documentPackage>& package);
// The reference to the source file, made from "bookmark" on first use; nil without one.
std::shared_ptr<CVBookmark> bookmark(IRImageContainer& record);
// Keeps the reference and stores its saved form under "bookmark" (nil removes the key).
void setBookmark(IRImageContainer& record, std::shared_ptr<CVBookmark> reference);

} // namespace imageStorage
