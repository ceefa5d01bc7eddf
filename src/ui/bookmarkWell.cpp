/*
 * A framed drop target for one file that shows its name, or a placeholder, elided to fit, with a
 * Choose button and a drop-down menu holding Reload and Remove; every user action becomes a signal
 * for the owner. Drag enter and drop both use droppedFile to find a local file; enter highlights
 * the frame, and leave or drop restores it. setFileName stores the name and sets which menu
 * actions are enabled. resizeEvent places the children by hand, then calls setFileName again so
 * the elision fits the new label width.
 */
#include "ui/bookmarkWell.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

namespace {

// The first local file of a drag, or nothing.
std::optional<std::filesystem::path> droppedFile(const QMimeData* data) {
  // A null payload or a drag that carries no URLs yields nothing, so the drag is refused.
  if (!data || !data->hasUrls())
    return std::nullopt;
  // URLs that are not local files are skipped, and the first local one wins, so a drag of several
  // files delivers only its first.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile())
      return std::filesystem::path(url.toLocalFile().toStdString());
  return std::nullopt;
}

} // namespace

bookmarkWell::bookmarkWell(QWidget* parent) : QFrame(parent) {
  // The frame's style uses the #bookmarkWell selector, so the object name must be set before
  // setHighlighted applies the stylesheet.
  setAcceptDrops(true);
  setObjectName("bookmarkWell");
  setHighlighted(false);
  mLabel = new QLabel(this);
  mLabel->setTextFormat(Qt::PlainText);
  chooseButton = new QPushButton(kChoose(), this);
  connect(chooseButton, &QPushButton::clicked, this, &bookmarkWell::chooseClicked);
  menuButton = new QToolButton(this);
  menuButton->setPopupMode(QToolButton::InstantPopup);
  menuButton->setArrowType(Qt::DownArrow);
  menuButton->setToolTip(tr("Shows available options"));
  menuButton->setStyleSheet("QToolButton { border: none; } QToolButton::menu-indicator { "
                            "image: none; }");
  auto* menu = new QMenu(menuButton);
  reloadAction = menu->addAction(kReload(), this, &bookmarkWell::reloadRequested);
  menu->addSeparator();
  removeAction = menu->addAction(kRemove(), this, &bookmarkWell::removeRequested);
  menuButton->setMenu(menu);
  // This must come after both actions exist, because setFileName enables and disables them. An
  // empty name starts the well on the placeholder, with Reload and Remove off.
  setFileName({}, false);
}

void bookmarkWell::setHighlighted(bool on) {
  setStyleSheet(on ? "#bookmarkWell { background: #E5F3FF; border: 2px solid #66CCFF; "
                     "border-radius: 4px; }"
                   : "#bookmarkWell { background: white; border: 1px solid #B3B3B3; "
                     "border-radius: 4px; }");
}

void bookmarkWell::setFileName(const QString& name, bool canReload) {
  mName = name;
  const QString shown = name.isEmpty() ? kNoImage() : name;
  mLabel->setText(
      mLabel->fontMetrics().elidedText(shown, Qt::ElideMiddle, std::max(20, mLabel->width())));
  mLabel->setToolTip(name);
  mLabel->setStyleSheet(name.isEmpty() ? "color: #8C8C8C;" : "");
  reloadAction->setEnabled(canReload);
  removeAction->setEnabled(!name.isEmpty());
}

void bookmarkWell::resizeEvent(QResizeEvent*) {
  const int h = height();
  const int chooseWidth = chooseButton->sizeHint().width();
  // Children are laid out from the right edge. For a width of 300 and a Choose width of 80, the
  // menu sits at x=278, Choose at x=196, and the label runs from x=8 with a width of 184.
  menuButton->setGeometry(width() - 22, 1, 20, h - 2);
  chooseButton->setGeometry(width() - 24 - chooseWidth, 1, chooseWidth, h - 2);
  mLabel->setGeometry(8, 0, width() - 36 - chooseWidth, h);
  // This elides the name again for the new label width and passes Reload's current state, so a
  // resize never changes it.
  setFileName(mName, reloadAction->isEnabled());
}

void bookmarkWell::dragEnterEvent(QDragEnterEvent* event) {
  // The drag is only accepted when it carries a local file; otherwise no highlight appears and no
  // drop follows.
  if (droppedFile(event->mimeData())) {
    event->acceptProposedAction();
    setHighlighted(true);
  }
}

void bookmarkWell::dragLeaveEvent(QDragLeaveEvent*) {
  setHighlighted(false);
}

void bookmarkWell::dropEvent(QDropEvent* event) {
  // The highlight is cleared first, so even a drop without a usable file leaves the normal frame.
  setHighlighted(false);
  if (const auto file = droppedFile(event->mimeData())) {
    event->acceptProposedAction();
    emit fileDropped(*file);
  }
}
