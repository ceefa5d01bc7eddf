/*
 * Helpers the palette calls for fills, fonts and image layers. Fill helpers render through
 * IRRenderer into a menu icon or a graphics context sized from points times pixel ratio, and the
 * font list is built from fontCatalog once and then kept. chooseImageFile and removeImage change
 * an image layer's picture inside one undo gesture, after checking the layer and, for a new
 * picture, the file. findReloadSource resolves an image's stored bookmark afresh to say whether
 * its source file is unchanged, edited, replaced, moved or gone.
 */
#include "ui/paletteOps.h"

#include "base/readFile.h"
#include "gfx/graphics.h"
#include "model/IRDocument.h"
#include "model/IRFiller.h"
#include "model/IRImageContainer.h"
#include "model/IRUserImageLayer.h"
#include "model/identifiers.h"
#include "picture/DKPicture.h"
#include "render/IRRenderer.h"
#include "render/fontCatalog.h"
#include "storage/CVBookmark.h"
#include "storage/IRDocumentStorage.h"
#include "storage/imageStorage.h"
#include "ui/uiPictures.h"

#include <QCoreApplication>

#include <cmath>

namespace paletteOps {

QIcon fillMenuIcon(const IRFiller& fill) {
  const auto picture = IRRenderer::menuIcon(fill);
  return picture ? uiPictures::copyNSImageID(*picture) : QIcon();
}

QImage fillPreview(const IRFiller& fill, QSize points, qreal ratio) {
  // Points are rounded to whole pixels: 13 points at ratio 1.25 is 16.25, giving 16 pixels.
  const int width = int(std::lround(points.width() * ratio));
  const int height = int(std::lround(points.height() * ratio));
  auto graphics = gfx::Graphics::create(width, height);
  // When the context cannot be created, a null image is returned.
  if (!graphics)
    return {};
  IRRenderer::fillClippedArea(fill, *graphics);
  return uiPictures::imageFromGraphics(*graphics, ratio);
}

const std::vector<fontFamily>& fontFamilies() {
  // Built at the first call and kept, so fonts added to the catalog later do not appear.
  static const std::vector<fontFamily> families = [] {
    std::vector<fontFamily> out;
    for (const auto& family : fontCatalog::families()) {
      fontFamily entry{QString::fromStdString(family.name), {}};
      for (const auto& face : family.faces)
        entry.faces.push_back(
            {QString::fromStdString(face.styleName), QString::fromStdString(face.fontName)});
      out.push_back(std::move(entry));
    }
    return out;
  }();
  return families;
}

std::pair<QString, QString> resolveFont(const std::string& fontName) {
  const auto found = fontCatalog::resolve(fontName);
  // An empty pair when the catalog cannot resolve the name.
  if (!found)
    return {};
  return {QString::fromStdString(found->family), QString::fromStdString(found->fontName)};
}

namespace {

// Translates in the "paletteOps" context, since this namespace is not a QObject.
QString tr(const char* text) {
  return QCoreApplication::translate("paletteOps", text);
}

// An image layer without an ID gets a new UUID stored as its property, so the picture has a key to
// be filed under; any other layer gives an empty ID, which chooseImageFile refuses.
std::string imageIDOf(const std::shared_ptr<IRTargetLayer>& layer) {
  const auto image = std::dynamic_pointer_cast<IRUserImageLayer>(layer);
  if (!image)
    return "";
  if (image->imageID().empty())
    image->setValue(IRLayerProperties::imageID, newUUID());
  return image->imageID();
}

} // namespace

Result<imageStorage::chosenPicture> chooseImageFile(IRDocument& document,
                                                    const std::shared_ptr<IRTargetLayer>& layer,
                                                    const std::filesystem::path& file) {
  constexpr const char* kWhere = "paletteOps.chooseImageFile";
  const auto refused = [&](const QString& why) {
    return Error{ErrorCode::Invalid, kWhere, why.toStdString(), file.string()};
  };
  const std::string imageID = imageIDOf(layer);
  if (imageID.empty())
    return refused(tr("Only an image layer can show a picture."));
  // Said precisely when the file cannot be read or, claiming to be a picture, cannot be
  // decoded; the core then changes nothing.
  const auto examined = imageStorage::examinePictureFile(file);
  if (!examined) {
    Error error = examined.error();
    error.message = error.text(); // the file and the reader's reason
    return error;
  }
  // The gesture lasts until the function returns, so a refusal after this point still happens
  // inside the step.
  undoController::gesture step(*document.undo); // a new picture is a step of its own
  if (!IRDocumentStorage::chooseImageFile(document, imageID, file, layer))
    return refused(document.docPkg ? tr("It is not a picture that can be opened, or it is damaged.")
                                   : tr("The document could not be saved to hold the picture."));
  return *examined;
}

bool removeImage(IRDocument& document, const std::shared_ptr<IRTargetLayer>& layer) {
  const auto image = std::dynamic_pointer_cast<IRUserImageLayer>(layer);
  if (!image)
    return false;
  const auto* record = document.imageStore.find(image->imageID());
  // Only a picture stored in the document bundle can be removed; no record, a null record or no
  // bundle file name returns false without an undo step.
  if (!record || !*record || (*record)->bundleFileName().empty())
    return false;
  undoController::gesture step(*document.undo);
  // An empty optional clears the image's file.
  imageStorage::setImageFile(**record, std::nullopt, document.docPkg);
  return true;
}

reloadSource findReloadSource(IRImageContainer& image) {
  reloadSource source;
  const auto stored = imageStorage::bookmark(image);
  // Without a bookmark or its data, the default reloadSource is returned with no file and no
  // recorded name.
  if (!stored || !stored->bookmarkData())
    return source;
  source.recordedName = image.name();
  // Resolved afresh: the record's own reference keeps the file it resolved to once.
  const auto reference = std::make_shared<CVBookmark>(stored->saveData(0));
  // A resolvable file wins over a move; among resolved ones, replaced is reported before edited,
  // and edited before unchanged.
  if (const auto file = reference->folderitemValue()) {
    source.file = file;
    source.what = reference->isReplaced() ? reloadSource::state::replaced
                  : reference->isStale()  ? reloadSource::state::edited
                                          : reloadSource::state::unchanged;
    return source;
  }
  if (const auto moved = reference->movedTo()) {
    source.file = moved;
    source.what = reloadSource::state::moved;
    return source;
  }
  // Neither resolvable nor moved: gone, with the bookmark's error as detail.
  source.what = reloadSource::state::gone;
  source.detail = reference->error();
  return source;
}

QString sourceFileName(IRImageContainer& image) {
  // A name is given only for a picture held in the bundle.
  if (image.bundleFileName().empty())
    return {};
  return QString::fromStdString(image.name());
}

} // namespace paletteOps
