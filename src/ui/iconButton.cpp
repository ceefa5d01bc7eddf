/*
 * Paints a rounded tile with a picture fitted into a square area, above a caption held in a
 * read-only line edit. layoutChildren places the caption field, the options tool button and the
 * include check box, and it recomputes mCanvas, which paintEvent draws into. It runs on
 * construction, on resize, on an icon size change and when the caption is hidden. Presses on the
 * tile, and on the caption through the event filter, set mPressed, and the release then emits
 * clicked. A quick second click on the caption makes it editable, and endCaptionEdit turns it
 * read-only again, stores the text and emits captionChanged only when it differs from oldLabel.
 */
#include "ui/iconButton.h"

#include "ui/uiPictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include <cmath>

namespace {

const QColor kBorder(0xB3, 0xB3, 0xB3);
const QColor kSelectedBorder(0x00, 0x80, 0xFF);
const QColor kPressed(0xB3, 0xB3, 0xB3);
const QColor kDragHighlight(0x66, 0xCC, 0xFF);
// This is the height kept below the picture area for the caption; hideCaption gives it back to the
// picture.
constexpr int kCaptionRoom = 16;

} // namespace

iconButton::iconButton(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_Hover);
  resize(kDesignSize);

  captionField = new QLineEdit(this);
  captionField->setFrame(false);
  captionField->setAlignment(Qt::AlignCenter);
  captionField->setReadOnly(true);
  captionField->setFocusPolicy(Qt::NoFocus);
  captionField->setContextMenuPolicy(Qt::NoContextMenu);
  // The field receives mouse events itself, and the event filter turns them into tile clicks,
  // right clicks or a rename.
  captionField->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  QFont small = font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  captionField->setFont(small);
  // The editing property selects the white background. Qt does not re-check property selectors on
  // its own, so rename and endCaptionEdit unpolish and polish the field after changing the
  // property.
  captionField->setStyleSheet("QLineEdit { background: transparent; color: #262626; }"
                              "QLineEdit[editing=\"true\"] { background: white; }");
  captionField->installEventFilter(this);

  optionsButton = new QToolButton(this);
  optionsButton->setAutoRaise(true);
  optionsButton->setToolTip(tr("Shows available options"));
  optionsButton->setIcon(QIcon(QPixmap::fromImage(
      uiPictures::namedImage("actionIcon", {16, 16}, qApp->devicePixelRatio()))));
  optionsButton->setIconSize({16, 16});
  optionsButton->hide();
  connect(optionsButton, &QToolButton::clicked, this, [this] { emit showOptions(); });

  includeBox = new QCheckBox(this);
  includeBox->setToolTip(tr("Include in Build - when selected, the icons for this target will be "
                            "created when selecting \"Build Icons\""));
  includeBox->hide();
  connect(includeBox, &QCheckBox::toggled, this, [this](bool on) { emit checkValueChanged(on); });

  // This starts the timer invalid, so the first click on the caption can never count as the second
  // click of a pair.
  lastTextFieldClick.invalidate();
  layoutChildren();
}

QString iconButton::caption() const {
  // While the caption is being edited, this returns the field's live text, not the stored caption.
  return isEditingCaption() ? captionField->text() : mCaption;
}

void iconButton::setCaption(const QString& text) {
  mCaption = text;
  showCaption();
  setToolTip(text);
}

void iconButton::showCaption() {
  // A caption longer than the button is shown shortened; the whole text is in the tool tip
  // and in the field while it is edited.
  const QFontMetrics metrics(captionField->font());
  // For the 96-point design width the field is 92 wide, so the caption is shortened to fit 86.
  captionField->setText(metrics.elidedText(mCaption, Qt::ElideRight, captionField->width() - 6));
  captionField->setCursorPosition(0);
}

void iconButton::setIcon(const QImage& picture) {
  mIcon = picture;
  update();
}

int iconButton::iconSize() const {
  // This is the laid-out square, which can be smaller than mIconSize when the tile is too small to
  // hold it.
  return mCanvas.width();
}

void iconButton::setIconSize(int points) {
  mIconSize = points;
  layoutChildren();
  update();
}

int iconButton::iconSizePixel() const {
  const QWindow* window = windowHandle() ? windowHandle() : nullptr;
  const qreal ratio = window ? window->devicePixelRatio() : devicePixelRatioF();
  // With a ratio of 2, an 80-point area gives 160 pixels.
  return int(std::lround(iconSize() * ratio));
}

void iconButton::setSelected(bool value) {
  if (mSelected == value)
    return;
  mSelected = value;
  update();
}

void iconButton::setHasOptions(bool value) {
  mHasOptions = value;
  updateOptionsVisibility();
}

void iconButton::setLockButton(bool value) {
  mLockButton = value;
  updateOptionsVisibility();
}

void iconButton::setDragHighlight(bool value) {
  if (mDragHighlight == value)
    return;
  mDragHighlight = value;
  update();
}

void iconButton::setCheckVisible(bool visible) {
  includeBox->setVisible(visible);
}

bool iconButton::isChecked() const {
  return includeBox->isChecked();
}

void iconButton::setChecked(bool checked) {
  // Blocking the box's signals keeps toggled from reaching checkValueChanged.
  const QSignalBlocker quiet(includeBox);
  includeBox->setChecked(checked);
}

bool iconButton::isEditingCaption() const {
  return !captionField->isReadOnly();
}

void iconButton::push() {
  mPressed = true;
  // repaint draws at once, so the pressed look is painted before the clicked handlers run and
  // cleared after them; update would merge both requests into one paint.
  repaint();
  emit clicked();
  mPressed = false;
  repaint();
}

void iconButton::rename() {
  if (!mRenamable)
    return;
  captionField->setReadOnly(false);
  captionField->setProperty("editing", true);
  captionField->style()->unpolish(captionField);
  captionField->style()->polish(captionField);
  // The field takes focus only while it is being edited, so a FocusOut can end the edit.
  captionField->setFocusPolicy(Qt::StrongFocus);
  captionField->setText(mCaption);
  captionField->setFocus(Qt::OtherFocusReason);
  captionField->selectAll();
  // oldLabel is compared in endCaptionEdit and restored on Escape.
  oldLabel = mCaption;
}

void iconButton::hideCaption() {
  mCaptionHidden = true;
  captionField->hide();
  layoutChildren();
}

QRect iconButton::optionsButtonRect() const {
  return optionsButton->geometry();
}

void iconButton::endCaptionEdit() {
  // This returns at once when no edit is open, so a FocusOut after Return or Escape does nothing.
  if (captionField->isReadOnly())
    return;
  captionField->setReadOnly(true);
  captionField->setProperty("editing", false);
  captionField->style()->unpolish(captionField);
  captionField->style()->polish(captionField);
  captionField->deselect();
  captionField->setFocusPolicy(Qt::NoFocus);
  const QString text = captionField->text();
  mCaption = text;
  showCaption();
  if (text != oldLabel) {
    setToolTip(text);
    emit captionChanged(text);
  }
}

void iconButton::layoutChildren() {
  const int w = width();
  const int h = height();
  // The picture area follows all four edges, then is squared to the icon size about its centre.
  const QRect area(8, 8, w - 16, h - 8 - (mCaptionHidden ? 0 : kCaptionRoom));
  const int side = std::min({mIconSize, area.width(), std::max(area.height(), 1)});
  // QRect::center rounds down: for an area of (8, 8, 80, 80), the centre is 47, so 47 - 40 + 1
  // puts the square at (8, 8, 80, 80).
  mCanvas = QRect(area.center().x() - side / 2 + 1, area.center().y() - side / 2 + 1, side, side);
  captionField->setGeometry(2, h - 18, w - 4, 16);
  // The caption is shortened again for the new width, but not during an edit, so the user's text
  // is left alone.
  if (!isEditingCaption())
    showCaption();
  optionsButton->setGeometry(w - 21, 7, 16, 16);
  includeBox->setGeometry(5, 4, 20, 20);
}

void iconButton::updateOptionsVisibility() {
  optionsButton->setVisible(mHasOptions && (mHovered || mLockButton));
}

void iconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool thick = mSelected || mDragHighlight;
  const qreal border = thick ? 3 : 1;
  // The frame is inset by half the pen width so the 3-point selected border stays inside the
  // widget.
  const QRectF frame = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  QColor background = Qt::white;
  // The drag highlight wins over the pressed colour.
  if (mDragHighlight)
    background = kDragHighlight;
  else if (mPressed)
    background = kPressed;
  QPainterPath path;
  path.addRoundedRect(frame, 8, 8);
  painter.fillPath(path, background);
  painter.setPen(
      QPen(mDragHighlight ? kDragHighlight : (mSelected ? kSelectedBorder : kBorder), border));
  painter.drawPath(path);

  if (mIcon.isNull())
    return;
  // Fit the picture into the square, keeping its proportions.
  const QSizeF size = QSizeF(mIcon.size()) / mIcon.devicePixelRatio();
  const qreal scale = std::min(mCanvas.width() / size.width(), mCanvas.height() / size.height());
  const QSizeF shown = size * scale;
  const QRectF target(mCanvas.x() + (mCanvas.width() - shown.width()) / 2,
                      mCanvas.y() + (mCanvas.height() - shown.height()) / 2, shown.width(),
                      shown.height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, mIcon);
}

void iconButton::resizeEvent(QResizeEvent*) {
  layoutChildren();
}

void iconButton::mousePressEvent(QMouseEvent* event) {
  // A right click only asks for a menu and never presses the tile.
  if (event->button() == Qt::RightButton) {
    emit rightClick(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton)
    return;
  // A left press first commits any open caption edit.
  endCaptionEdit();
  mPressed = true;
  update();
}

void iconButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !mPressed)
    return;
  mPressed = false;
  update();
  // Releasing outside the tile cancels the click.
  if (rect().contains(event->position().toPoint()))
    emit clicked();
}

void iconButton::enterEvent(QEnterEvent*) {
  mHovered = true;
  updateOptionsVisibility();
}

void iconButton::leaveEvent(QEvent*) {
  mHovered = false;
  updateOptionsVisibility();
}

bool iconButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched != captionField)
    return QWidget::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick: {
    // While the caption is being edited, the field handles the mouse normally for selecting text.
    if (isEditingCaption())
      return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      emit rightClick(mouse->globalPosition().toPoint());
      return true;
    }
    // A second click within the double-click interval starts the rename; any other click
    // counts as a click on the button.
    const bool second = lastTextFieldClick.isValid() &&
                        lastTextFieldClick.elapsed() <= QApplication::doubleClickInterval();
    if (second && mRenamable) {
      // The timer is cleared, so a third quick click starts a new pair instead of another rename.
      lastTextFieldClick.invalidate();
      rename();
      return true;
    }
    // A single click on the caption starts the timer and presses the tile, the same as a press on
    // the picture.
    lastTextFieldClick.start();
    mPressed = true;
    update();
    return true;
  }
  case QEvent::MouseButtonRelease: {
    if (isEditingCaption())
      return false;
    if (mPressed) {
      mPressed = false;
      update();
      emit clicked();
    }
    return true;
  }
  case QEvent::KeyPress: {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return, Enter and Tab commit the edit; the key is consumed, so the field never sees it.
    if (isEditingCaption() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab)) {
      endCaptionEdit();
      return true;
    }
    if (isEditingCaption() && key == Qt::Key_Escape) {
      // The old text is put back first, so endCaptionEdit sees no change and emits nothing.
      captionField->setText(oldLabel);
      endCaptionEdit();
      return true;
    }
    return false;
  }
  case QEvent::FocusOut:
    // Losing focus commits the edit, and false lets the field handle the focus change too.
    endCaptionEdit();
    return false;
  default:
    return false;
  }
}
