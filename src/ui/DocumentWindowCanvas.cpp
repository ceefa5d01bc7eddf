// The document window's side of the editor canvas and the layer list: recording the canvas's
// gestures for undo, dropped image files, reordering and clipping from the list, and the
// clipboard commands.
#include "model/IRDocument.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRUserImageLayer.h"
#include "ui/DocumentWindow.h"
#include "ui/editorClipboard.h"
#include "ui/iconEditorCanvas.h"
#include "ui/layerList.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>

void DocumentWindow::wireCanvas() {
  mEditorCanvas->drawIcon = [this](editorRendering& rendering, const QRectF& area,
                                   const QRectF& visible, qreal ratio) {
    // The speed flag is read at each render, so every rendering carries the setting that is
    // current when it draws.
    return rendering.render(*mDocument, area, visible, ratio, mOptimizeForSpeed);
  };
  mEditorCanvas->currentLayer = [this] { return currentLayer(); };
  mEditorCanvas->layerChanged = [this] { canvasLayerChanged(); };
  mEditorCanvas->optimizeForSpeed = [this](bool on) { setOptimizeForSpeed(on); };
  mEditorCanvas->collectDropLayer = [this] { return collectDropLayer(); };
  mEditorCanvas->dropObject = [this](const QMimeData* item, Qt::DropAction,
                                     const std::shared_ptr<IRUserImageLayer>& layer) {
    canvasDrop(item, layer);
  };
  auto* list = static_cast<layerList*>(mLayersList);
  connect(list, &layerList::rowMoved, this, &DocumentWindow::layerRowMoved);
  connect(list, &layerList::clipClicked, this, &DocumentWindow::layerClipClicked);
  // Files dropped on a row go to that row's layer only when it is a picture layer; drops on any
  // other row are ignored.
  connect(list, &layerList::filesDropped, this, [this](int row, const QMimeData* files) {
    const auto layer = layerOfRow(row);
    if (layer && layer->kind() == IRKeys::layerType::userImage)
      canvasDrop(files, std::static_pointer_cast<IRUserImageLayer>(layer));
  });
  // Selecting the row first sends the delete through the same path the toolbar uses, which acts on
  // the current row.
  connect(list, &layerList::deleteRequested, this, [this](int row) {
    mLayersList->setCurrentRow(row);
    confirmDeleteLayer(); // the toolbar's rule: never the only layer
  });
}

// Nothing is recorded unless there is a current layer and the canvas holds the dimensions it
// captured when the gesture began.
void DocumentWindow::canvasLayerChanged() {
  const auto layer = currentLayer();
  const DictionaryPtr& before = mEditorCanvas->originalLayerDimensions();
  if (!layer || !before)
    return;
  // One step for the whole gesture; recording it marks the document changed. Undo writes back
  // only the keys the step holds, so placement keys the layer lacked before are recorded with
  // the values they stood for.
  const IRTargetLayer unplaced(Dictionary::make(), false); // reads every key as its default
  // For example, if the layer stored only "scale" before the drag, the step also records centerX,
  // centerY and rotation at their defaults. Undo then puts those back instead of leaving the
  // dragged values in place.
  const std::pair<const char*, double> defaults[] = {{"centerX", unplaced.centerX()},
                                                     {"centerY", unplaced.centerY()},
                                                     {"scale", unplaced.layerScale()},
                                                     {"rotation", unplaced.rotation()}};
  // The step gets its own copy, so filling in defaults leaves the canvas's dictionary untouched.
  DictionaryPtr kept = IRKeys::clone(before);
  for (const auto& [key, value] : defaults)
    if (!kept->find(key))
      kept->set(key, value);
  layer->storeUndo(kUndoKeyLayerDimensions, kept);
  updateVisiblePreviews();
}

std::shared_ptr<IRUserImageLayer> DocumentWindow::collectDropLayer() const {
  const auto isUserImage = [](const std::shared_ptr<IRTargetLayer>& layer) {
    return layer && layer->kind() == IRKeys::layerType::userImage;
  };
  if (const auto layer = currentLayer(); isUserImage(layer))
    return std::static_pointer_cast<IRUserImageLayer>(layer);
  // Else the frontmost picture layer of the target.
  if (const auto target = mDocument->currentTarget()) {
    const IRLayerList& layers = target->allLayers();
    // The scan runs from the last layer to the first, because the last layer is frontmost, and it
    // skips hidden layers. If no visible picture layer exists, the result is null.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
      if (isUserImage(*it) && !(*it)->hidden())
        return std::static_pointer_cast<IRUserImageLayer>(*it);
  }
  return nullptr;
}

void DocumentWindow::canvasDrop(const QMimeData* item,
                                const std::shared_ptr<IRUserImageLayer>& layer) {
  if (!item || !layer)
    return;
  QString file;
  // Only the first local file URL is used; any others in the drop are ignored.
  for (const QUrl& url : item->urls())
    if (url.isLocalFile()) {
      file = url.toLocalFile();
      break;
    }
  if (file.isEmpty())
    return;
  // The palette's image well and a drop share one way in: the reader's reason when it fails.
  setImageForLayerFromFile(std::filesystem::path(file.toStdString()), layer);
}

// --- Layer list gestures

void DocumentWindow::layerRowMoved(int from, int to) {
  // List rows run in the reverse of the document's layer order. With 4 layers, moving row 0 to row
  // 2 becomes moveLayer(3, 1). Out-of-range rows and a move onto the same row are ignored.
  const int n = mLayersList->count();
  if (from < 0 || to < 0 || from >= n || to >= n || from == to)
    return;
  mDocument->moveLayer(n - from - 1, n - to - 1);
  updateOptionsLayerList();
  // The moved row is selected again after the list has been refreshed.
  mLayersList->setCurrentRow(to);
  updateVisiblePreviews();
}

std::shared_ptr<IRTargetLayer> DocumentWindow::layerOfRow(int row) const {
  const auto target = mDocument->currentTarget();
  const int n = mLayersList->count();
  // A count mismatch between the list and the target gives null, so a list that is out of date
  // never maps a row to the wrong layer. Row r maps to layer n-1-r.
  if (!target || row < 0 || row >= n || n != int(target->layerCount()))
    return nullptr;
  return target->layer(n - 1 - row);
}

void DocumentWindow::layerClipClicked(int row) {
  // The bottom row is the first layer, which has nothing below it to clip to, so clicks on it are
  // ignored.
  const auto layer = row < mLayersList->count() - 1 ? layerOfRow(row) : nullptr;
  if (!layer)
    return;
  layer->setValue("clipped", !layer->clippedToPrevious());
  // The row's clip flag is updated in place, so the list shows the change without being rebuilt.
  if (QListWidgetItem* item = mLayersList->item(row))
    item->setData(layerList::kClippedRole, layer->clippedToPrevious());
  updateVisiblePreviews();
}

// --- Clipboard

void DocumentWindow::copyToClipboard() {
  // The clipboard is replaced only when the copy produced data; the menus are refreshed in either
  // case.
  if (QMimeData* copied = editorClipboard::copyCurrentTarget(*mDocument))
    QApplication::clipboard()->setMimeData(copied);
  emit menusNeedUpdate();
}

void DocumentWindow::pasteIconStyle() {
  // If the paste fails, no views are refreshed.
  if (!editorClipboard::pasteStyle(*mDocument, QApplication::clipboard()->mimeData()))
    return;
  updateOptionsLayerList();
  updateVisiblePreviews();
  updateStyleIcons();
}

void DocumentWindow::pastePicture() {
  const auto layer = currentLayer();
  // A picture can be pasted only into a picture layer.
  if (!layer || layer->kind() != IRKeys::layerType::userImage)
    return;
  const QImage picture = QApplication::clipboard()->image();
  if (!editorClipboard::pastePicture(*mDocument, std::static_pointer_cast<IRUserImageLayer>(layer),
                                     picture))
    return;
  updateOptionsLayerList();
  updateVisiblePreviews();
  updateStyleIcons();
}

void DocumentWindow::enableCanvasMenuItems(menuEnabler& menus) {
  const QMimeData* clipboard = QApplication::clipboard()->mimeData();
  // These rules match the guards in the handlers. Copy needs a current target, Paste needs a
  // picture layer and a picture on the clipboard, and Paste Icon Style needs a target and a style
  // on the clipboard.
  menus.enable(menuItem::editCopy, mDocument->currentTarget() != nullptr);
  const auto layer = currentLayer();
  menus.enable(menuItem::editPaste, layer && layer->kind() == IRKeys::layerType::userImage &&
                                        editorClipboard::hasPicture(clipboard));
  menus.enable(menuItem::editPasteIconStyle,
               mDocument->currentTarget() && editorClipboard::hasStyle(clipboard));
}

bool DocumentWindow::canvasMenuAction(menuItem item) {
  switch (item) {
  case menuItem::editCopy:
    copyToClipboard();
    return true;
  case menuItem::editPaste:
    pastePicture();
    return true;
  case menuItem::editPasteIconStyle:
    pasteIconStyle();
    return true;
  // Any other item returns false, leaving it unhandled here.
  default:
    return false;
  }
}
