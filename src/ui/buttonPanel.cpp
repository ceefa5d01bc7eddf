#include "ui/buttonPanel.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

buttonPanel::buttonPanel(const QString& caption, QWidget* parent) : QWidget(parent) {
  mHeader = new QLabel(caption, this);
  QFont bold = mHeader->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 0.9);
  mHeader->setFont(bold);
  mHeader->setStyleSheet("color: #4D4D4D; background: transparent;");
  mHeader->move(12, 8);
  mHeader->adjustSize();
}

void buttonPanel::setCornerRadius(qreal radius) {
  mRadius = radius;
  update();
}

void buttonPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, mRadius > 0);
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
