/*
 * Shows the rendered icon with the current layer's frame, so the layer can be moved or resized
 * with the mouse or the arrow keys, and so files can be dropped onto a layer. The host supplies
 * callbacks: drawIcon, currentLayer, layerChanged, optimizeForSpeed, collectDropLayer and
 * dropObject. Each is tested before it is called. ensurePicture renders the picture into mPicture
 * only after invalidate has cleared mValid. A press asks canvasGeometry::press what to drag and
 * starts a gesture on mRendering. Each move passes the new rectangle from canvasGeometry::drag to
 * mRendering, and the release ends the gesture and calls layerChanged only if the layer's
 * dimensions differ from those held at the press.
 */
#include "ui/iconEditorCanvas.h"

#include "model/IRTargetLayer.h"
#include "model/IRUserImageLayer.h"
#include "ui/completionHandler.h"
#include "ui/uiPictures.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr int kFitMargin = 24; // room for the ring and the handles around a fitted icon

// The ring's 64-point checkerboard tile, drawn once per run and pixel ratio.
const QImage& checkerboardTile(qreal ratio) {
  // One tile is kept for each pixel ratio for the rest of the run, so moving between screens
  // builds each tile only once.
  static std::map<qreal, QImage> tiles;
  QImage& tile = tiles[ratio];
  if (tile.isNull())
    tile = uiPictures::namedImage("backgroundCheckerBoard", {64, 64}, ratio);
  return tile;
}

// True when `now` holds a key `before` lacks or a different value.
bool dimensionsDiffer(const DictionaryPtr& before, const DictionaryPtr& now) {
  if (!now)
    return false;
  // With no earlier dictionary, any key in the new one counts as a change.
  if (!before)
    return !now->empty();
  for (const auto& [key, value] : *now) {
    const Value* old = before->find(key);
    if (!old || !(*old == value))
      return true;
  }
  return false;
}

} // namespace

iconEditorCanvas::iconEditorCanvas(QWidget* parent) : QWidget(parent) {
  // The translucent background lets only drawn pixels cover the window. Mouse tracking lets the
  // cursor change without a press, and click focus lets the arrow keys reach keyPressEvent after a
  // click.
  setAttribute(Qt::WA_TranslucentBackground);
  setAcceptDrops(true);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
}

iconEditorCanvas::~iconEditorCanvas() = default;

void iconEditorCanvas::setEditorSize(int points) {
  setIconSize(points, points);
}

void iconEditorCanvas::setIconSize(int width, int height) {
  // Each side is clamped on its own; 2000×8 becomes 1024×16.
  mIconSize = QSizeF(std::clamp(width, 16, 1024), std::clamp(height, 16, 1024));
  invalidate();
}

int iconEditorCanvas::iconSizeToFit() const {
  // The largest size with the icon's proportions that fits, kept square for the editor.
  const double w = std::max(16, width() - 2 * kFitMargin);
  // For a 400×300 canvas and a 64×64 icon, w is 352 and h is 252. The width scale of 5.5 would
  // need 352 points of height, so s becomes 252/64, and the side becomes 252, rounded down to 248.
  const double h = std::max(16, height() - 2 * kFitMargin);
  double s = w / mIconSize.width();
  if (h < s * mIconSize.height())
    s = h / mIconSize.height();
  const int side = int(mIconSize.width() * s) / 8 * 8;
  return std::clamp(side, 16, 1024);
}

QRectF iconEditorCanvas::iconArea() const {
  return canvasGeometry::iconArea(QSizeF(size()), mIconSize);
}

void iconEditorCanvas::invalidate() {
  mValid = false;
  update();
}

void iconEditorCanvas::ensurePicture() {
  // Without a drawIcon callback nothing is ever rendered, and mPicture stays as it is.
  if (mValid || !drawIcon)
    return;
  mPicture = QImage(); // the rendering may then update its last picture in place
  mPicture = drawIcon(mRendering, iconArea(), QRectF(rect()), devicePixelRatioF());
  // paintEvent draws the picture at this rectangle's top-left corner.
  mPictureRect = mRendering.lastPictureRect();
  mValid = true;
}

QRectF iconEditorCanvas::layerRect(IRTargetLayer& layer) const {
  return mRendering.layerRect(layer, iconArea());
}

void iconEditorCanvas::resizeEvent(QResizeEvent*) {
  invalidate();
}

// --- Painting

void iconEditorCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // While a transition runs, only the two pictures are painted, with no selection.
  if (mAnimation) {
    paintTransition(painter);
    return;
  }
  ensurePicture();
  if (!mPicture.isNull())
    painter.drawImage(mPictureRect.topLeft(), mPicture);
  paintDropLabel(painter);
  if (const auto layer = currentLayer ? currentLayer() : nullptr)
    paintSelection(painter, *layer);
}

void iconEditorCanvas::paintDropLabel(QPainter& painter) {
  if (!mIncomingFile || !mDropLayer)
    return;
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  const QString name = QString::fromStdString(mDropLayer->name());
  const QFontMetricsF metrics(bold);
  const double w = metrics.horizontalAdvance(name), h = metrics.height();
  // The label sits centred on the pointer and 32 points above it. Before that shift it is kept at
  // least 12 points from the left and top edges.
  const double x = std::max(12.0, mIncomingFile->x() - w / 2);
  const double y = std::max(12.0, mIncomingFile->y() - h / 2) - 32;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 128));
  painter.drawRoundedRect(QRectF(x - 8, y - 4, w + 16, h + 8), 4, 4);
  painter.setPen(Qt::white);
  painter.drawText(QPointF(x, y + metrics.ascent()), name);
}

void iconEditorCanvas::paintSelection(QPainter& painter, IRTargetLayer& layer) {
  using canvasGeometry::draggedCorner;
  const QRectF A = iconArea();
  const QRectF L = layerRect(layer);
  // A layer with no measurable rectangle gets no ring, outline or labels.
  if (L.isNull())
    return;
  painter.setRenderHint(QPainter::Antialiasing);
  QFont small = font();
  small.setBold(true);
  small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.85));
  painter.setFont(small);
  const QFontMetricsF metrics(small);

  // The checkerboard ring marks the icon's edge.
  painter.save();
  QPainterPath ring;
  // With odd-even filling, the grown rectangle minus the icon area leaves an 8-point frame, and
  // the checkerboard is clipped to it.
  ring.setFillRule(Qt::OddEvenFill);
  const QRectF grown = A.adjusted(-8, -8, 8, 8);
  ring.addRect(grown);
  ring.addRect(A);
  painter.setClipPath(ring);
  painter.setOpacity(0.5);
  uiPictures::drawTiled(painter, grown.toAlignedRect(), checkerboardTile(devicePixelRatioF()),
                        grown.topLeft().toPoint());
  painter.restore();

  const QColor magenta(0xFF, 0x00, 0xFF), orange(0xFF, 0x80, 0x00);
  const double rotation = layer.rotation();
  painter.setPen(QPen(magenta, 1));
  painter.setBrush(Qt::NoBrush);
  std::vector<QPointF> handles;
  // A turned layer is outlined through its turned corners and gets handles there, with none of the
  // orange edge marks.
  if (rotation != 0) {
    handles = canvasGeometry::turnedCorners(L, rotation);
    for (size_t i = 0; i < handles.size(); ++i)
      painter.drawLine(handles[i], handles[(i + 1) % handles.size()]);
  } else {
    // The half-point inset puts the one-point lines on pixel centres.
    painter.drawRect(L.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(orange, 1));
    // An orange line marks each side where the layer reaches past the icon area.
    if (L.bottom() > A.bottom())
      painter.drawLine(QPointF(L.left(), L.bottom() - 0.5), QPointF(L.right(), L.bottom() - 0.5));
    if (L.right() > A.right())
      painter.drawLine(QPointF(L.right() - 0.5, L.top()), QPointF(L.right() - 0.5, L.bottom()));
    if (L.left() < A.left())
      painter.drawLine(QPointF(L.left() + 0.5, L.top()), QPointF(L.left() + 0.5, L.bottom()));
    if (L.top() < A.top())
      painter.drawLine(QPointF(L.left(), L.top() + 0.5), QPointF(L.right(), L.top() + 0.5));
    handles = {L.topLeft(), L.topRight(), L.bottomRight(), L.bottomLeft()};
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(magenta);
  for (const QPointF& p : handles)
    painter.drawEllipse(p, 5, 5);

  // Size and position labels, the crosshair and the guides show only while the pointer is over the
  // canvas.
  if (!mIsMouseWithin)
    return;
  struct label {
    QPointF at;
    QString text;
  };
  std::vector<label> labels;
  const auto percent = [](double fraction) {
    return QString::number(fraction * 100, 'f', 1) + "%";
  };
  const auto add = [&](QString text, double x, double y, bool centredX) {
    const double w = metrics.horizontalAdvance(text), h = metrics.height();
    labels.push_back({centredX ? QPointF(x - w / 2, y) : QPointF(x, y - h / 2), std::move(text)});
  };
  // For example, a layer 40 points wide in an 80-point area is labelled 50.0% under its bottom
  // centre.
  if (A.width() > 0 && A.height() > 0) {
    add(percent(L.width() / A.width()), L.center().x(), L.bottom(), true);
    add(percent(L.height() / A.height()), L.right(), L.center().y(), false);
  }
  std::optional<QPointF> mark;
  switch (mDrag.corner) {
  case draggedCorner::topLeft:
    mark = L.topLeft();
    break;
  case draggedCorner::topRight:
    mark = L.topRight();
    break;
  case draggedCorner::bottomLeft:
    mark = L.bottomLeft();
    break;
  case draggedCorner::bottomRight:
    mark = L.bottomRight();
    break;
  case draggedCorner::move:
    mark = L.center();
    break;
  case draggedCorner::aboutCentre:
    break;
  }
  painter.setPen(QPen(magenta, 1));
  // For example, P.x 20 points right of the area's left edge in an 80-point area gives 25.0%.
  // After a release the corner is reset to move, so the crosshair sits at the layer's centre.
  if (mark && A.width() > 0 && A.height() > 0) {
    const QPointF P = *mark;
    painter.drawLine(QPointF(P.x() - 10, P.y()), QPointF(P.x() + 10, P.y()));
    painter.drawLine(QPointF(P.x(), P.y() - 10), QPointF(P.x(), P.y() + 10));
    add(percent((P.x() - A.left()) / A.width()), P.x(), P.y() + 15, true);
    add(percent((P.y() - A.top()) / A.height()), P.x() + 15, P.y(), false);
  }
  for (const QLineF& guide : mGuides)
    painter.drawLine(guide);
  for (const label& l : labels) {
    const double w = metrics.horizontalAdvance(l.text), h = metrics.height();
    // A label of a layer reaching past the canvas stays readable at its edge.
    const QPointF at(std::clamp(l.at.x(), 4.0, std::max(4.0, width() - w - 4)),
                     std::clamp(l.at.y(), 4.0, std::max(4.0, height() - h - 4)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0x00, 0xFF, 219));
    painter.drawRoundedRect(QRectF(at.x() - 4, at.y() - 4, w + 8, h + 8), 4, 4);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(at.x(), at.y() + metrics.ascent()), l.text);
  }
}

// --- Pointer and keys

void iconEditorCanvas::mousePressEvent(QMouseEvent* event) {
  // Focus is taken before any test, so the arrow keys work even after an ignored press.
  setFocus(Qt::MouseFocusReason);
  const auto layer = currentLayer ? currentLayer() : nullptr;
  if (event->button() != Qt::LeftButton || !layer) {
    event->ignore();
    return;
  }
  ensurePicture(); // a text layer is measured while it draws
  const canvasGeometry::pressResult hit =
      canvasGeometry::press(layerRect(*layer), layer->rotation(), event->position(),
                            event->modifiers().testFlag(Qt::ShiftModifier));
  // A press that hits neither a handle nor the layer is passed on to the parent.
  if (!hit.handled) {
    event->ignore();
    return;
  }
  mPressed = true;
  mDrag.corner = hit.corner;
  mDrag.dragOffset = hit.dragOffset;
  mDrag.dragAnchor = hit.dragAnchor;
  mDragLayer = layer;
  // This snapshot is compared with the layer's dimensions on release.
  mOriginalDimensions = layer->dimensions();
  mRendering.beginGesture(layer, hit.corner == canvasGeometry::draggedCorner::move);
  // Speed mode stays on for the whole drag and is turned off in mouseReleaseEvent.
  if (optimizeForSpeed)
    optimizeForSpeed(true);
  update();
  event->accept();
}

void iconEditorCanvas::mouseMoveEvent(QMouseEvent* event) {
  const auto layer = currentLayer ? currentLayer() : nullptr;
  if (!layer) {
    event->ignore();
    return;
  }
  const QRectF L = layerRect(*layer);
  if (!mPressed) {
    // The cursor says what a press would do.
    switch (canvasGeometry::hoverShape(L, layer->rotation(), event->position())) {
    case canvasGeometry::pointerPlace::mainDiagonal:
      setCursor(Qt::SizeFDiagCursor);
      break;
    case canvasGeometry::pointerPlace::otherDiagonal:
      setCursor(Qt::SizeBDiagCursor);
      break;
    case canvasGeometry::pointerPlace::inside:
      setCursor(Qt::SizeAllCursor);
      break;
    case canvasGeometry::pointerPlace::outside:
      // Outside a layer with no rectangle, the cursor is left unchanged.
      if (!L.isNull())
        setCursor(Qt::ArrowCursor);
      break;
    }
    return;
  }
  // Once the current layer differs from the one being dragged, moves are ignored until release.
  if (layer != mDragLayer.lock())
    return;
  const canvasGeometry::dragResult moved = canvasGeometry::drag(
      L, layer->rotation(), event->position(), mDrag, iconArea(), QSizeF(size()));
  mGuides = moved.guides;
  // Only a changed rectangle is rendered again; otherwise a repaint shows the new guides.
  if (moved.rect != L) {
    mRendering.setLayerRect(*layer, moved.rect, iconArea());
    invalidate();
  } else {
    update();
  }
}

void iconEditorCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!mPressed) {
    event->ignore();
    return;
  }
  mPressed = false;
  if (optimizeForSpeed)
    optimizeForSpeed(false);
  mRendering.endGesture();
  // The corner is reset to move, and a full render without speed mode follows.
  mDrag.corner = canvasGeometry::draggedCorner::move;
  mGuides.clear();
  invalidate();
  const auto layer = mDragLayer.lock();
  mDragLayer.reset();
  // layerChanged runs once for each gesture, and only if the gesture changed a dimension.
  if (layer && dimensionsDiffer(mOriginalDimensions, layer->dimensions()) && layerChanged)
    layerChanged();
  mOriginalDimensions.reset();
}

void iconEditorCanvas::keyPressEvent(QKeyEvent* event) {
  const auto layer = currentLayer ? currentLayer() : nullptr;
  const QRectF L = layer ? layerRect(*layer) : QRectF();
  // nudge returns nothing for keys it does not handle.
  const std::optional<QRectF> moved = canvasGeometry::nudge(L, event->key(), mIconSize.width());
  // Keys are not handled during a mouse drag or without a measurable layer.
  if (!moved || !layer || L.isNull() || mPressed) {
    QWidget::keyPressEvent(event); // Tab, Delete, Escape and the rest go on to the window
    return;
  }
  // Each handled key is compared and reported on its own, the same way as a mouse gesture.
  mOriginalDimensions = layer->dimensions();
  mRendering.setLayerRect(*layer, *moved, iconArea());
  invalidate();
  if (dimensionsDiffer(mOriginalDimensions, layer->dimensions()) && layerChanged)
    layerChanged();
  mOriginalDimensions.reset();
  event->accept();
}

void iconEditorCanvas::setMouseWithin(bool inside) {
  if (inside == mIsMouseWithin)
    return;
  mIsMouseWithin = inside;
  update();
}

void iconEditorCanvas::enterEvent(QEnterEvent*) {
  setMouseWithin(true);
}

void iconEditorCanvas::leaveEvent(QEvent*) {
  setMouseWithin(false);
}

// --- Dropped files

void iconEditorCanvas::dragEnterEvent(QDragEnterEvent* event) {
  // The host is asked on every drag entry which layer a drop would go to.
  mDropLayer = collectDropLayer ? collectDropLayer() : nullptr;
  if (!mDropLayer || !event->mimeData()->hasUrls()) {
    event->ignore(); // nothing here would take the file
    return;
  }
  mIncomingFile = event->position();
  event->acceptProposedAction();
  update();
}

void iconEditorCanvas::dragMoveEvent(QDragMoveEvent* event) {
  if (!mDropLayer) {
    event->ignore();
    return;
  }
  // The label is repainted only when the pointer has moved.
  if (!mIncomingFile || *mIncomingFile != event->position()) {
    mIncomingFile = event->position();
    update();
  }
  event->acceptProposedAction();
}

void iconEditorCanvas::dragLeaveEvent(QDragLeaveEvent*) {
  mIncomingFile.reset();
  mDropLayer.reset();
  update();
}

void iconEditorCanvas::dropEvent(QDropEvent* event) {
  mIncomingFile.reset();
  // A drop is accepted only with a target layer and a dropObject callback. It receives the data,
  // the action and that layer.
  if (mDropLayer && dropObject) {
    event->acceptProposedAction();
    dropObject(event->mimeData(), event->dropAction(), mDropLayer);
  }
  mDropLayer.reset();
  // The layer may have changed, so the picture is rendered again.
  invalidate();
}

// --- Transition

QImage iconEditorCanvas::storeCurrentIconForAnimation() {
  ensurePicture();
  // The picture returned here is the kind of image animate takes as its outgoing picture.
  return mPicture;
}

void iconEditorCanvas::animate(const QImage& outgoing) {
  if (mAnimation)
    mAnimation->stop();
  // The new icon is rendered now, so the transition has its incoming picture.
  invalidate();
  ensurePicture();
  // Without both pictures, or while the canvas is hidden, the canvas just paints normally.
  if (outgoing.isNull() || mPicture.isNull() || !isVisible())
    return;
  mOutgoing = outgoing;
  const QRectF A = iconArea();
  const QPointF pointer = mapFromGlobal(QCursor::pos());
  const QPointF at = rect().contains(pointer.toPoint()) ? pointer : A.center();
  // For a 256-point area and a pointer at (300, 200), the incoming picture starts at (268, 136).
  mAnimationStart = QPointF(at.x() - A.width() / 2 * 0.25, at.y() - A.height() / 4);
  auto* animation = new QVariantAnimation(this);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setDuration(300);
  animation->setEasingCurve(QEasingCurve::InOutQuad);
  connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
  // Once the animation finishes, the outgoing image is dropped and a normal paint follows.
  completionHandler::onFinished(*animation, [this] {
    mOutgoing = QImage();
    update();
  });
  mAnimation = animation;
  // Qt deletes the animation object when it stops.
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void iconEditorCanvas::paintTransition(QPainter& painter) {
  const double t = mAnimation->currentValue().toDouble();
  const QRectF A = iconArea();
  const QRectF picture = mPictureRect;
  // This interpolates linearly; at t = 0.5 it gives the midpoint of each edge and size.
  const auto lerp = [t](const QRectF& a, const QRectF& b) {
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t,
                  a.width() + (b.width() - a.width()) * t,
                  a.height() + (b.height() - a.height()) * t);
  };
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The old picture shrinks towards the bottom and fades; the new one grows from the pointer.
  const QRectF outgoingEnd(A.x() + A.width() * 0.125, height() - A.height() / 2, A.width() / 2,
                           A.height() / 2);
  // The old picture moves to a half-size rectangle whose top is half an icon height above the
  // canvas bottom, fading as t grows.
  painter.setOpacity(1 - t);
  painter.drawImage(lerp(picture, outgoingEnd), mOutgoing);
  // The new picture grows from half size at mAnimationStart to its own rectangle, fading in.
  const QRectF incomingStart(mAnimationStart, A.size() / 2);
  painter.setOpacity(t);
  painter.drawImage(lerp(incomingStart, picture), mPicture);
}
