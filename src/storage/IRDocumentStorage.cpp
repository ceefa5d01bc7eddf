// Saving and opening a document as a package, auto-saving untitled documents, and taking
// images into the package.
#include "base/diag.h"
#include "model/IRDocument.h"
#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRUserImageLayer.h"
#include "model/identifiers.h"
#include "render/DKPicture.h"
#include "render/IRRenderingOptions.h"
#include "render/graphics.h"
#include "storage/applicationIdentity.h"
#include "storage/documentPackage.h"
#include "storage/imageStorage.h"
#include "storage/storageFiles.h"

#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool samePlace(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const fs::path x = fs::weakly_canonical(a, ec);
  const fs::path y = fs::weakly_canonical(b, ec);
  return x == y;
}

fs::path autoSaveFolder() {
  return storage::applicationSupportFolder() / "Auto Save";
}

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
  if (!dict->value("ID").isString()) {
    dict->set("ID", newUUID());
    diag::log("rirazurudede.openFile a " + what + " without an ID was given one");
  }
}

bool repairIcon(const DictionaryPtr& icon) {
  if (!icon->value("type").isNumber()) {
    diag::log("rirazurudede.openFile an icon without a type was left out");
    return false;
  }
  repairRecord(icon, "icon");
  const Value targets = icon->value("targets");
  if (!targets.isArray())
    return true;
  DictionaryArray kept;
  for (const DictionaryPtr& target : *targets.asArray()) {
    if (!target->value("type").isNumber()) {
      diag::log("rirazurudede.openFile a target without a type was left out");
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

fs::path IRDocument::temporaryFile() {
  if (temporaryDocumentID.empty())
    temporaryDocumentID = newUUID();
  std::error_code ec;
  fs::create_directories(autoSaveFolder(), ec);
  return autoSaveFolder() / (temporaryDocumentID + "." + documentFileType::kExtension);
}

DictionaryPtr IRDocument::mainDictionary() const {
  DictionaryArray icons;
  for (const auto& icon : mIcons)
    icons.push_back(icon->dictionaryValue());
  auto dict = Dictionary::make();
  dict->set("icons", std::move(icons));
  dict->set("localStyles", localStyles ? localStyles : Dictionary::make());
  dict->set("imageStore", dictionariesOf(imageStore));
  dict->set("styleSheet", dictionariesOf(styleSheet));
  dict->set("sharedLabelSettings", sharedLabelSettings ? sharedLabelSettings : Dictionary::make());
  if (exportBitmapSettings)
    dict->set("exportBitmapSettings", exportBitmapSettings);
  dict->set("overview", overview ? overview : Dictionary::make());
  dict->set("backgroundName", backgroundName);
  dict->set("editorSize", editorSize);
  return dict;
}

bool IRDocument::save(const std::optional<fs::path>& file, bool quiet) {
  fs::path chosen;
  if (file) {
    chosen = *file;
  } else {
    const std::string title = docPkg && temporaryDocumentID.empty()
                                  ? docPkg->packageFile().stem().string()
                                  : std::string("Untitled");
    const auto answer = askSaveLocation
                            ? askSaveLocation(title + "." + documentFileType::kExtension)
                            : std::nullopt;
    if (!answer)
      return false;
    chosen = *answer;
  }
  const applicationIdentity& app = applicationIdentity::current();
  const DictionaryPtr info = Dictionary::make({{"creatorApplicationName", app.localizedName},
                                               {"creatorApplicationBuild", app.buildNumber}});
  const auto cannotSave = [this] {
    if (showMessage)
      showMessage(localized(kUnableToSaveHere));
    return false;
  };
  if (docPkg) {
    if (!samePlace(docPkg->packageFile(), chosen)) {
      auto copy = docPkg->copyTo(chosen);
      if (!copy)
        return cannotSave();
      docPkg = std::move(copy);
      // The images now live in the copy; undo of image changes reads them from there.
      for (const auto& [id, image] : imageStore)
        if (image)
          image->setBundleFolder(docPkg->packageFile());
    }
  } else {
    docPkg = documentPackage::create(chosen, info);
    if (!docPkg)
      return cannotSave();
  }
  if (!documentPackage::writeDictionary(*mainDictionary(), docPkg->child("mainData.plist"),
                                        "rirazurudede.save"))
    return false;
  if (quiet)
    return true;

  if (noteRecentDocument)
    noteRecentDocument(docPkg->packageFile());
  mchanged = false;
  if (!temporaryDocumentID.empty()) {
    const fs::path temporary =
        autoSaveFolder() / (temporaryDocumentID + "." + documentFileType::kExtension);
    std::error_code ec;
    std::string why;
    if (!samePlace(temporary, docPkg->packageFile()) && fs::exists(temporary, ec) &&
        !storage::moveToTrash(temporary, &why))
      diag::log("rirazurudede.save unable to move the temporary document to the trash: " + why);
    temporaryDocumentID.clear();
  }
  // Quick-look pictures: the first icon's first target.
  if (!mIcons.empty() && mIcons.front()->targetCount() > 0) {
    for (const int size : {128, 512}) {
      auto options =
          prepareOptions(IRKeys::renderingMode::preview, {0, 0, double(size), double(size)}, 72);
      options->target = mIcons.front()->target(0);
      auto graphics = gfx::Graphics::create(size, size);
      if (!graphics)
        continue;
      graphics->setInterpolationQuality(gfx::InterpolationQuality::High);
      drawIcon(*graphics, *options);
      const auto bitmap = graphics->snapshot();
      const auto picture = bitmap ? DKPicture::initWithCGImageRef(*bitmap) : nullptr;
      if (!picture)
        continue;
      if (size == 128)
        docPkg->setThumbnail(*picture, "public.jpeg", 0.3);
      else
        docPkg->setPreview(*picture, "public.jpeg", 0.3);
    }
  }
  return true;
}

bool IRDocument::openFile(const fs::path& item) {
  imageStorage::installPictureFileOpener();
  const auto package = documentPackage::open(item);
  if (!package) {
    diag::log("rirazurudede.openFile file is not a document package.");
    return false;
  }
  const DictionaryPtr info = package->packageInfo();
  if (!info) {
    diag::log("rirazurudede.openFile file appears to be corrupted.");
    return false;
  }
  const std::string itemName =
      item.filename().empty() ? item.parent_path().filename().string() : item.filename().string();
  if (applicationIdentity::current().buildNumber <
      info->value("creatorApplicationBuild").toDouble(0)) {
    const bool openAnyway =
        askOpenAnyway && askOpenAnyway(newerVersionText(kNewerVersionMessage, itemName, *info),
                                       newerVersionText(kNewerVersionExplanation, itemName, *info));
    if (!openAnyway)
      return false;
  }
  const DictionaryPtr main =
      documentPackage::readDictionary(package->child("mainData.plist"), "rirazurudede.openFile");
  if (!main || main->empty()) {
    if (showMessage)
      showMessage(localized(kUnableToUnderstand) + itemName + ".\n\n" +
                  localized(kNotGoingFurther));
    return false;
  }

  if (main->hasKey("styleSheet")) {
    styleSheet.clear();
    for (const DictionaryPtr& dict : arrayOf(*main, "styleSheet")) {
      const std::string id = idOf(dict);
      if (id.empty())
        diag::log("rirazurudede.openFile a fill without an ID was left out");
      else
        styleSheet.set(id, std::make_shared<IRFiller>(dict, false));
    }
  }
  if (const Value styles = main->value("localStyles"); styles.isDictionary())
    localStyles = styles.asDictionary();
  if (main->hasKey("imageStore")) {
    imageStore.clear();
    for (const DictionaryPtr& dict : arrayOf(*main, "imageStore")) {
      const std::string id = idOf(dict);
      if (id.empty()) {
        diag::log("rirazurudede.openFile an image without an ID was left out");
        continue;
      }
      auto record = std::make_shared<IRImageContainer>(dict, false);
      record->setUndo(undo);
      record->setBundleFolder(package->packageFile());
      if (const std::string name = record->bundleFileName(); !name.empty())
        record->setNSImage(imageStorage::openStoredImage(*package, name, "rirazurudede.openFile"));
      imageStore.set(id, std::move(record));
    }
  }
  const Value labels = main->value("sharedLabelSettings");
  sharedLabelSettings =
      labels.isDictionary() ? labels.asDictionary() : Dictionary::make({{"caption", "Untitled"}});
  const Value bitmapSettings = main->value("exportBitmapSettings");
  exportBitmapSettings = bitmapSettings.isDictionary() ? bitmapSettings.asDictionary() : nullptr;
  if (const Value view = main->value("overview"); view.isDictionary())
    overview = view.asDictionary();
  if (const Value size = main->value("editorSize"); size.isNumber())
    editorSize = size.asDouble();

  if (main->hasKey("icons")) {
    std::vector<std::shared_ptr<IRIconDescription>> icons;
    std::set<std::int64_t> types;
    for (const DictionaryPtr& dict : arrayOf(*main, "icons")) {
      if (!repairIcon(dict))
        continue;
      auto icon = std::make_shared<IRIconDescription>(dict, false);
      types.insert(dict->value("type").toInteger(-1));
      icons.push_back(std::move(icon));
    }
    for (const auto& base : IRKeys::baseIcons())
      if (!types.count(std::int64_t(base->type())))
        icons.push_back(std::make_shared<IRIconDescription>(base->dictionaryValue(), true));
    listIcons(std::move(icons));
    selectIcon(mIcons.empty() ? nullptr : mIcons.front());
    if (mcurrentIcon && mcurrentIcon->targetCount() > 0)
      selectTarget(mcurrentIcon->target(0));
  }
  backgroundName = main->value("backgroundName").toString(kDefaultBackgroundName);

  docPkg = package;
  if (temporaryDocumentID.empty() && noteRecentDocument)
    noteRecentDocument(package->packageFile());
  return true;
}

DictionaryPtr IRDocument::storeData() {
  if (docPkg && temporaryDocumentID.empty()) {
    save(docPkg->packageFile(), true);
    return nullptr;
  }
  save(temporaryFile(), true);
  return Dictionary::make({{"temporaryDocumentID", temporaryDocumentID}});
}

void IRDocument::restoreData(const DictionaryPtr& record) {
  if (!record) {
    diag::log("rirazurudede.restoreData no DATA!");
    return;
  }
  const std::string id = record->value("temporaryDocumentID").toString("");
  if (id.empty()) {
    diag::log("rirazurudede.restoreData temporary document ID is nil");
    return;
  }
  if (!storage::isPlainFileName(id + "." + documentFileType::kExtension)) {
    diag::log("rirazurudede.restoreData the temporary document ID is not a plain file name: \"" +
              id + "\"");
    return;
  }
  temporaryDocumentID = id;
  const fs::path file = temporaryFile();
  if (openFile(file))
    mchanged = true;
  else
    diag::log("rirazurudede.restoreData unable to reload the temporary data file: " +
              file.string());
}

void IRDocument::imageUpdated(const std::string& imageID) {
  for (const auto& icon : mIcons)
    for (const auto& target : icon->allTargets())
      for (const auto& layer : target->allLayers())
        if (auto* image = dynamic_cast<IRUserImageLayer*>(layer.get()))
          if (image->imageID() == imageID)
            image->pictureUpdated();
}

namespace {

template <class Take>
std::shared_ptr<IRImageContainer> takeImage(IRDocument& document, const std::string& imageID,
                                            const std::shared_ptr<IRTargetLayer>& layer,
                                            Take&& take) {
  const auto* existing = document.imageStore.find(imageID);
  auto record =
      existing && *existing
          ? *existing
          : std::make_shared<IRImageContainer>(Dictionary::make({{"ID", imageID}}), false);
  record->setUndo(document.undo);
  if (!document.docPkg)
    document.save(document.temporaryFile(), true);
  if (!document.docPkg || !take(*record, document.docPkg))
    return nullptr;
  if (layer && layer->hidden())
    layer->setValue("hidden", false);
  document.imageStore.set(imageID, record);
  document.imageUpdated(imageID);
  return record;
}

} // namespace

std::shared_ptr<IRImageContainer>
IRDocument::chooseImageFile(const std::string& imageID, const fs::path& file,
                            const std::shared_ptr<IRTargetLayer>& layer) {
  return takeImage(*this, imageID, layer,
                   [&file](IRImageContainer& record, const std::shared_ptr<documentPackage>& pkg) {
                     return record.setImageFile(file, pkg);
                   });
}

std::shared_ptr<IRImageContainer>
IRDocument::pasteImage(const std::string& imageID, const std::shared_ptr<DKPicture>& picture,
                       const std::shared_ptr<IRTargetLayer>& layer) {
  return takeImage(
      *this, imageID, layer,
      [&picture](IRImageContainer& record, const std::shared_ptr<documentPackage>& pkg) {
        return record.setImageFromClipboard(picture, pkg);
      });
}
