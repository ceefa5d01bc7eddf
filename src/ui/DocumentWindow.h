#pragma once

#include "ui/editorQuestions.h"
#include "ui/editorSettings.h"
#include "ui/menuHost.h"
#include "ui/windowCommand.h"

#include <QImage>
#include <QMainWindow>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class BuildEngine;
class DocumentController;
class IRDocument;
class IRTargetDescription;
class IRTargetLayer;
class IconRow;
class LayersPanel;
class PropertiesPalette;
class QListWidget;
class QToolButton;
class StyleRow;
class TargetColumn;
class iconButton;
class iconEditorCanvas;
class progressWindow;
class styleSheetEditor;

// The document window: the views of one document joined to its controller. The icon row,
// the target column with the build menu, the style row, the layers with their toolbar, the
// canvas in the middle and the properties palette each follow the controller's signals and
// turn the user's gestures into its calls; the window lays them out, keeps the previews of a
// burst of edits to one refresh, and answers the menu bar through its commands.
class DocumentWindow : public QMainWindow, public menuHost {
  Q_OBJECT
public:
  explicit DocumentWindow(editorSettings settings = {}, QWidget* parent = nullptr);
  ~DocumentWindow() override;

  DocumentController& controller() { return *mController; }
  IRDocument& document();
  // How the window asks its questions; tests replace the members to answer without dialogs.
  editorQuestions questions;

  // Filling the window.
  void newFile();
  bool openFile(const std::filesystem::path& package);

  // The views.
  IconRow* iconRow() const { return mIconRow; }
  TargetColumn* targetColumn() const { return mTargetColumn; }
  StyleRow* styleRow() const { return mStyleRow; }
  LayersPanel* layersPanel() const { return mLayersPanel; }
  iconEditorCanvas* editorCanvas() const { return mEditorCanvas; }
  PropertiesPalette* layerProperties() const { return mPalette; }
  const std::vector<iconButton*>& iconList() const;
  const std::vector<iconButton*>& targetList() const;
  const std::vector<iconButton*>& styleList() const;
  QListWidget* layersList() const;
  std::shared_ptr<IRTargetDescription> currentTarget() const;
  std::shared_ptr<IRTargetLayer> currentLayer() const;

  // Fast drawing while the user drags on the canvas. It comes on only when the "Optimize when
  // dragging" preference allows it and the screen is double-density; the canvas's renderings
  // then carry it in their own options, so a build running meanwhile draws as always.
  void setOptimizeForSpeed(bool on);
  bool optimizeForSpeed() const { return mOptimizeForSpeed; }

  // Redraws the canvas now and restarts the coalescing timer.
  void updateVisiblePreviews();
  // Opens the style sheet editor on the document's fill table; its Save is one undo step.
  void editStyleSheet();
  // The preview button's menu: backgrounds, "Set as default", fast drawing.
  void showPreviewMenu();
  void setEditorSize(int points);
  void zoom(bool in);
  // The progress window of the running build, if any.
  progressWindow* buildProgressWindow() const;

  // The backgrounds the preview menu offers: (caption, picture name).
  static const std::vector<std::pair<QString, QString>>& backgrounds();

  // menuHost
  void enableMenuItems(menuEnabler& menus) override;
  bool runMenuItem(menuItem item) override;

  QTimer coalescedUpdateTimer;
  // How many times the coalescing timer fired.
  int coalescedUpdates() const { return mCoalescedUpdates; }

  // Texts of the window.
  static QString kCaptionBackground() { return tr("Background"); }
  static QString kCaptionSetAsDefault() { return tr("Set as default"); }
  static QString kCaptionOptimizeWhenDragging() { return tr("Optimize when dragging"); }
  static QString kCaptionSelectExportFolder() {
    return tr("Select the folder where you'd like the icons exported to.");
  }

signals:
  // The window's state changed in a way the menus show (undo, selection, file, changes).
  void menusNeedUpdate();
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
  class backgroundView;

  void askWithDialogs();
  void buildViews();
  void buildPalette(QWidget* place);
  void wireCanvas();
  void wireController();
  void layoutRegions();
  void coalescedUpdateShot();
  void updateTitle();
  void showBackground();
  // Runs `change` with the canvas playing the transition from what it showed before.
  void animated(const std::function<void()>& change);

  std::unique_ptr<DocumentController> mController;
  std::vector<windowCommand> mCommands;

  backgroundView* mBackground = nullptr;
  IconRow* mIconRow = nullptr;
  TargetColumn* mTargetColumn = nullptr;
  StyleRow* mStyleRow = nullptr;
  LayersPanel* mLayersPanel = nullptr;
  QToolButton* mPreviewButton = nullptr;
  iconEditorCanvas* mEditorCanvas = nullptr;
  QWidget* mPaletteBox = nullptr;
  PropertiesPalette* mPalette = nullptr;

  bool mSized = false;
  bool mOptimizeForSpeed = false;
  int mCoalescedUpdates = 0;
};
