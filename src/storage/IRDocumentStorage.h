#pragma once

#include "base/Error.h"
#include "base/Value.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class DKPicture;
class IRDocument;
class IRImageContainer;
class IRTargetLayer;

// Saving and opening an IRDocument as a package, auto-saving untitled documents, and taking
// images into the package. Questions to the user go through the document's handlers
// (askSaveLocation, askOpenAnyway, showMessage, noteRecentDocument); a missing handler answers
// as Cancel would.
namespace IRDocumentStorage {

// Writes the document into a package. Without a file, asks `askSaveLocation` first. A
// document with a package elsewhere is copied to the new place (with its images) and
// continues there. Quiet saves (for window restoration) leave the document's identity,
// changed state and pictures alone. An error when nothing or not all was written, including
// the quick-look pictures (the reason is logged too), or a Cancelled one when the save panel
// was cancelled. A package that cannot be made at the place is also told through
// `showMessage`.
Result<void> save(IRDocument& document, const std::optional<std::filesystem::path>& file,
                  bool quiet);
// Loads a package into the document. Otherwise the error says why ("file is not a document
// package.", ...), the reason is also logged or shown (showMessage, askOpenAnyway), and the
// document is left as it was.
Result<void> openFile(IRDocument& document, const std::filesystem::path& item);
// The window restoration record: nil for a document with its own file (saved quietly to
// it), else {"temporaryDocumentID": ID} after a quiet save to `temporaryFile`.
DictionaryPtr storeData(IRDocument& document);
// Reloads an untitled document from its temporary package and marks it changed.
void restoreData(IRDocument& document, const DictionaryPtr& record);
// The temporary package: "<application data>/Auto Save/<temporary ID>.sigilcraft" (the
// folders are created), making the temporary ID first when there is none.
std::filesystem::path temporaryFile(IRDocument& document);
// The main dictionary as "mainData.plist" stores it.
DictionaryPtr mainDictionary(const IRDocument& document);

// What the editor does when the user chooses a file for an image: finds or makes the record
// `imageID`, first saves an untitled document quietly into its temporary package, takes the
// image into the package, and on success enters the record into the image table, shows
// `layer` when it was hidden (undoable) and makes the image layers reload. Nil when the file
// gave no picture or there is no package to copy into.
std::shared_ptr<IRImageContainer> chooseImageFile(IRDocument& document, const std::string& imageID,
                                                  const std::filesystem::path& file,
                                                  const std::shared_ptr<IRTargetLayer>& layer);
// The same for a pasted picture.
std::shared_ptr<IRImageContainer> pasteImage(IRDocument& document, const std::string& imageID,
                                             const std::shared_ptr<DKPicture>& picture,
                                             const std::shared_ptr<IRTargetLayer>& layer);

} // namespace IRDocumentStorage
