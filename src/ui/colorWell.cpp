/*
 * One QColorDialog is shared by every well. It is made by the first activate and kept in
 * file-level QPointers together with the well it currently edits. activate makes the clicked well
 * the panel's client and loads its colour with the panel's signals blocked. After that, the
 * panel's live changes reach only the client through chooseColor, which emits colorChanged only
 * for a real change. setColor copies changes made in code back to the panel while its well is the
 * client, again with signals blocked.
 */
#include "ui/colorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QPointer>

namespace {

// A QPointer reads as null once its object is destroyed, so a panel or client that is gone is
// treated as absent.
QPointer<QColorDialog> gPanel;
QPointer<colorWell> gClient;

} // namespace

colorWell::colorWell(QWidget* parent) : QToolButton(parent) {
  setFixedSize(44, 23);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QToolButton::clicked, this, &colorWell::activate);
}

colorWell::~colorWell() {
  // The client is cleared here because a QPointer is only reset later, in QObject's destructor.
  // Until then, a change in the panel could still reach this well while it is being destroyed.
  if (gClient == this)
    gClient = nullptr;
}

QColor colorWell::toQColor(const RGBAColor& c) {
  return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

RGBAColor colorWell::toRGBA(const QColor& color) {
  // Through 8-bit components: what the panel shows is what is stored, and a colour read back
  // prints the same.
  return RGBAColor::fromBytes(color.red(), color.green(), color.blue(), color.alpha());
}

void colorWell::setColor(const QColor& color) {
  mColor = color;
  update();
  // Only the client mirrors its colour into the panel. The blocker stops the panel's change signal
  // from coming back through chooseColor and emitting colorChanged.
  if (gClient == this && gPanel && gPanel->currentColor() != color) {
    const QSignalBlocker quiet(gPanel.data());
    gPanel->setCurrentColor(color);
  }
}

void colorWell::chooseColor(const QColor& color) {
  // An unchanged colour emits nothing, so the panel echoing the current colour has no effect.
  if (color == mColor)
    return;
  setColor(color);
  emit colorChanged();
}

QColorDialog* colorWell::sharedPanel() {
  return gPanel;
}

colorWell* colorWell::activeWell() {
  return gClient;
}

void colorWell::closeSharedPanel() {
  gClient = nullptr;
  if (gPanel)
    gPanel->hide();
}

void colorWell::activate() {
  if (!gPanel) {
    // The panel has no parent, so it outlives any one well. Turning off delete-on-close lets a
    // closed panel be reused by the next activate.
    gPanel = new QColorDialog;
    gPanel->setAttribute(Qt::WA_DeleteOnClose, false);
    gPanel->setWindowTitle(tr("Colors"));
    gPanel->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons |
                       QColorDialog::DontUseNativeDialog);
    // gClient is read on every change, so switching the client needs no new connection.
    QObject::connect(gPanel.data(), &QColorDialog::currentColorChanged, [](const QColor& color) {
      if (gClient)
        gClient->chooseColor(color);
    });
  }
  gClient = this;
  {
    // The well's own colour is loaded without the change signal, so merely activating a well emits
    // no colorChanged.
    const QSignalBlocker quiet(gPanel.data());
    gPanel->setCurrentColor(mColor);
  }
  gPanel->show();
  gPanel->raise();
  gPanel->activateWindow();
  // Repaints to show the active border.
  update();
}

void colorWell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The active border is drawn only while this well is the client and the panel is visible.
  const bool active = gClient == this && gPanel && gPanel->isVisible();
  painter.setPen(
      QPen(active ? QColor(0x00, 0x80, 0xFF) : QColor(0xB3, 0xB3, 0xB3), active ? 2 : 1));
  painter.setBrush(isEnabled() ? Qt::white : QColor(0xF2, 0xF2, 0xF2));
  painter.drawRoundedRect(frame, 4, 4);
  const QRectF swatch = frame.adjusted(4, 4, -4, -4);
  // A checkerboard under the colour shows its transparency.
  painter.save();
  painter.setClipRect(swatch);
  painter.fillRect(swatch, Qt::white);
  // The checkerboard uses 4-point squares, with alternate rows shifted by 4: the row at y=0 starts
  // at x=0, the row at y=4 at x=4.
  for (int y = 0; y < swatch.height(); y += 4)
    for (int x = (y / 4) % 2 * 4; x < swatch.width(); x += 8)
      painter.fillRect(QRectF(swatch.left() + x, swatch.top() + y, 4, 4), QColor(0xCC, 0xCC, 0xCC));
  // A disabled well shows its colour lightened to 130%.
  painter.fillRect(swatch, isEnabled() ? mColor : mColor.lighter(130));
  painter.restore();
  painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(swatch);
}
