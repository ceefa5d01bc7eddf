#pragma once

#include "base/Error.h"
#include "base/Value.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DKPicture;
class IRDocument;
class IRImageContainer;
class IRTargetLayer;

// Saving and opening an IRDocument as a package, auto-saving untitled documents, and taking
// images into the package. Storage never talks to the user: it returns what happened, and the
// caller (the editor's window, the command line) tells it.
namespace IRDocumentStorage {

// What a save achieved besides the document itself.
struct saveOutcome {
  // What could not be written although the document was (the quick-look pictures), one line
  // each for the user.
  std::vector<std::string> warnings;
};

// Writes the document into a package at `file`. A document with a package elsewhere is
// copied to the new place (with its images) and continues there. Quiet saves (auto-save, an
// untitled document's package for its images) leave the document's identity, changed state
// and pictures alone. An error when the document could not be written; a package that cannot
// be made at the place gives an error for which isPlacementError holds, whose message is the
// user's text "Unable to save the document here, please try elsewhere.".
Result<saveOutcome> save(IRDocument& document, const std::filesystem::path& file, bool quiet);
bool isPlacementError(const Error& error);

// Loads a package into the document. A document made by a newer build is loaded only when
// `openNewerAnyway` (given the message and the explanation to show) says so; declined, the
// error is ErrorCode::Cancelled. Otherwise the error says why ("file is not a document
// package.", "Unable to understand the data in X.", ...), the reason is logged, and the
// document is left as it was.
using newerVersionQuestion =
    std::function<bool(const std::string& message, const std::string& explanation)>;
Result<void> openFile(IRDocument& document, const std::filesystem::path& item,
                      const newerVersionQuestion& openNewerAnyway = {});
// The window restoration record of an untitled document: {"temporaryDocumentID": ID} after a
// quiet save to `temporaryFile`. Nil for a document with its own file, which is never
// written without the user asking.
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
