#pragma once

#include "base/Value.h"
#include "ui/menuHost.h"
#include "ui/sheet.h"

#include <QImage>
#include <QMainWindow>
#include <QTimer>

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class buttonPanel;
class cvNotificationListener;
class exportOptionsPanel;
class iconButton;
class iconEditorCanvas;
class PropertiesPalette;
class IRDocument;
class IRIconDescription;
class IRTargetDescription;
class IRTargetLayer;
class IRTargetStyle;
class IRUserImageLayer;
class QMimeData;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QToolButton;
class progressWindow;
class BuildEngine;
class styleSheetEditor;
struct Error;

// The document window: edits one design document. It owns the document (the model, its
// undo history and package), shows its icons, targets and styles as button lists, the
// current target in the editor canvas and the layers of the current target, turns the user's
// actions into the model's undoable operations, keeps every view up to date through one
// coalescing timer, and decides what happens to unsaved work when it closes.
class DocumentWindow : public QMainWindow, public menuHost {
  Q_OBJECT
public:
  explicit DocumentWindow(QWidget* parent = nullptr);
  ~DocumentWindow() override;

  // Filling the window: a new document from the templates, or a package.
  void newFile();
  bool openFile(const std::filesystem::path& package);
  // Saves to the file, or asks for one when there is none. False when nothing was written.
  bool save(const std::optional<std::filesystem::path>& file);
  // Reloads the document from its file, dropping the changes.
  bool revert();
  // The closing rules; true when the window may close. `quitting` says the application is
  // quitting (preview mode then does not keep the window open).
  bool mayClose(bool quitting);

  IRDocument& document() { return *mDocument; }
  const std::vector<iconButton*>& iconList() const { return mIconList; }
  const std::vector<iconButton*>& targetList() const { return mTargetList; }
  const std::vector<iconButton*>& styleList() const { return mStyleList; }
  std::shared_ptr<IRTargetDescription> currentTarget() const;
  iconEditorCanvas* editorCanvas() const { return mEditorCanvas; }
  // Fast drawing while the user drags on the canvas. It comes on only when the "Optimize when
  // dragging" preference allows it and the screen is double-density; the canvas's renderings
  // then carry it in their own options, so a build running meanwhile draws as always.
  void setOptimizeForSpeed(bool on);
  bool optimizeForSpeed() const { return mOptimizeForSpeed; }
  QListWidget* layersList() const { return mLayersList; }
  QWidget* iconPanel() const;
  bool iconRowExpanded() const { return mIconRowExpanded; }
  // The document's name with the document extension hidden; "Untitled" without a file.
  QString documentName() const;
  bool hasFile() const;

  // Removing a button from a list, asking first when `ask` (the "last remaining" refusal and
  // the confirmation); removal is an undo step.
  void iconListItemRemove(int index, bool ask);
  void targetListItemRemove(int index, bool ask);
  void styleListItemRemove(int index);

  // Redraws the canvas now and restarts the coalescing timer.
  void updateVisiblePreviews();
  void updateStyleIcons();
  void updateOptionsLayerList();
  // The layer of the selected row of the layer list, or none.
  std::shared_ptr<IRTargetLayer> currentLayer() const;
  // The properties palette follows the current layer: whatever changes the layer selection
  // calls this.
  void currentLayerChanged();
  PropertiesPalette* layerProperties() const { return mPalette; }
  // Puts an image file into a user image layer (no file: takes its picture out); says why
  // when the file cannot be used, and changes nothing then. True on success.
  bool setImageForLayerFromFile(const std::optional<std::filesystem::path>& file,
                                const std::shared_ptr<IRTargetLayer>& layer);
  // Reloads the layer's image from the file it was chosen from, telling when that file moved,
  // was replaced or is gone.
  void reloadImageFile(const std::shared_ptr<IRTargetLayer>& layer);
  // Opens the style sheet editor on the document's fill table; its Save is one undo step.
  void editStyleSheet();
  // The image open panel (tests answer without a dialog); nothing for Cancel.
  std::function<std::optional<std::filesystem::path>()> askImageFile;

  // Writes an untitled document with changes into its auto-save package in the support
  // folder (done every 30 seconds and when the application loses the focus).
  bool autoSaveNow() { return autoSaveIfUntitled(); }

  QString backgroundName() const;
  void setBackgroundName(const QString& name);

  // The style button's "Reset style": forgets the user's version of the style; the selected
  // style is applied afresh (undoable).
  void resetStyleButton(iconButton* button);

  // The "riraZurudede.exportThisIcon" request of this window's build commands.
  void buildAllSelected();
  void buildCurrentOnly();

  // menuHost
  void enableMenuItems(menuEnabler& menus) override;
  bool runMenuItem(menuItem item) override;
  // The undo and redo captions the Edit menu shows.
  QString undoCaption() const;
  QString redoCaption() const;

  // How the window asks its questions (tests answer without a dialog).
  sheetPresenter presentSheet;
  // The file chosen in a save panel for the suggested name, or nothing for Cancel.
  std::function<std::optional<std::filesystem::path>(const QString& suggestedName)> askSaveLocation;
  // A folder for a build, or nothing for Cancel.
  std::function<std::optional<std::filesystem::path>()> askBuildFolder;

  // --- Building, applying and exporting (DocumentWindowBuild.cpp). The hooks below replace the
  // window's own dialogs (tests answer without one); unset, the dialogs are shown.
  // The one file of a one-file build, given the suggested name and the file type's filter.
  std::function<std::optional<std::filesystem::path>(const QString& suggestedName,
                                                     const QString& filter)>
      askBuildFile;
  // The folder "Apply selected icon to a folder..." puts the icon on.
  std::function<std::optional<std::filesystem::path>()> askApplyFolder;
  // The bitmap export's save panel: given the settings it shows (nil the first time) and the
  // suggested name, the chosen file and the panel's settings.
  std::function<std::optional<std::pair<std::filesystem::path, DictionaryPtr>>(
      const DictionaryPtr& settings, const QString& suggestedName)>
      askBitmapFile;
  // Shows items in the file manager (default: desktopServices::revealItems).
  std::function<void(const std::vector<std::filesystem::path>& items)> revealItems;

  // Puts the target's icon on a file, folder or disk; a refusal is told in a sheet.
  bool applyIconToFile(const std::filesystem::path& item,
                       const std::shared_ptr<IRTargetDescription>& target);
  // "Apply selected icon to a folder...": the current target's icon on a chosen folder, then
  // shown in the file manager.
  void applyToFolderCommand();
  // "Export as Bitmap...".
  void exportAsBitmapCommand();
  // The export options panel of a target button, opened as its popup (the button stays
  // locked while it is open). Null for targets without a panel.
  exportOptionsPanel* showExportOptions(iconButton* button);
  // The progress window of the running build, if any.
  progressWindow* buildProgressWindow() const;
  std::shared_ptr<BuildEngine> buildEngine() const { return generator; }

  QTimer coalescedUpdateTimer;
  // How many times the coalescing timer fired (its work is the style button and the
  // previews that follow).
  int coalescedUpdates() const { return mCoalescedUpdates; }

  // Texts of the window.
  static QString kCaptionIcon() { return tr("Icon"); }
  static QString kCaptionTarget() { return tr("Target"); }
  static QString kCaptionStyles() { return tr("Style"); }
  static QString kCaptionLayers() { return tr("Layers"); }
  static QString kCaptionBuildIcons() { return tr("Build icons"); }
  static QString kCaptionBuildAllIcons() { return tr("Build all selected icons..."); }
  static QString kCaptionBuildCurrentIconOnly() { return tr("Build current icon only..."); }
  static QString kCaptionApplyToFolder() { return tr("Apply selected icon to a folder..."); }
  static QString kCaptionBackground() { return tr("Background"); }
  static QString kCaptionSetAsDefault() { return tr("Set as default"); }
  static QString kCaptionOptimizeWhenDragging() { return tr("Optimize when dragging"); }
  static QString kCaptionAddLayer() { return tr("Add a new layer to this icon"); }
  static QString kCaptionEditEffects() { return tr("Edit the layer effects"); }
  static QString kCaptionDeleteLayer() { return tr("Delete the selected layer"); }
  static QString kCaptionSelectExportFolder() {
    return tr("Select the folder where you'd like the icons exported to.");
  }

  // The backgrounds the preview menu offers: (caption, picture name).
  static const std::vector<std::pair<QString, QString>>& backgrounds();

  // Settings the application owns; the window reads them through these.
  static std::function<QString()> defaultBackgroundName;
  static std::function<void(const QString&)> setDefaultBackgroundName;
  static std::function<bool()> canOptimizeForSpeed;
  static std::function<void(bool)> setCanOptimizeForSpeed;
  static std::function<bool()> closeAlwaysConfirmsChanges;

signals:
  // The window's state changed in a way the menus show (undo, selection, file, changes).
  void menusNeedUpdate();
  // A new document was asked for from this window (keyboard shortcut of the application).
  void coalescedUpdateFired();
  // A bitmap export finished (saved or not).
  void bitmapExported(bool saved);
  // The style sheet editor was opened as a sheet of this window.
  void styleSheetEditorOpened(styleSheetEditor* editor);

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  friend class DocumentWindowTestAccess;
  class backgroundView;

  void buildControls();
  void buildPalette(QWidget* place);
  void showDocumentInPalette();
  void layoutRegions();
  void wireDocument();
  void showDocument();
  void fillIconList();
  void fillTargetList();
  void fillStyleList();
  void layoutIconRow(bool expanded);
  void layoutTargetColumn();
  void layoutStyleRow();
  void clearButtons(std::vector<iconButton*>& list);
  void recordListItemRemove(std::vector<iconButton*>& list, int index, bool ask, bool isIcon);
  iconButton* makeButton(QWidget* panel, QSize size, int pictureSize);
  void refreshButtonPictures();
  QImage buttonPicture(const std::shared_ptr<IRIconDescription>& icon, int points) const;

  void iconClicked(iconButton* button);
  void targetClicked(iconButton* button);
  void styleClicked(iconButton* button);
  void styleRightClicked(iconButton* button, const QPoint& where);
  void recordRightClicked(iconButton* button, const QPoint& where, bool isIcon);
  void selectButton(std::vector<iconButton*>& list, iconButton* chosen);
  void undoChanged(int reason);
  void coalescedUpdateShot();
  void markChanged();
  void updateTitle();
  void notificationReceived(const std::string& name, const std::any& value1,
                            const std::any& value2);
  void startBuild(const std::vector<std::shared_ptr<IRTargetDescription>>& targets);
  // The options button and file drops of a target button.
  void wireTargetButton(iconButton* button);
  void reveal(const std::vector<std::filesystem::path>& items);
  // A sheet saying what failed: the message, the error's text and the advice.
  void tellFailure(const QString& message, const Error& error, const QString& advice = {});

  void showAddLayerMenu();
  void showEffectsMenu();
  void confirmDeleteLayer();
  void layerSelectionChanged();
  void layerItemChanged(QListWidgetItem* item);
  void updateLayerToolbar();
  void showPreviewMenu();
  void setEditorSize(int points);
  void zoom(bool in);
  void toggleClipToPrevious();
  bool autoSaveIfUntitled();

  // The canvas's events, the layer list's gestures, the clipboard and dropped files
  // (DocumentWindowCanvas.cpp).
  void wireCanvas();
  void canvasLayerChanged();
  std::shared_ptr<IRUserImageLayer> collectDropLayer() const;
  void canvasDrop(const QMimeData* item, const std::shared_ptr<IRUserImageLayer>& layer);
  void layerRowMoved(int from, int to);
  void layerClipClicked(int row);
  // The layer of a row of the layer list, or none.
  std::shared_ptr<IRTargetLayer> layerOfRow(int row) const;
  void copyToClipboard();
  void pasteIconStyle();
  void pastePicture();
  void enableCanvasMenuItems(menuEnabler& menus);
  bool canvasMenuAction(menuItem item);

  std::unique_ptr<IRDocument> mDocument;
  std::shared_ptr<cvNotificationListener> mListener;
  std::shared_ptr<BuildEngine> generator;

  backgroundView* mBackground = nullptr;
  buttonPanel* mIconPanel = nullptr;
  buttonPanel* mTargetPanel = nullptr;
  buttonPanel* mStylePanel = nullptr;
  QScrollArea* mStyleScroll = nullptr;
  QWidget* mStyleStrip = nullptr;
  QPushButton* mBuildMenu = nullptr;
  QToolButton* mPreviewButton = nullptr;
  iconEditorCanvas* mEditorCanvas = nullptr;
  QWidget* mLayersBox = nullptr;
  QListWidget* mLayersList = nullptr;
  QWidget* mLayerToolbar = nullptr;
  std::vector<QToolButton*> mLayerSegments;
  QWidget* mLayerProperties = nullptr;
  PropertiesPalette* mPalette = nullptr;
  std::vector<QWidget*> hideableControls;

  std::vector<iconButton*> mIconList;
  std::vector<iconButton*> mTargetList;
  std::vector<iconButton*> mStyleList;
  bool mIconRowExpanded = false;
  bool mFillingLayers = false;
  bool mSized = false;
  bool mOptimizeForSpeed = false;
  // Messages and questions the document's storage put to the user (a failure it told about
  // is not told again).
  int mMessagesShown = 0;
  int mCoalescedUpdates = 0;
  QTimer autoSaveTimer;
  bool mAutoSavedSinceChange = true;
};
