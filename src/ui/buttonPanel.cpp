/*
 * Paints the panel's rounded frame itself, places a bold caption at a fixed offset, and reports
 * the pointer entering and leaving as hoverChanged. thinScrollArea is a separate static helper. It
 * builds a borderless, transparent scroll area whose only scroll bar is a thin styled one in the
 * chosen direction; the other bar is turned off.
 */
#include "ui/buttonPanel.h"

#include <QScrollArea>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

buttonPanel::buttonPanel(const QString& caption, QWidget* parent) : QWidget(parent) {
  mHeader = new QLabel(caption, this);
  QFont bold = mHeader->font();
  bold.setBold(true);
  // The caption is bold and 90% of the default point size; for example, 13 points becomes 11.7.
  bold.setPointSizeF(bold.pointSizeF() * 0.9);
  mHeader->setFont(bold);
  mHeader->setStyleSheet("color: #4D4D4D; background: transparent;");
  // No layout manages the caption, so it is placed at a fixed point and sized to its text by
  // adjustSize.
  mHeader->move(12, 8);
  mHeader->adjustSize();
}

void buttonPanel::setCornerRadius(qreal radius) {
  mRadius = radius;
  // Only the stored radius changes, so a repaint is enough to show it.
  update();
}

void buttonPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Antialiasing is only turned on for rounded corners.
  painter.setRenderHint(QPainter::Antialiasing, mRadius > 0);
  // The half-point inset keeps the 1-point border's stroke inside the widget.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(frame, mRadius, mRadius);
  // The framework colour 0x24FFFFFF: white with 0x24 of transparency.
  painter.fillPath(path, QColor(255, 255, 255, 255 - 0x24));
  painter.setPen(QPen(QColor(0xB3, 0xB3, 0xB3), 1));
  painter.drawPath(path);
}

void buttonPanel::enterEvent(QEnterEvent*) {
  emit hoverChanged(true);
}

void buttonPanel::leaveEvent(QEvent*) {
  emit hoverChanged(false);
}

QScrollArea* buttonPanel::thinScrollArea(QWidget* parent, Qt::Orientation scrolling) {
  auto* scroll = new QScrollArea(parent);
  const bool across = scrolling == Qt::Horizontal;
  scroll->setFrameShape(QFrame::NoFrame);
  // Only the bar in the scrolling direction can appear; the other is always off.
  scroll->setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  const QString bar = across ? "QScrollBar:horizontal { height: 6px; background: transparent; "
                               "margin: 0 12px; }"
                               "QScrollBar::handle:horizontal { background: rgba(60, 69, 84, 70); "
                               "border-radius: 3px; min-width: 24px; }"
                             : "QScrollBar:vertical { width: 8px; background: transparent; "
                               "margin: 4px 0; }"
                               "QScrollBar::handle:vertical { background: rgba(60, 69, 84, 90); "
                               "border-radius: 4px; min-height: 24px; }";
  scroll->setStyleSheet(
      "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }" + bar +
      "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
      "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }");
  return scroll;
}
