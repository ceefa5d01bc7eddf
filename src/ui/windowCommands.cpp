// The document window's menu commands, each with the rule that enables it.
#include "model/IRDocument.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "ui/DocumentController.h"
#include "ui/DocumentWindow.h"
#include "ui/editorClipboard.h"
#include "ui/iconEditorCanvas.h"
#include "ui/windowCommand.h"

#include <QApplication>
#include <QClipboard>

namespace {

// This is the enable rule for commands that are available whenever the window is.
bool always() {
  return true;
}

} // namespace

// The commands capture the window and its controller by reference, so they are only valid while
// the window lives. Revert needs both a file and unsaved changes.
std::vector<windowCommand> fileCommands(DocumentWindow& window) {
  DocumentController& c = window.controller();
  return {
      {menuItem::fileClose, always, [&window] { window.close(); }},
      {menuItem::fileSave, always, [&c] { c.saveToOwnFile(); }},
      {menuItem::fileSaveAs, always, [&c] { c.save(std::nullopt); }},
      {menuItem::fileRevert, [&c] { return c.hasFile() && c.isChanged(); },
       [&c] { c.askAndRevert(); }},
      {menuItem::fileBuildAll, always, [&c] { c.buildAllSelected(); }},
      {menuItem::fileBuildCurrentIconOnly, always, [&c] { c.buildCurrentOnly(); }},
      {menuItem::fileApply, always, [&c] { c.applyToFolder(); }},
      {menuItem::fileExport, always, [&c] { c.exportAsBitmap(); }},
  };
}

std::vector<windowCommand> editCommands(DocumentWindow& window) {
  DocumentController& c = window.controller();
  const auto hasTarget = [&c] { return c.currentTarget() != nullptr; };
  // The current layer can be clipped to the one below it: it is not the bottom layer.
  const auto clippable = [&c] {
    const auto layer = c.currentLayer();
    const auto target = c.currentTarget();
    // The bottom layer is layer(0) and has nothing below it. The checked rule of Clip to Layer
    // Below runs this first, so currentLayer() is known to be non-null before clippedToPrevious()
    // is read.
    return layer && target && target->layerCount() > 1 && target->layer(0) != layer;
  };
  return {
      {menuItem::editUndo, [&c] { return c.document().undo->undoAvailable(); }, [&c] { c.undo(); },
       nullptr, [&c] { return c.undoCaption(); }},
      {menuItem::editRedo, [&c] { return c.document().undo->redoAvailable(); }, [&c] { c.redo(); },
       nullptr, [&c] { return c.redoCaption(); }},
      {menuItem::editCopy, hasTarget,
       [&c, &window] {
         // A null copy leaves the clipboard as it was. The menus are refreshed either way, so
         // their rules are asked again.
         if (QMimeData* copied = c.copyCurrentTarget())
           QApplication::clipboard()->setMimeData(copied);
         emit window.menusNeedUpdate();
       }},
      {menuItem::editPaste,
       [&c] {
         // Pasting a picture needs a user image layer to receive it and a picture on the
         // clipboard.
         const auto layer = c.currentLayer();
         return layer && layer->kind() == IRKeys::layerType::userImage &&
                editorClipboard::hasPicture(QApplication::clipboard()->mimeData());
       },
       [&c] { c.pastePicture(QApplication::clipboard()->mimeData()); }},
      {menuItem::editPasteIconStyle,
       [&c] {
         return c.currentTarget() &&
                editorClipboard::hasStyle(QApplication::clipboard()->mimeData());
       },
       [&c] { c.pasteStyle(QApplication::clipboard()->mimeData()); }},
      {menuItem::editClipToLayerBelow, clippable,
       [&c] { c.toggleClipToPrevious(c.currentLayer()); },
       [&c, clippable] { return clippable() && c.currentLayer()->clippedToPrevious(); }},
  };
}

std::vector<windowCommand> viewCommands(DocumentWindow& window) {
  iconEditorCanvas* canvas = window.editorCanvas();
  // size builds a checked rule and setSize an action for one point size. The canvas pointer is
  // captured by value, the window by reference.
  const auto size = [canvas](int points) {
    return [canvas, points] { return canvas->editorSize() == points; };
  };
  const auto setSize = [&window](int points) {
    return [&window, points] { window.setEditorSize(points); };
  };
  // Zoom to 100% sets and checks 512, the same as the 512 preview item. Zoom In and Zoom Out stop
  // at 1024 and 128, the largest and smallest preview sizes listed.
  return {
      {menuItem::viewStyleSheetEditor, always, [&window] { window.editStyleSheet(); }},
      {menuItem::viewPreviewSize1024, always, setSize(1024), size(1024)},
      {menuItem::viewPreviewSize512, always, setSize(512), size(512)},
      {menuItem::viewPreviewSize256, always, setSize(256), size(256)},
      {menuItem::viewPreviewSize128, always, setSize(128), size(128)},
      {menuItem::viewZoomTo100, always, setSize(512), size(512)},
      {menuItem::viewZoomToFit, always,
       [&window, canvas] { window.setEditorSize(canvas->iconSizeToFit()); }},
      {menuItem::viewZoomIn, [canvas] { return canvas->editorSize() < 1024; },
       [&window] { window.zoom(true); }},
      {menuItem::viewZoomOut, [canvas] { return canvas->editorSize() > 128; },
       [&window] { window.zoom(false); }},
      {menuItem::viewFullScreen, always,
       [&window] { window.isFullScreen() ? window.showNormal() : window.showFullScreen(); },
       nullptr,
       [&window] {
         // The caption names what the command will do next, matching the toggle in its action.
         return window.isFullScreen() ? DocumentWindow::tr("Exit Full Screen")
                                      : DocumentWindow::tr("Enter Full Screen");
       }},
  };
}
