/*
 * Makes and places a new document package for the new command without leaving DOC half-written.
 * fileFor adds the document extension and placeProblem decides whether DOC may be used at all.
 * save builds the package in a staging folder beside DOC, where writeDocument saves it, copies the
 * images in and saves it again, then moves the result into place. The staging folder is removed
 * whether or not the save worked.
 */
#include "cli/newDocument.h"

#include "base/atomicReplace.h"
#include "model/IRDocument.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "storage/IRDocumentStorage.h"
#include "storage/applicationIdentity.h"

namespace fs = std::filesystem;

namespace {

// Only a document (a package, or a file in its place) is ever replaced.
bool isReplaceable(const fs::path& item) {
  std::error_code ec;
  // A regular file itself, not one reached through a link, counts as a document.
  if (fs::is_regular_file(fs::symlink_status(item, ec)))
    return true;
  // A folder counts only when it holds Info.plist or mainData.plist.
  return fs::is_directory(fs::symlink_status(item, ec)) &&
         (fs::exists(item / "Info.plist", ec) || fs::exists(item / "mainData.plist", ec));
}

// Fills the document's images into `package` (a path nothing else uses).
std::optional<std::string> writeDocument(IRDocument& document, const fs::path& package,
                                         const std::vector<newDocument::image>& images) {
  // The package exists first, so the images are copied straight into it.
  if (const auto made = IRDocumentStorage::save(document, package, true); !made)
    return made.error().message;
  // Each image goes to the current target's layer with the same ID, or to no layer when there is
  // no target or no such layer.
  for (const newDocument::image& image : images) {
    const auto target = document.currentTarget();
    const auto layer = target ? target->layerViaID(image.imageID) : nullptr;
    if (!IRDocumentStorage::chooseImageFile(document, image.imageID, image.file, layer))
      return "the " + image.role + " '" + image.file.string() +
             "' could not be copied into the document";
  }
  // Saved again so the document records the images copied into it.
  if (const auto saved = IRDocumentStorage::save(document, package, false); !saved)
    return saved.error().message;
  return std::nullopt;
}

} // namespace

namespace newDocument {

// The comparison is exact and case-sensitive, so "icon.png" keeps ".png" and gets the document
// extension appended after it.
fs::path fileFor(const std::string& argument) {
  fs::path file = argument;
  if (file.extension() != std::string(".") + documentFileType::kExtension)
    file += std::string(".") + documentFileType::kExtension;
  return file;
}

// A missing DOC is fine. An existing one needs replace. A symbolic link is never replaced, even
// with replace. A folder is replaced only when isReplaceable recognises it as a document.
std::optional<std::string> placeProblem(const fs::path& file, bool replace) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec)))
    return std::nullopt;
  if (!replace)
    return "'" + file.string() + "' already exists";
  if (fs::is_symlink(fs::symlink_status(file, ec)))
    return "'" + file.string() + "' is a symbolic link; it is left alone";
  if (!isReplaceable(file))
    return "'" + file.string() + "' is a folder but no document; it is left alone";
  return std::nullopt;
}

std::optional<std::string> save(IRDocument& document, const fs::path& file, bool replace,
                                const std::vector<image>& images) {
  std::error_code ec;
  // Checked again here, so replace takes effect only when something is actually at DOC.
  const bool exists = fs::exists(fs::symlink_status(file, ec));
  const auto staging = atomicReplace::makeStagingFolder(file);
  if (!staging)
    return "cannot write beside '" + file.string() + "': " + staging.error().message;
  // Built under DOC's own file name inside the staging folder, then moved to DOC.
  const fs::path built = *staging / file.filename();
  std::optional<std::string> problem = writeDocument(document, built, images);
  if (!problem)
    if (const auto placed = atomicReplace::moveIntoPlace(built, file, replace && exists); !placed)
      problem = "cannot put the document in place: " + placed.error().message;
  fs::remove_all(*staging, ec); // the new document on failure, else the one replaced
  if (problem)
    return *problem + "; '" + file.string() + "' is " + (exists ? "left as it was" : "not made");
  return std::nullopt;
}

} // namespace newDocument
