#pragma once

#include "model/IRKeys.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class IRFiller;
class QMenu;
class QPushButton;
class QScrollArea;
class styleEditor;

// The style sheet editor: a sheet showing every fill of a document's fill table as a tile.
// Tiles edit copies; Save puts the copies into the table (through `commit`) and announces
// "styleSheetEditor.changedSheet" with the table; Cancel leaves the table exactly as it was.
class styleSheetEditor : public QDialog {
  Q_OBJECT
public:
  explicit styleSheetEditor(QWidget* parent = nullptr);
  ~styleSheetEditor() override;

  // One tile per fill, in the table's order. The table is not owned.
  void editStyleSheet(IRStyleSheet* table);
  // Replaces the table's fills by the tiles' fills, in tile order. The default replaces them
  // in place; the document window makes it one undo step.
  std::function<void(IRStyleSheet& table, const std::vector<std::shared_ptr<IRFiller>>& fills)>
      commit;

  const std::vector<styleEditor*>& tiles() const { return mTiles; }
  // The tile menu's actions by tag ("swap", "dupe", "remove"), and the menu itself.
  void performAction(styleEditor* tile, const QString& tag);
  QMenu* actionMenu(styleEditor* tile);

  void addStyle();
  void save();
  void updateHeight();
  void updateLayout(bool animated = true);

  QPushButton* closeButton;
  QPushButton* cancelButton;
  QPushButton* addStyleButton;
  QTimer dialTickler;

  static constexpr int kMargin = 20;
  static constexpr int kGap = 16;
  static QString kSave() { return tr("Save"); }
  static QString kCancel() { return tr("Cancel"); }
  static QString kNewStyle() { return tr("New Style"); }
  static QString kSwapColors() { return tr("Swap colors"); }
  static QString kDuplicate() { return tr("Duplicate"); }
  static QString kRemove() { return tr("Remove"); }
  static QString kCopySuffix() { return tr(" copy"); }
  static QString kUntitled() { return tr("Untitled"); }

protected:
  bool event(QEvent* event) override;
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  styleEditor* addTile(const std::shared_ptr<IRFiller>& fill, bool slideIn);
  void showActionMenu(styleEditor* tile);

  IRStyleSheet* mTable = nullptr;
  std::vector<styleEditor*> mTiles;
  QScrollArea* mScroll;
  QWidget* mCanvas;
};
