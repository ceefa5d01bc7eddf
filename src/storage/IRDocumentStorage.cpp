// Saving and opening a document as a package.
#include "storage/IRDocumentStorage.h"
#include "base/atomicReplace.h"
#include "base/atomicWrite.h"
#include "base/diag.h"
#include "gfx/graphics.h"
#include "model/IRDocument.h"
#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRUserImageLayer.h"
#include "model/identifiers.h"
#include "picture/DKPicture.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"
#include "storage/applicationIdentity.h"
#include "storage/documentPackage.h"
#include "storage/imageStorage.h"
#include "storage/storageFiles.h"

#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Both paths pass through weakly_canonical, which resolves the existing part of each path. "a/./b"
// and "a/b" therefore compare equal, as do paths through a linked parent folder.
bool samePlace(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const fs::path x = fs::weakly_canonical(a, ec);
  const fs::path y = fs::weakly_canonical(b, ec);
  return x == y;
}

// Null records are skipped, and the order is the table's iteration order.
DictionaryArray dictionariesOf(const auto& table) {
  DictionaryArray array;
  for (const auto& [id, record] : table)
    if (record)
      array.push_back(record->dictionaryValue());
  return array;
}

// The array stored under `key`, or empty when the key holds anything else.
DictionaryArray arrayOf(const Dictionary& dict, std::string_view key) {
  const Value value = dict.value(key);
  return value.isArray() ? *value.asArray() : DictionaryArray();
}

// A record's "ID" when it is a non-empty text, else empty.
std::string idOf(const DictionaryPtr& dict) {
  const Value id = dict->value("ID");
  return id.isString() ? id.asString() : "";
}

// Records that the model requires to have an ID get one when the file lacks it; icons and
// targets without a "type" cannot be placed anywhere and are left out.
void repairRecord(const DictionaryPtr& dict, const std::string& what) {
  // Only a missing or non-text ID is replaced; an empty text ID passes unchanged here, and
  // readTables' idOf treats it as absent. The dictionary is changed in place.
  if (!dict->value("ID").isString()) {
    dict->set("ID", newUUID());
    diag::log("IRDocumentStorage.openFile a " + what + " without an ID was given one");
  }
}

// False drops the whole icon. A kept icon loses each target without a numeric "type", and the
// layers of its kept targets get IDs. "targets" is rewritten only when a target was dropped. For
// example, 3 targets with 1 untyped gives 2 kept, and the array is replaced.
bool repairIcon(const DictionaryPtr& icon) {
  if (!icon->value("type").isNumber()) {
    diag::log("IRDocumentStorage.openFile an icon without a type was left out");
    return false;
  }
  repairRecord(icon, "icon");
  const Value targets = icon->value("targets");
  if (!targets.isArray())
    return true;
  DictionaryArray kept;
  for (const DictionaryPtr& target : *targets.asArray()) {
    if (!target->value("type").isNumber()) {
      diag::log("IRDocumentStorage.openFile a target without a type was left out");
      continue;
    }
    repairRecord(target, "target");
    for (const DictionaryPtr& layer : arrayOf(*target, "layers"))
      repairRecord(layer, "layer");
    kept.push_back(target);
  }
  if (kept.size() != targets.asArray()->size())
    icon->set("targets", std::move(kept));
  return true;
}

// Fills the four tokens of the localized text. Creator fields missing from the package info become
// empty strings.
std::string newerVersionText(const LocalText& text, const std::string& name,
                             const Dictionary& info) {
  const applicationIdentity& app = applicationIdentity::current();
  std::string out = localized(text);
  out = replaceToken(std::move(out), "<name>", name);
  out =
      replaceToken(std::move(out), "<creator>", info.value("creatorApplicationName").toString(""));
  out = replaceToken(std::move(out), "<creatorVersion>",
                     info.value("creatorApplicationDisplayVersion").toString(""));
  return replaceToken(std::move(out), "<appVersion>", app.versionText);
}

} // namespace

// Missing optional parts are written as empty dictionaries, so a reader always finds a dictionary.
// exportBitmapSettings is omitted instead, and readTables reads its absence back as null.
DictionaryPtr IRDocumentStorage::mainDictionary(const IRDocument& document) {
  DictionaryArray icons;
  for (const auto& icon : document.icons())
    icons.push_back(icon->dictionaryValue());
  auto dict = Dictionary::make();
  dict->set("icons", std::move(icons));
  dict->set("localStyles", document.localStyles ? document.localStyles : Dictionary::make());
  dict->set("imageStore", dictionariesOf(document.imageStore));
  dict->set("styleSheet", dictionariesOf(document.styleSheet));
  dict->set("sharedLabelSettings",
            document.sharedLabelSettings ? document.sharedLabelSettings : Dictionary::make());
  if (document.exportBitmapSettings)
    dict->set("exportBitmapSettings", document.exportBitmapSettings);
  dict->set("overview", document.overview ? document.overview : Dictionary::make());
  dict->set("backgroundName", document.backgroundName);
  dict->set("editorSize", document.editorSize);
  return dict;
}

namespace {

// The quick-look pictures of the first icon's first target. An error when a picture could
// not be drawn or written; a document without targets has none to write.
Result<void> writeQuickLookPictures(const IRDocument& document, documentPackage& package) {
  // Only the first target of the first icon is drawn. It is rendered at 72 dpi in preview mode
  // twice: at 128 for the thumbnail and at 512 for the preview, both JPEG at quality 0.3.
  if (document.icons().empty() || document.icons().front()->targetCount() == 0)
    return {};
  for (const int size : {128, 512}) {
    auto options = IRRenderer::prepareOptions(document, IRKeys::renderingMode::preview,
                                              {0, 0, double(size), double(size)}, 72);
    options->target = document.icons().front()->target(0);
    auto graphics = gfx::Graphics::create(size, size);
    if (!graphics)
      return graphics.error();
    graphics->setInterpolationQuality(gfx::InterpolationQuality::High);
    IRRenderer::drawIcon(*graphics, *options);
    if (const auto drawn = graphics->status(); !drawn)
      return drawn.error();
    const auto bitmap = graphics->snapshot();
    if (!bitmap)
      return bitmap.error();
    const auto picture = DKPicture::initWithCGImageRef(*bitmap);
    const bool written =
        picture && (size == 128 ? package.setThumbnail(*picture, "public.jpeg", 0.3)
                                : package.setPreview(*picture, "public.jpeg", 0.3));
    // The error names the package file that was not written.
    if (!written)
      return Error{ErrorCode::Io, "documentPackage.setPreview", "the picture was not written",
                   (size == 128 ? "QuickLook/Thumbnail.jpeg" : "QuickLook/Preview.jpeg")};
  }
  return {};
}

// Makes the document's package the one at `chosen`: a new package, or the document's own
// copied there (with its images) when it lives elsewhere. False when neither can be made.
bool placePackage(IRDocument& document, const fs::path& chosen) {
  auto& docPkg = document.docPkg;
  if (!docPkg) {
    const applicationIdentity& app = applicationIdentity::current();
    docPkg = documentPackage::create(
        chosen, Dictionary::make({{"creatorApplicationName", app.localizedName},
                                  {"creatorApplicationBuild", app.buildNumber}}));
    return docPkg != nullptr;
  }
  // Same place: nothing is copied, so an ordinary save in place keeps the package and its images.
  if (samePlace(docPkg->packageFile(), chosen))
    return true;
  // The old package is left where it was; only the document's pointer moves to the copy.
  auto copy = docPkg->copyTo(chosen);
  if (!copy)
    return false;
  docPkg = std::move(copy);
  // The images now live in the copy; undo of image changes reads them from there.
  for (const auto& [id, image] : document.imageStore)
    if (image)
      image->setBundleFolder(docPkg->packageFile());
  return true;
}

// An untitled document saved to a file of its own: its auto-save package goes to the trash.
void forgetTemporaryPackage(IRDocument& document) {
  if (document.temporaryDocumentID.empty())
    return;
  const fs::path temporary = IRDocumentStorage::temporaryFile(document);
  std::error_code ec;
  if (!samePlace(temporary, document.docPkg->packageFile()) && fs::exists(temporary, ec))
    if (const auto trashed = storage::moveToTrash(temporary); !trashed)
      diag::log("IRDocumentStorage.save unable to move the temporary document to the trash: " +
                trashed.error().message);
  document.temporaryDocumentID.clear();
}

} // namespace

namespace {

// What a save killed part-way leaves, which would otherwise stay for ever (and travel with a
// document kept in version control): the temporary files of atomic writes inside the package
// and its folders, and staging folders beside it, of processes that are gone.
void removeAbandonedTemporaries(const documentPackage& package) {
  // Cleans the package folder and its direct subfolders only, one level deep. Linked folders are
  // not entered, and the walk stops at the first iteration error. A path with a trailing
  // separator, such as "x/Doc.pkg/", has an empty filename, so parent_path gives "x/Doc.pkg" for
  // the staging scan.
  const fs::path& folder = package.packageFile();
  removeAbandonedTemporaryFiles(folder);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->is_directory(kind) && !it->is_symlink(kind))
      removeAbandonedTemporaryFiles(it->path());
  }
  atomicReplace::removeAbandonedStaging(folder.filename().empty() ? folder.parent_path() : folder);
}

} // namespace

// Matches the `where` that save puts on a placement failure; the two strings must stay identical.
bool IRDocumentStorage::isPlacementError(const Error& error) {
  return error.where == "IRDocumentStorage.placePackage";
}

// Steps run in order: place the package, write mainData.plist, remove leftovers, then stop for a
// quiet save. If the dictionary write fails after placement, docPkg already points at the new
// place. Only a full save clears the changed state and the temporary package. It also writes the
// pictures, whose failure becomes a warning and not an error.
Result<IRDocumentStorage::saveOutcome> IRDocumentStorage::save(IRDocument& document,
                                                               const fs::path& chosen, bool quiet) {
  constexpr const char* kWhere = "IRDocumentStorage.save";
  if (!placePackage(document, chosen)) {
    diag::log(std::string(kWhere) + " unable to make the package at \"" + chosen.string() + "\"");
    return Error{ErrorCode::Io, "IRDocumentStorage.placePackage",
                 localized(IRDocument::kUnableToSaveHere)};
  }
  const auto& docPkg = document.docPkg;
  if (auto written = documentPackage::writeDictionary(*mainDictionary(document),
                                                      docPkg->child("mainData.plist"), kWhere);
      !written)
    return written.error();
  // Runs only after mainData.plist was written, so a failed save leaves the leftovers in place.
  removeAbandonedTemporaries(*docPkg);
  saveOutcome outcome;
  if (quiet)
    return outcome;

  // The document is marked saved before the pictures are drawn, so a picture failure does not
  // leave it changed.
  document.setChanged(false);
  forgetTemporaryPackage(document);
  if (auto pictures = writeQuickLookPictures(document, *docPkg); !pictures) {
    diag::log(std::string(kWhere) +
              " unable to write the quick-look pictures: " + pictures.error().text());
    outcome.warnings.push_back("The preview pictures could not be written: " +
                               pictures.error().text());
  }
  return outcome;
}

namespace {

// The fill and image tables, the shared texts and the editor's settings of a main dictionary.
void readTables(IRDocument& document, const Dictionary& main, const documentPackage& package) {
  // A table key that is absent keeps the current table. A key that is present replaces the table
  // even when it holds no array, because arrayOf then gives an empty one.
  if (main.hasKey("styleSheet")) {
    document.styleSheet.clear();
    for (const DictionaryPtr& dict : arrayOf(main, "styleSheet")) {
      const std::string id = idOf(dict);
      if (id.empty())
        diag::log("IRDocumentStorage.openFile a fill without an ID was left out");
      else
        document.styleSheet.set(id, std::make_shared<IRFiller>(dict, false));
    }
  }
  if (const Value styles = main.value("localStyles"); styles.isDictionary())
    document.localStyles = styles.asDictionary();
  // Each image record gets the undo manager and the package folder before its picture is opened. A
  // picture that cannot be read is logged by openStoredImage, and the record is still kept without
  // a picture.
  if (main.hasKey("imageStore")) {
    document.imageStore.clear();
    for (const DictionaryPtr& dict : arrayOf(main, "imageStore")) {
      const std::string id = idOf(dict);
      if (id.empty()) {
        diag::log("IRDocumentStorage.openFile an image without an ID was left out");
        continue;
      }
      auto record = std::make_shared<IRImageContainer>(dict, false);
      record->setUndo(document.undo);
      record->setBundleFolder(package.packageFile());
      if (const std::string name = record->bundleFileName(); !name.empty())
        record->setNSImage(
            imageStorage::openStoredImage(package, name, "IRDocumentStorage.openFile"));
      document.imageStore.set(id, std::move(record));
    }
  }
  // Unlike localStyles or overview, a missing value here resets the setting: labels fall back to
  // the caption "Untitled", and the bitmap export settings become null.
  const Value labels = main.value("sharedLabelSettings");
  document.sharedLabelSettings =
      labels.isDictionary() ? labels.asDictionary() : Dictionary::make({{"caption", "Untitled"}});
  const Value bitmapSettings = main.value("exportBitmapSettings");
  document.exportBitmapSettings =
      bitmapSettings.isDictionary() ? bitmapSettings.asDictionary() : nullptr;
  if (const Value view = main.value("overview"); view.isDictionary())
    document.overview = view.asDictionary();
  if (const Value size = main.value("editorSize"); size.isNumber())
    document.editorSize = size.asDouble();
}

// The icons of a main dictionary, completed with the built-in icons of the kinds it lacks.
void readIcons(IRDocument& document, const Dictionary& main) {
  if (!main.hasKey("icons"))
    return;
  std::vector<std::shared_ptr<IRIconDescription>> icons;
  std::set<std::int64_t> types;
  for (const DictionaryPtr& dict : arrayOf(main, "icons")) {
    if (!repairIcon(dict))
      continue;
    // repairIcon has already ensured a numeric type, so the -1 fallback is not reached.
    types.insert(dict->value("type").toInteger(-1));
    icons.push_back(std::make_shared<IRIconDescription>(dict, false));
  }
  for (const auto& base : IRKeys::baseIcons())
    if (!types.count(std::int64_t(base->type())))
      icons.push_back(std::make_shared<IRIconDescription>(base->dictionaryValue(), true));
  document.listIcons(std::move(icons));
  document.selectIcon(document.icons().empty() ? nullptr : document.icons().front());
  if (const auto icon = document.currentIcon(); icon && icon->targetCount() > 0)
    document.selectTarget(icon->target(0));
}

} // namespace

// The checks run in order: package, info, creator build, main dictionary. The document is touched
// only after all of them pass, so every refusal leaves it as it was. docPkg is set last.
Result<void> IRDocumentStorage::openFile(IRDocument& document, const fs::path& item,
                                         const newerVersionQuestion& openNewerAnyway) {
  constexpr const char* kWhere = "IRDocumentStorage.openFile";
  const auto refuse = [&item](ErrorCode code, const std::string& why) -> Result<void> {
    diag::log(std::string(kWhere) + " " + why);
    return Error{code, kWhere, why, item.string()};
  };
  const auto package = documentPackage::open(item);
  if (!package)
    return refuse(ErrorCode::NotFound, "file is not a document package.");
  const DictionaryPtr info = package->packageInfo();
  if (!info)
    return refuse(ErrorCode::Corrupt, "file appears to be corrupted.");
  // A path with a trailing separator has an empty filename, so the folder name is used; for
  // example, "x/Doc.pkg/" gives "Doc.pkg".
  const std::string itemName =
      item.filename().empty() ? item.parent_path().filename().string() : item.filename().string();
  // A package without a creator build reads as 0, so it never counts as newer.
  if (applicationIdentity::current().buildNumber <
      info->value("creatorApplicationBuild").toDouble(0)) {
    const bool openAnyway =
        openNewerAnyway &&
        openNewerAnyway(newerVersionText(IRDocument::kNewerVersionMessage, itemName, *info),
                        newerVersionText(IRDocument::kNewerVersionExplanation, itemName, *info));
    if (!openAnyway)
      return Error{ErrorCode::Cancelled, kWhere, "made by a newer version", item.string()};
  }
  const DictionaryPtr main = documentPackage::readDictionary(package->child("mainData.plist"),
                                                             "IRDocumentStorage.openFile");
  // The dictionary's reader has logged why it could not read it.
  if (!main || main->empty())
    return Error{ErrorCode::Corrupt, kWhere,
                 localized(IRDocument::kUnableToUnderstand) + itemName + ". " +
                     localized(IRDocument::kNotGoingFurther),
                 item.string()};
  readTables(document, *main, *package);
  readIcons(document, *main);
  document.backgroundName =
      main->value("backgroundName").toString(IRDocument::kDefaultBackgroundName);
  document.docPkg = package;
  return {};
}
