/*
 * Thin wrappers that hand rendering and document storage to the core. A rendering turns a point
 * size and a device pixel ratio into a pixel size, fills renderer options made for that call
 * alone, and draws into a new graphics context that is turned into a QImage. renderStyle renders a
 * styled clone, so the real target is never touched. The storage calls forward to
 * IRDocumentStorage: auto-save writes to the document's temporary package, and documentFile treats
 * any document that has a temporary ID as untitled.
 */
#include "ui/DocumentOps.h"

#include "gfx/graphics.h"
#include "model/IRDocument.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"
#include "storage/IRDocumentStorage.h"
#include "storage/documentPackage.h"
#include "ui/uiPictures.h"

#include <cmath>
#include <system_error>

namespace DocumentOps {

namespace {

// A failed graphics context gives a null image, the same result as having nothing to draw.
QImage draw(IRRenderingOptions& options, int width, int height, qreal ratio) {
  auto graphics = gfx::Graphics::create(width, height);
  if (!graphics)
    return {};
  IRRenderer::drawIcon(*graphics, options);
  return uiPictures::imageFromGraphics(*graphics, ratio);
}

} // namespace

QImage renderTarget(const IRDocument& document, std::shared_ptr<IRTargetDescription> target,
                    IRKeys::renderingMode mode, QSize points, qreal ratio, int dpi,
                    bool optimizeForSpeed) {
  if (!target)
    target = document.currentTarget();
  // Points times ratio, rounded half away from zero: 128 x 2.0 gives 256 px, 15 x 1.5 gives 23 px.
  const int width = int(std::lround(points.width() * ratio));
  const int height = int(std::lround(points.height() * ratio));
  // A size that rounds to zero pixels, or no target at all, gives a null image.
  if (!target || width <= 0 || height <= 0)
    return {};
  const auto options =
      IRRenderer::prepareOptions(document, mode, {0, 0, double(width), double(height)}, dpi);
  options->target = std::move(target);
  options->optimizeForSpeed = optimizeForSpeed;
  options->backingScale = ratio;
  // A fast rendering also scales pictures without interpolation.
  if (optimizeForSpeed)
    options->scalingMode = int(gfx::InterpolationQuality::None);
  return draw(*options, width, height, ratio);
}

QImage renderStyle(const IRDocument& document, const IRTargetDescription& target,
                   const IRTargetStyle& style, const DictionaryPtr& localStyle, QSize points,
                   qreal ratio) {
  // Styling is done on a clone of the target's dictionary, with the original's parent attached to
  // the clone.
  auto copy = std::make_shared<IRTargetDescription>(IRKeys::clone(target.dictionaryValue()), false);
  copy->setParent(target.parent());
  // A local style, when present, wins over the given style.
  if (localStyle)
    copy->applyStyle(IRTargetStyle(localStyle, false));
  else
    copy->applyStyle(style);
  // Styles are always shown in editor mode at 144 dpi.
  return renderTarget(document, copy, IRKeys::renderingMode::editor, points, ratio, 144);
}

Result<IRDocumentStorage::saveOutcome> save(IRDocument& document,
                                            const std::filesystem::path& file) {
  return IRDocumentStorage::save(document, file, false);
}

Result<void> open(IRDocument& document, const std::filesystem::path& package,
                  const IRDocumentStorage::newerVersionQuestion& openNewerAnyway) {
  return IRDocumentStorage::openFile(document, package, openNewerAnyway);
}

std::filesystem::path temporaryFile(IRDocument& document) {
  return IRDocumentStorage::temporaryFile(document);
}

bool autoSave(IRDocument& document) {
  // Only success or failure reaches the caller; the error's details are dropped.
  return IRDocumentStorage::save(document, IRDocumentStorage::temporaryFile(document), true).ok();
}

Result<void> trashAutoSave(IRDocument& document) {
  // Without a temporary ID, or without a readable package, there is nothing to trash, and that
  // counts as success.
  if (document.temporaryDocumentID.empty())
    return {};
  const auto package = documentPackage::open(IRDocumentStorage::temporaryFile(document));
  if (!package)
    return {};
  return package->deletePackage();
}

std::filesystem::path documentFile(const IRDocument& document) {
  // Empty with no package, and also when the package is only an auto-save.
  if (!document.docPkg || !document.temporaryDocumentID.empty())
    return {};
  return document.docPkg->packageFile();
}

std::string displayName(const std::filesystem::path& file) {
  return documentPackage::displayName(file);
}

std::filesystem::path withDocumentExtension(const std::filesystem::path& file) {
  return documentPackage::withDocumentExtension(file);
}

} // namespace DocumentOps
