/*
 * Pure geometry for the canvas's hand edits, with no stored state. Each call takes the layer
 * rectangle L, its rotation and the pointer, maps the pointer into L's unrotated frame, and works
 * there. press decides what a press grabs and returns the offset and anchor that the caller keeps
 * in a dragState and passes to every drag call. drag turns each pointer movement into a new
 * rectangle, snaps the dragged point to fractions of the icon area or a new size to set fractions,
 * and returns the guide lines to draw. hoverShape repeats press's corner test to choose the
 * pointer's shape.
 */
#include "ui/canvasGeometry.h"

#include <Qt>

#include <cmath>
#include <iterator>
#include <numbers>

namespace canvasGeometry {

namespace {

// Guide positions as fractions of the icon area, in order. snap takes the first one within
// tolerance, so an earlier fraction wins when two are near.
constexpr double kGuideFractions[] = {0, 0.16, 0.25, 0.33, 0.5, 0.66, 0.75, 0.84, 1.0};
// Fractions of the icon area that a resized width or height snaps to.
constexpr double kSizeFractions[] = {0.33, 0.5, 0.66, 0.75};

bool isEmpty(const QRectF& r) {
  // Only a zero rectangle at the origin counts as no layer; a zero-sized rectangle elsewhere does
  // not.
  return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0;
}

// The pointer in the layer's unrotated frame.
QPointF unrotated(const QRectF& L, double rotation, QPointF pointer) {
  // The pointer is turned by +rotation about L's centre, the reverse of the -rotation that
  // turnedCorners applies to the outline.
  if (rotation == 0)
    return pointer;
  const QPointF c = L.center();
  return rotatePoint(pointer.x(), pointer.y(), c.x(), c.y(), rotation);
}

bool near(QPointF a, QPointF b) {
  // This is a square test, with each axis checked separately against 5 points, not a circular
  // distance.
  return std::abs(a.x() - b.x()) < kTolerance && std::abs(a.y() - b.y()) < kTolerance;
}

// Snaps `value` onto the first of `origin + length * f` within the tolerance; the guide's
// position, or NaN when none is near.
double snap(double& value, double origin, double length, const double* fractions, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const double g = origin + length * fractions[i];
    if (std::abs(g - value) < kTolerance) {
      // The test uses the exact guide position, but the snapped value is rounded to whole points.
      value = std::round(g);
      return value;
    }
  }
  // NaN means that no guide applied; every caller checks for it with isnan.
  return std::nan("");
}

} // namespace

QRectF iconArea(QSizeF canvas, QSizeF iconSize) {
  // The origin is floored to whole points: a 100-point canvas with a 33-point icon gives x =
  // floor(33.5) = 33.
  return {std::floor((canvas.width() - iconSize.width()) / 2),
          std::floor((canvas.height() - iconSize.height()) / 2), iconSize.width(),
          iconSize.height()};
}

QPointF rotatePoint(double x, double y, double cx, double cy, double degrees) {
  // Converts to polar form, adds `degrees` to the angle and converts back. With y pointing down,
  // (10,0) turned by 90 about the origin becomes (0,10).
  const double r = std::hypot(x - cx, y - cy);
  const double theta = std::atan2(y - cy, x - cx) * 180 / std::numbers::pi;
  const float phi = float((theta + degrees) * std::numbers::pi / 180);
  return {cx + r * std::cos(phi), cy + r * std::sin(phi)};
}

std::vector<QPointF> turnedCorners(const QRectF& L, double rotation) {
  const QPointF c = L.center();
  std::vector<QPointF> corners;
  for (const QPointF p : {L.topLeft(), L.topRight(), L.bottomRight(), L.bottomLeft()})
    corners.push_back(rotatePoint(p.x(), p.y(), c.x(), c.y(), -rotation));
  return corners;
}

pressResult press(const QRectF& L, double rotation, QPointF pointer, bool shift) {
  pressResult result;
  // An empty L grabs nothing, and the result stays unhandled.
  if (isEmpty(L))
    return result;
  const QPointF p = unrotated(L, rotation, pointer);
  const struct {
    QPointF corner, opposite;
    draggedCorner kind;
  } corners[] = {{L.topLeft(), L.bottomRight(), draggedCorner::topLeft},
                 {L.topRight(), L.bottomLeft(), draggedCorner::topRight},
                 {L.bottomRight(), L.topLeft(), draggedCorner::bottomRight},
                 {L.bottomLeft(), L.topRight(), draggedCorner::bottomLeft}};
  // Corners are tested in this order and the first near one wins, which decides the grab when L is
  // small enough for two corners to lie within tolerance.
  for (const auto& c : corners)
    if (near(p, c.corner)) {
      // The offset keeps the grabbed corner from jumping to the pointer, and the opposite corner
      // becomes the anchor that a resize holds still.
      result = {true, c.kind, p - c.corner, c.opposite};
      break;
    }
  if (!result.handled) {
    if (!L.contains(p))
      return result;
    // A move tracks the centre, so its offset is measured from L's centre and it has no anchor.
    result = {true, draggedCorner::move, p - L.center(), {}};
  }
  // Shift turns a corner grab into a resize about the centre; a move is unaffected.
  if (shift && result.corner != draggedCorner::move) {
    result.corner = draggedCorner::aboutCentre;
    result.dragAnchor = L.center();
  }
  return result;
}

dragResult drag(const QRectF& L, double rotation, QPointF pointer, const dragState& state,
                const QRectF& A, QSizeF canvas) {
  dragResult result{L, {}};
  const QPointF p = unrotated(L, rotation, pointer);
  // D is the dragged point, which is the centre for a move and the corner for a resize, rounded to
  // whole points. Its x and y snap independently.
  QPointF D(std::round(p.x() - state.dragOffset.x()), std::round(p.y() - state.dragOffset.y()));
  const size_t count = std::size(kGuideFractions);
  double dx = D.x(), dy = D.y();
  const double gx =
      state.clampToGuides ? snap(dx, A.left(), A.width(), kGuideFractions, count) : std::nan("");
  const double gy =
      state.clampToGuides ? snap(dy, A.top(), A.height(), kGuideFractions, count) : std::nan("");
  if (!std::isnan(gx))
    result.guides.emplace_back(gx, 0, gx, canvas.height());
  if (!std::isnan(gy))
    result.guides.emplace_back(0, gy, canvas.width(), gy);

  const QPointF anchor = state.dragAnchor;
  QSizeF S;
  switch (state.corner) {
  case draggedCorner::move: {
    // Positions at which a side of the layer meets a side of the icon area.
    if (state.clampToGuides && std::isnan(gx) && A.width() > 0) {
      // Snaps the centre to where a side of the layer meets a side of the area, and is tried only
      // when no fraction guide caught that axis. For an area 200 wide and a layer 50 wide, a =
      // 0.125, so the centre snaps to left+25 or left+175.
      const double a = (L.width() / 2) / A.width();
      const double edges[] = {a, 1 - a};
      const double g = snap(dx, A.left(), A.width(), edges, 2);
      if (!std::isnan(g))
        result.guides.emplace_back(g, 0, g, canvas.height());
    }
    if (state.clampToGuides && std::isnan(gy) && A.height() > 0) {
      const double a = (L.height() / 2) / A.height();
      const double edges[] = {a, 1 - a};
      const double g = snap(dy, A.top(), A.height(), edges, 2);
      if (!std::isnan(g))
        result.guides.emplace_back(0, g, canvas.width(), g);
    }
    // A move keeps L's size and centres it on the snapped point.
    result.rect = QRectF(dx - L.width() / 2, dy - L.height() / 2, L.width(), L.height());
    return result;
  }
  case draggedCorner::topLeft:
    // Each corner measures its size from the anchor to the dragged point. Dragging past the anchor
    // gives a negative size, which leaves L unchanged below.
    S = {anchor.x() - dx, anchor.y() - dy};
    break;
  case draggedCorner::topRight:
    S = {dx - anchor.x(), anchor.y() - dy};
    break;
  case draggedCorner::bottomLeft:
    S = {anchor.x() - dx, dy - anchor.y()};
    break;
  case draggedCorner::bottomRight:
    S = {dx - anchor.x(), dy - anchor.y()};
    break;
  case draggedCorner::aboutCentre:
    // A centre resize doubles the distance from the centre on each axis.
    S = {2 * std::abs(dx - anchor.x()), 2 * std::abs(dy - anchor.y())};
    break;
  }
  // The dragged point's own guides do not apply to a size.
  result.guides.clear();
  // Written as !(x > 0) so that NaN is rejected too. A zero-sized L is also rejected, since it is
  // a divisor below.
  if (!(S.width() > 0) || !(S.height() > 0) || !(L.width() > 0) || !(L.height() > 0))
    return result;
  bool snappedWidth = false, snappedHeight = false;
  // Every fraction is tried on both axes, so when several fall within tolerance the last one in
  // the list wins.
  if (state.clampToGuides)
    for (const double f : kSizeFractions) {
      if (std::abs(S.width() - A.width() * f) < kTolerance) {
        S.setWidth(A.width() * f);
        snappedWidth = true;
      }
      if (std::abs(S.height() - A.height() * f) < kTolerance) {
        S.setHeight(A.height() * f);
        snappedHeight = true;
      }
    }
  // The aspect ratio is kept by taking the smaller of the two scale factors. For L = 100x50 and S
  // = 80x60, r = 0.8 gives 40 ≤ 60, so N is 80x40.
  double r = S.width() / L.width();
  if (L.height() * r > S.height())
    r = S.height() / L.height();
  const QSizeF N(L.width() * r, L.height() * r);
  QPointF origin;
  // The scaled size is placed so that the anchor stays fixed: the opposite corner for a corner
  // grab, the centre otherwise.
  switch (state.corner) {
  case draggedCorner::topLeft:
    origin = {anchor.x() - N.width(), anchor.y() - N.height()};
    break;
  case draggedCorner::topRight:
    origin = {anchor.x(), anchor.y() - N.height()};
    break;
  case draggedCorner::bottomLeft:
    origin = {anchor.x() - N.width(), anchor.y()};
    break;
  case draggedCorner::bottomRight:
    origin = anchor;
    break;
  default:
    origin = {anchor.x() - N.width() / 2, anchor.y() - N.height() / 2};
    break;
  }
  result.rect = QRectF(origin, N);
  const QPointF c = result.rect.center();
  // Size guides run through the new rectangle's middle, along the dimension that snapped.
  if (snappedWidth)
    result.guides.emplace_back(result.rect.left(), c.y(), result.rect.right(), c.y());
  if (snappedHeight)
    result.guides.emplace_back(c.x(), result.rect.top(), c.x(), result.rect.bottom());
  return result;
}

std::optional<QRectF> nudge(const QRectF& L, int qtKey, double editorWidth) {
  // One step is 1/1024 of the editor width; at a width of 512 that is half a point.
  const double step = editorWidth / 1024;
  QPointF by;
  switch (qtKey) {
  case Qt::Key_Left:
    by = {-step, 0};
    break;
  case Qt::Key_Right:
    by = {step, 0};
    break;
  case Qt::Key_Up:
    by = {0, -step};
    break;
  case Qt::Key_Down:
    by = {0, step};
    break;
  default:
    return std::nullopt;
  }
  // The move is neither rounded nor kept inside the canvas.
  return L.translated(by);
}

pointerPlace hoverShape(const QRectF& L, double rotation, QPointF pointer) {
  if (isEmpty(L))
    return pointerPlace::outside;
  const QPointF p = unrotated(L, rotation, pointer);
  // The corner test matches press, and corners that resize along the same diagonal share a pointer
  // shape.
  if (near(p, L.topLeft()) || near(p, L.bottomRight()))
    return pointerPlace::mainDiagonal;
  if (near(p, L.topRight()) || near(p, L.bottomLeft()))
    return pointerPlace::otherDiagonal;
  return L.contains(p) ? pointerPlace::inside : pointerPlace::outside;
}

} // namespace canvasGeometry
