#pragma once

#include <QString>

// The items of the menu bar that windows handle, named as the menu bar names them.
enum class menuItem : int {
  FileNew,
  FileOpen,
  FileClose,
  fileCloseAll,
  FileSave,
  FileSaveAs,
  FileRevert,
  FileExport,
  FileBuildAll,
  FileBuildcurrenticononly,
  FileApply,
  FileQuit,
  EditUndo,
  EditRedo,
  EditCut,
  EditCopy,
  EditPaste,
  EditPasteiconstyle,
  EditClear,
  EditSelectAll,
  ViewStyleSheeteditor,
  EditLayerMasked,
  viewOverWatch,
  viewPreviewSize1024,
  viewPreviewSize512,
  viewPreviewSize256,
  viewPreviewSize128,
  viewZoomTo100,
  ViewZoomtofit,
  ViewZoomIn,
  ViewZoomOut,
  viewFullScreen,
  WindowMinimize,
  WindowZoom,
  WindowBringAllToFront,
  HelpAboutThisApp,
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
  virtual void EnableMenuItems(menuEnabler& menus) = 0;
  // False when the window does not handle the item.
  virtual bool MenuAction(menuItem item) = 0;
};
