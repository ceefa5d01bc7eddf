// The document window's side of the properties palette and the style editors: the current
// layer, user images (choose, drop, reload, remove) and the fill table's editor.
#include "model/IRDocument.h"
#include "model/IRFiller.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetLayer.h"
#include "ui/DocumentWindow.h"
#include "ui/PropertiesPalette.h"
#include "ui/paletteOps.h"
#include "ui/styleSheetEditor.h"

#include <QFileDialog>
#include <QVBoxLayout>

namespace {

// The open panel's filter: every picture the core opens, then anything.
QString imageFilter() {
  return DocumentWindow::tr("Images (*.png *.tif *.tiff *.jpg *.jpeg *.gif *.bmp *.svg *.icns "
                            "*.ico *.jp2 *.pdf);;All files (*)");
}

} // namespace

void DocumentWindow::buildPalette(QWidget* place) {
  // The palette fills the given place edge to edge through a margin-free layout, with its own
  // border and background removed.
  mPalette = new PropertiesPalette(place);
  mPalette->setStyleSheet("#PropertiesPalette { border: none; background: transparent; }");
  auto* fill = new QVBoxLayout(place);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(mPalette);
  // Palette edits refresh the previews; a shared label edit marks the document changed; a request
  // to edit the style sheet opens the style sheet editor.
  connect(mPalette, &PropertiesPalette::valueChanged, this, &DocumentWindow::updateVisiblePreviews);
  connect(mPalette, &PropertiesPalette::sharedLabelChanged, this, &DocumentWindow::markChanged);
  connect(mPalette, &PropertiesPalette::editStyleSheet, this, &DocumentWindow::editStyleSheet);
  mPalette->setImageForLayer = [this](const std::optional<std::filesystem::path>& file,
                                      const std::shared_ptr<IRTargetLayer>& layer) {
    return setImageForLayerFromFile(file, layer);
  };
  mPalette->imageViaID = [this](const std::string& id) -> std::shared_ptr<IRImageContainer> {
    // An unknown ID yields null, as does an empty entry in the store.
    const auto* found = mDocument->imageStore.find(id);
    return found ? *found : nullptr;
  };
  mPalette->canReload = [](IRImageContainer& image) {
    // Reload is offered unless no source file can be found for the image at all.
    return paletteOps::findReloadSource(image).what != paletteOps::reloadSource::state::none;
  };
  mPalette->reloadImageFile = [this](const std::shared_ptr<IRTargetLayer>& layer) {
    reloadImageFile(layer);
  };
  mPalette->askImageFile = [this]() -> std::optional<std::filesystem::path> {
    // A question hook set on the window takes precedence; otherwise a window-modal file dialog is
    // shown.
    if (askImageFile)
      return askImageFile();
    // A sheet of this window: the other documents stay usable meanwhile.
    QFileDialog dialog(this, tr("Choose an image"), QString(), imageFilter());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
  };
}

void DocumentWindow::showDocumentInPalette() {
  // Both the palette's shared label settings and its colour style list are refreshed from the
  // document before the current layer is shown.
  mPalette->sharedLabelSettings = mDocument->sharedLabelSettings;
  mPalette->setAvailableColorStyles(&mDocument->styleSheet);
  currentLayerChanged();
}

void DocumentWindow::currentLayerChanged() {
  if (mPalette)
    mPalette->setCurrentLayer(currentLayer());
}

bool DocumentWindow::setImageForLayerFromFile(const std::optional<std::filesystem::path>& file,
                                              const std::shared_ptr<IRTargetLayer>& layer) {
  // A nullopt file means the image is to be removed from the layer; if removal fails, nothing is
  // refreshed.
  if (!file) {
    if (!paletteOps::removeImage(*mDocument, layer))
      return false;
  } else if (const QString why = paletteOps::chooseImageFile(*mDocument, layer, *file);
             !why.isEmpty()) {
    sheetRequest request;
    request.message = tr("The file \"%1\" could not be used as the layer's image.")
                          .arg(QString::fromStdString(file->filename().string()));
    request.explanation = why;
    request.actionCaption = tr("OK");
    request.showCancel = false;
    presentSheet(this, request);
    return false;
  }
  updateVisiblePreviews();
  updateOptionsLayerList(); // a hidden layer was shown: its box is ticked
  if (mPalette)
    mPalette->updateImageWell();
  updateStyleIcons();
  return true;
}

void DocumentWindow::reloadImageFile(const std::shared_ptr<IRTargetLayer>& layer) {
  // A null layer or an unknown image ID leaves nothing to reload, and the method returns silently.
  const auto id = layer ? layer->value("imageID").toString("") : "";
  const auto* record = mDocument->imageStore.find(id);
  if (!record || !*record)
    return;
  using state = paletteOps::reloadSource::state;
  const auto source = paletteOps::findReloadSource(**record);
  const QString name = QString::fromStdString(source.recordedName);
  sheetRequest request;
  request.actionCaption = tr("OK");
  request.showCancel = false;
  switch (source.what) {
  // Without a source file, or when the file is gone, the user is only told; the image stays as it
  // is.
  case state::none:
    request.message = tr("The image \"%1\" has no file to reload from.").arg(name);
    request.explanation = tr("It was pasted, or its file was never recorded. Choose a file to "
                             "replace it.");
    presentSheet(this, request);
    return;
  case state::gone:
    request.message = tr("The file of the image \"%1\" is gone.").arg(name);
    request.explanation =
        tr("It is no longer where it was chosen: it was moved to another folder, renamed and "
           "moved, or deleted. The image stays as it is; choose the file again to reload it.") +
        (source.detail.empty() ? QString() : "\n\n" + QString::fromStdString(source.detail));
    presentSheet(this, request);
    return;
  case state::unchanged:
  // When the file is at its recorded place, the image is reloaded without any message.
  case state::edited:
    setImageForLayerFromFile(source.file, layer);
    return;
  case state::replaced:
  case state::moved:
    // A replaced or moved file is reloaded first, and the user is told only if that reload worked,
    // naming the file used.
    if (!setImageForLayerFromFile(source.file, layer))
      return;
    request.message = source.what == state::moved
                          ? tr("The file of the image \"%1\" was moved.").arg(name)
                          : tr("The file of the image \"%1\" was replaced.").arg(name);
    request.explanation =
        (source.what == state::moved
             ? tr("It was found under its new name, and the image was reloaded from \"%1\".")
             : tr("Another file now stands at its place; the image was reloaded from that file, "
                  "\"%1\"."))
            .arg(QString::fromStdString(source.file->string()));
    presentSheet(this, request);
    return;
  }
}

void DocumentWindow::editStyleSheet() {
  // The editor deletes itself when closed, and open() returns immediately, so this window stays
  // usable while it is shown.
  auto* editor = new styleSheetEditor(this);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  editor->commit = [this](IRStyleSheet&, const std::vector<std::shared_ptr<IRFiller>>& fills) {
    mDocument->replaceStyleSheet(fills); // one undo step; the undo change marks the window
  };
  editor->editStyleSheet(&mDocument->styleSheet);
  editor->open();
  editor->dialTickler.start();
  emit styleSheetEditorOpened(editor);
}
