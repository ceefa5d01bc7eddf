#include "ui/iconEditorCanvas.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int kMargin = 24;
}

iconEditorCanvas::iconEditorCanvas(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void iconEditorCanvas::setEditorSize(int points) {
  mEditorSize = std::clamp(points, 16, 1024);
  invalidate();
}

int iconEditorCanvas::iconSizeToFit() const {
  const int room = std::min(width(), height()) - 2 * kMargin;
  return std::max(16, room / 8 * 8);
}

int iconEditorCanvas::shownSize() const {
  return std::min(mEditorSize, iconSizeToFit());
}

QRect iconEditorCanvas::iconRect() const {
  const int side = shownSize();
  return {(width() - side) / 2, (height() - side) / 2, side, side};
}

void iconEditorCanvas::invalidate() {
  mValid = false;
  update();
}

void iconEditorCanvas::paintEvent(QPaintEvent*) {
  const QRect area = iconRect();
  if (!mValid && drawIcon) {
    mPicture = drawIcon(area.size(), devicePixelRatioF());
    mValid = true;
  }
  if (mPicture.isNull())
    return;
  QPainter painter(this);
  painter.drawImage(area.topLeft(), mPicture);
}

void iconEditorCanvas::resizeEvent(QResizeEvent*) {
  invalidate();
}
