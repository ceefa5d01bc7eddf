// The document controller's images (chosen, dropped, reloaded, removed), the clipboard and
// the fill table.
#include "ui/DocumentController.h"

#include "model/IRFiller.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetLayer.h"
#include "model/IRUserImageLayer.h"
#include "ui/editorClipboard.h"
#include "ui/paletteOps.h"

#include <QCoreApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

void DocumentController::afterImageChange() {
  // All three signals go out after every image change, whichever path made it.
  emit layersChanged(); // a hidden layer was shown: its box is ticked
  emit contentChanged();
  emit styleChanged();
}

bool DocumentController::setImageForLayerFromFile(const std::optional<std::filesystem::path>& file,
                                                  const std::shared_ptr<IRTargetLayer>& layer) {
  if (!file) {
    // Removing with a null file; when removal fails nothing is emitted and false is returned.
    if (!paletteOps::removeImage(*mDocument, layer))
      return false;
  } else {
    const auto chosen = paletteOps::chooseImageFile(*mDocument, layer, *file);
    const QString name = QString::fromStdString(file->filename().string());
    // A file the reader rejects is reported with its reason, and nothing is emitted.
    if (!chosen) {
      mQuestions.tell(tr("The file \"%1\" could not be used as the layer's image.").arg(name),
                      QString::fromStdString(chosen.error().message));
      return false;
    }
    afterImageChange();
    // The image was set, but the user is told that the file is shown as a document page.
    if (*chosen == imageStorage::chosenPicture::documentPage)
      mQuestions.tell(tr("%1 is not a picture; it is shown as a document page").arg(name),
                      QString());
    return true;
  }
  afterImageChange();
  return true;
}

void DocumentController::reloadImageFile(const std::shared_ptr<IRTargetLayer>& layer) {
  // A null layer gives an empty ID; a missing record or an empty entry ends the reload silently.
  const auto id = layer ? layer->value("imageID").toString("") : "";
  const auto* record = mDocument->imageStore.find(id);
  if (!record || !*record)
    return;
  using state = paletteOps::reloadSource::state;
  const auto source = paletteOps::findReloadSource(**record);
  const QString name = QString::fromStdString(source.recordedName);
  // Each outcome of the reload search ends in one of three ways: a message, a silent reload, or a
  // reload followed by a message.
  switch (source.what) {
  case state::none:
    mQuestions.tell(tr("The image \"%1\" has no file to reload from.").arg(name),
                    tr("It was pasted, or its file was never recorded. Choose a file to "
                       "replace it."));
    return;
  case state::gone:
    mQuestions.tell(
        tr("The file of the image \"%1\" is gone.").arg(name),
        tr("It is no longer where it was chosen: it was moved to another folder, renamed and "
           "moved, or deleted. The image stays as it is; choose the file again to reload it.") +
            (source.detail.empty() ? QString() : "\n\n" + QString::fromStdString(source.detail)));
    return;
  case state::unchanged:
  case state::edited:
    // Any failure is reported inside setImageForLayerFromFile, so nothing is added here.
    setImageForLayerFromFile(source.file, layer);
    return;
  case state::replaced:
  case state::moved:
    // The move or replacement is told only after the reload worked, and it names the file actually
    // used.
    if (!setImageForLayerFromFile(source.file, layer))
      return;
    mQuestions.tell(
        source.what == state::moved ? tr("The file of the image \"%1\" was moved.").arg(name)
                                    : tr("The file of the image \"%1\" was replaced.").arg(name),
        (source.what == state::moved
             ? tr("It was found under its new name, and the image was reloaded from \"%1\".")
             : tr("Another file now stands at its place; the image was reloaded from that file, "
                  "\"%1\"."))
            .arg(QString::fromStdString(source.file->string())));
    return;
  }
}

void DocumentController::dropFiles(const QMimeData* data,
                                   const std::shared_ptr<IRUserImageLayer>& layer) {
  if (!data || !layer)
    return;
  // Only the first local file URL is used; others are skipped, and a drop without any local file
  // does nothing.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) {
      // The palette's image well and a drop share one way in: the reader's reason when it
      // fails.
      setImageForLayerFromFile(std::filesystem::path(url.toLocalFile().toStdString()), layer);
      return;
    }
}

QMimeData* DocumentController::copyCurrentTarget() const {
  return editorClipboard::copyCurrentTarget(*mDocument);
}

bool DocumentController::pasteStyle(const QMimeData* data) {
  if (!editorClipboard::pasteStyle(*mDocument, data))
    return false;
  emit styleChanged();
  emit layersChanged();
  emit contentChanged();
  return true;
}

bool DocumentController::pastePicture(const QMimeData* data) {
  const auto layer = currentLayer();
  // Pictures paste only into a user image layer; any other current layer, or none, refuses.
  if (!layer || layer->kind() != IRKeys::layerType::userImage || !data)
    return false;
  // The platform's image data is tried first, then raw PNG bytes, for clipboards that offer only
  // those.
  QImage picture = qvariant_cast<QImage>(data->imageData());
  if (picture.isNull() && data->hasFormat("image/png"))
    picture.loadFromData(data->data("image/png"), "PNG");
  // The shared pointer is downcast statically, which is sound only because of the kind check
  // above.
  if (!editorClipboard::pastePicture(*mDocument, std::static_pointer_cast<IRUserImageLayer>(layer),
                                     picture))
    return false;
  afterImageChange();
  return true;
}

void DocumentController::replaceStyleSheet(const std::vector<std::shared_ptr<IRFiller>>& fills) {
  // Two signals follow: one refreshes the palette's list of fills, the other redraws the previews.
  mDocument->replaceStyleSheet(fills); // one undo step
  emit fillTableChanged();
  emit contentChanged();
}
