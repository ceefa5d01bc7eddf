/*
 * Builds a frameless popup with a default destructive button and Cancel, keeps the item and
 * callback that setup hands in, and places itself under an anchor rectangle kept inside the
 * anchor's window and screen. Call setup before showBelow so that the button has its item and
 * callback. Because of WA_DeleteOnClose, the destructive button's handler copies what it needs
 * before closing and only then runs the callback.
 */
#include "ui/confirmDeletePopover.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

confirmDeletePopover::confirmDeletePopover(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::StyledPanel);
  setFixedSize(212, 60);
  setStyleSheet("confirmDeletePopover { background: #F4F4F4; border: 1px solid #B3B3B3; "
                "border-radius: 6px; }");
  actionButton = new QPushButton(kCaptionDelete(), this);
  actionButton->setGeometry(20, 20, 80, 22);
  actionButton->setDefault(true);
  closeButton = new QPushButton(kCaptionCancel(), this);
  closeButton->setGeometry(112, 20, 80, 22);
  connect(actionButton, &QPushButton::clicked, this, [this] {
    // Close first: the callback may remove the control the popup hangs from.
    const auto callback = methodToCall;
    const std::any item = tag;
    close();
    if (callback)
      callback(item);
  });
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void confirmDeletePopover::setup(std::any item, deleteConfirmedDelegate callback,
                                 const QString& caption) {
  tag = std::move(item);
  methodToCall = std::move(callback);
  actionButton->setText(caption.isEmpty() ? kCaptionDelete() : caption);
}

void confirmDeletePopover::showBelow(QWidget* anchorWidget, const QRect& anchor) {
  QPoint at =
      anchorWidget->mapToGlobal(QPoint(anchor.center().x() - width() / 2, anchor.bottom() + 4));
  // Within the anchor's window (and its screen), so that it never reaches past an edge.
  QRect room = anchorWidget->window()->geometry();
  if (const QScreen* screen = anchorWidget->screen())
    room = room.intersected(screen->availableGeometry());
  // Horizontal clamping happens only when the room is at least as wide as the popup. For example,
  // with room from 0 to 999 and a width of 212, x ends up between 0 and 788.
  if (room.width() >= width())
    at.setX(std::clamp(at.x(), room.left(), room.right() + 1 - width()));
  // When the popup would run past the room's bottom, it flips above the anchor's top edge with the
  // same 4-pixel gap.
  if (room.height() >= height() && at.y() + height() > room.bottom() + 1)
    at.setY(anchorWidget->mapToGlobal(anchor.topLeft()).y() - 4 - height()); // above instead
  move(at);
  show();
  // Focus goes to the default button, so Return confirms at once.
  actionButton->setFocus();
}
