#pragma once

#include <optional>

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

// The editor canvas's hand edits as plain geometry, in canvas points (origin top-left, y
// downward): where the icon goes, what a press grabs, what a drag or an arrow key makes of the
// layer's rectangle and which guides it snaps to. The canvas widget only feeds it events.
namespace canvasGeometry {

// What a drag does; the numbers are the ones documents and tests know.
enum class draggedCorner : int {
  move = 0,
  topLeft = 1,
  topRight = 2,
  bottomLeft = 3,
  bottomRight = 4,
  aboutCentre = 5
};

// Points within this distance snap onto a guide; corners within it are grabbed.
inline constexpr double kTolerance = 5;

// The editor size centred in the canvas, its origin on whole points.
QRectF iconArea(QSizeF canvas, QSizeF iconSize);

// The point turned about (cx, cy) by `degrees` (counter-clockwise on a y-down screen for
// negative angles, as the layer's rotation draws).
QPointF rotatePoint(double x, double y, double cx, double cy, double degrees);

// The four corners of `rect` turned about its centre by minus `rotation`: where the outline
// of a rotated layer runs (top-left, top-right, bottom-right, bottom-left).
std::vector<QPointF> turnedCorners(const QRectF& rect, double rotation);

struct pressResult {
  bool handled = false;
  draggedCorner corner = draggedCorner::move;
  QPointF dragOffset; // pointer minus the dragged point
  QPointF dragAnchor; // the point a resize keeps in place
};

// A press on the layer rectangle L of a layer rotated by `rotation`: a corner (Shift: about
// the centre) or the inside; not handled elsewhere or for an empty L.
pressResult press(const QRectF& L, double rotation, QPointF pointer, bool shift);

struct dragResult {
  QRectF rect;                // the layer's new rectangle (L unchanged when nothing applies)
  std::vector<QLineF> guides; // the guides the dragged point or size snapped to
};

struct dragState {
  draggedCorner corner = draggedCorner::move;
  QPointF dragOffset;
  QPointF dragAnchor;
  bool clampToGuides = true;
};

// One pointer movement of a drag over the layer rectangle L.
dragResult drag(const QRectF& L, double rotation, QPointF pointer, const dragState& state,
                const QRectF& iconArea, QSizeF canvas);

// L moved by one arrow key (one pixel of a 1024-pixel icon at the editor size); nothing for
// any other key.
std::optional<QRectF> nudge(const QRectF& L, int qtKey, double editorWidth);

// What the pointer is over: a corner handle of one of the two diagonals, the layer's body, or
// none of the layer.
enum class pointerPlace : int { outside = 0, mainDiagonal = 1, otherDiagonal = 2, inside = 3 };
pointerPlace hoverShape(const QRectF& L, double rotation, QPointF pointer);

} // namespace canvasGeometry
