#pragma once

#include <QFrame>

#include <any>
#include <functional>

class QPushButton;

// A small transient popup with a destructive button and Cancel. The destructive button calls
// back with the item to delete and closes the popup; Cancel, Escape or a click elsewhere only
// close it.
class confirmDeletePopover : public QFrame {
  Q_OBJECT
public:
  using deleteConfirmedDelegate = std::function<void(const std::any& item)>;

  explicit confirmDeletePopover(QWidget* parent = nullptr);

  // An empty caption shows "Delete".
  void setup(std::any item, deleteConfirmedDelegate callback, const QString& caption = {});
  // Shows the popup below `anchor` (in `anchorWidget`'s coordinates), its arrow edge at the top.
  void showBelow(QWidget* anchorWidget, const QRect& anchor);

  QPushButton* actionButton;
  QPushButton* closeButton;

  static QString kCaptionDelete() { return tr("Delete"); }
  static QString kCaptionCancel() { return tr("Cancel"); }

private:
  std::any tag;
  deleteConfirmedDelegate methodToCall;
};
