#pragma once

#include <QListWidget>

// The layer list of the document window: one row per layer of the current target, the
// frontmost layer first, with a check box (shown, not hidden) and the name edited in place.
// Every row but the last shows the "CLIP" badge; a click on it asks to toggle the layer's
// clipping to the layer below. Rows are reordered by dragging; Backspace or Delete asks to
// delete the selected layer. The list only reports: the window changes the model and fills
// the list again.
class layerList : public QListWidget {
  Q_OBJECT
public:
  // Item data: true when the row's layer is clipped to the layer below.
  static constexpr int kClippedRole = Qt::UserRole + 1;
  // Item data: true when the row's layer shows a picture that a dropped image file replaces.
  static constexpr int kTakesImageRole = Qt::UserRole + 2;

  explicit layerList(QWidget* parent = nullptr);

  static QString kCaptionClipToPrevious() { return tr("CLIP"); }

  // The left edge of the badge in row coordinates, measured once per font.
  int badgeLeft() const;
  // Where a row dropped at list position `insertion` (0 = above the first row, count() = below
  // the last) lands, once it has left its own place `from`.
  static int landingRow(int from, int insertion);

signals:
  void clipClicked(int row);
  void rowMoved(int from, int to);
  void deleteRequested(int row);
  // Files from outside were dropped on a row that takes a picture.
  void filesDropped(int row, const QMimeData* files);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  // The row under `position` that takes a dropped picture, or -1.
  int pictureRowAt(QPoint position) const;
};
