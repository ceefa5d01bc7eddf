// Auto-saving untitled documents for window restoration, and taking images into a document's
// package.
#include "base/diag.h"
#include "model/IRDocument.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetLayer.h"
#include "model/identifiers.h"
#include "storage/IRDocumentStorage.h"
#include "storage/applicationIdentity.h"
#include "storage/documentPackage.h"
#include "storage/imageStorage.h"
#include "storage/storageFiles.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// Builds the path fresh on each call; nothing is cached, so a change to the application support
// folder shows up on the next call.
fs::path autoSaveFolder() {
  return storage::applicationSupportFolder() / "Auto Save";
}

} // namespace

// The ID is minted only on the first call, so later calls for the same document return the same
// package path. A failure to create the folders is ignored here; the save that follows then fails
// to make the package and reports it.
fs::path IRDocumentStorage::temporaryFile(IRDocument& document) {
  if (document.temporaryDocumentID.empty())
    document.temporaryDocumentID = newUUID();
  std::error_code ec;
  fs::create_directories(autoSaveFolder(), ec);
  return autoSaveFolder() / (document.temporaryDocumentID + "." + documentFileType::kExtension);
}

// Only a document with its own package and no temporary ID gets nil. An untitled document without
// a package gets one at the temporary path, because save's placement step creates it there.
DictionaryPtr IRDocumentStorage::storeData(IRDocument& document) {
  if (document.docPkg && document.temporaryDocumentID.empty())
    return nullptr;
  // A failed quiet save is logged by save; the record is the same either way.
  (void)save(document, temporaryFile(document), true);
  return Dictionary::make({{"temporaryDocumentID", document.temporaryDocumentID}});
}

// Each rejected record is logged and leaves the document untouched.
void IRDocumentStorage::restoreData(IRDocument& document, const DictionaryPtr& record) {
  if (!record) {
    diag::log("IRDocumentStorage.restoreData no DATA!");
    return;
  }
  const std::string id = record->value("temporaryDocumentID").toString("");
  if (id.empty()) {
    diag::log("IRDocumentStorage.restoreData temporary document ID is nil");
    return;
  }
  // The ID comes from a stored record and becomes part of a path. Only an ID that passes
  // isPlainFileName with the extension is used as a file name under the auto-save folder.
  if (!storage::isPlainFileName(id + "." + documentFileType::kExtension)) {
    diag::log(
        "IRDocumentStorage.restoreData the temporary document ID is not a plain file name: \"" +
        id + "\"");
    return;
  }
  // The ID is set first so that temporaryFile reuses it instead of minting a new one.
  document.temporaryDocumentID = id;
  const fs::path file = temporaryFile(document);
  // No newer-version question is passed, so a package made by a newer build is declined as
  // Cancelled. A reloaded document is marked changed so that it still counts as unsaved.
  if (openFile(document, file))
    document.setChanged(true);
  else
    diag::log("IRDocumentStorage.restoreData unable to reload the temporary data file: " +
              file.string());
}

namespace {

// Shared by chooseImageFile and pasteImage; `take` writes the image into the package. The existing
// record for imageID is reused when it is non-null; otherwise a record holding only the ID is
// made. The record enters the image table and the layer is shown only after `take` succeeds. On
// failure a new record is dropped, and an existing one stays where it was.
template <class Take>
std::shared_ptr<IRImageContainer> takeImage(IRDocument& document, const std::string& imageID,
                                            const std::shared_ptr<IRTargetLayer>& layer,
                                            Take&& take) {
  const auto* existing = document.imageStore.find(imageID);
  auto record =
      existing && *existing
          ? *existing
          : std::make_shared<IRImageContainer>(Dictionary::make({{"ID", imageID}}), false);
  // The undo manager is attached before `take` runs, so the record's changes during the take are
  // undoable.
  record->setUndo(document.undo);
  if (!document.docPkg) // a failure leaves no package, which is checked next
    (void)IRDocumentStorage::save(document, IRDocumentStorage::temporaryFile(document), true);
  if (!document.docPkg || !take(*record, document.docPkg))
    return nullptr;
  if (layer && layer->hidden())
    layer->setValue(IRLayerProperties::hidden, false);
  document.imageStore.set(imageID, record);
  return record;
}

} // namespace

std::shared_ptr<IRImageContainer>
IRDocumentStorage::chooseImageFile(IRDocument& document, const std::string& imageID,
                                   const fs::path& file,
                                   const std::shared_ptr<IRTargetLayer>& layer) {
  // The lambda captures `file` by reference; takeImage calls it before returning, so the reference
  // is still live.
  return takeImage(document, imageID, layer,
                   [&file](IRImageContainer& record, const std::shared_ptr<documentPackage>& pkg) {
                     return imageStorage::setImageFile(record, file, pkg);
                   });
}

std::shared_ptr<IRImageContainer>
IRDocumentStorage::pasteImage(IRDocument& document, const std::string& imageID,
                              const std::shared_ptr<DKPicture>& picture,
                              const std::shared_ptr<IRTargetLayer>& layer) {
  return takeImage(
      document, imageID, layer,
      [&picture](IRImageContainer& record, const std::shared_ptr<documentPackage>& pkg) {
        return imageStorage::setImageFromClipboard(record, picture, pkg);
      });
}
