#pragma once

#include <QString>

// The items of the menu bar that windows handle, named as the menu bar names them.
enum class menuItem : int {
  fileNew,
  fileOpen,
  fileClose,
  fileCloseAll,
  fileSave,
  fileSaveAs,
  fileRevert,
  fileExport,
  fileBuildAll,
  fileBuildCurrentIconOnly,
  fileApply,
  fileQuit,
  editUndo,
  editRedo,
  editCut,
  editCopy,
  editPaste,
  editPasteIconStyle,
  editClear,
  editSelectAll,
  viewStyleSheetEditor,
  editClipToLayerBelow,
  viewOverview,
  viewPreviewSize1024,
  viewPreviewSize512,
  viewPreviewSize256,
  viewPreviewSize128,
  viewZoomTo100,
  viewZoomToFit,
  viewZoomIn,
  viewZoomOut,
  viewFullScreen,
  windowMinimize,
  windowZoom,
  windowBringAllToFront,
  helpAbout,
};

// What a window may do to the menu bar while it is in front.
class menuEnabler {
public:
  virtual ~menuEnabler() = default;
  virtual void enable(menuItem item, bool enabled = true) = 0;
  virtual void check(menuItem item, bool checked) = 0;
  virtual void setCaption(menuItem item, const QString& caption) = 0;
};

// A window that handles menu items: it enables them by its rules before a menu shows (and
// whenever its state changes), and runs the ones chosen.
class menuHost {
public:
  virtual ~menuHost() = default;
  virtual void enableMenuItems(menuEnabler& menus) = 0;
  // False when the window does not handle the item.
  virtual bool runMenuItem(menuItem item) = 0;
};
