/*
 * Records outline commands as Elements, in order, and replays them into a Cairo context or
 * measures their box. Rectangles, rounded rectangles and ellipses are built from these commands.
 * Each of these shapes begins with moveTo and ends with closeSubpath, so it forms its own closed
 * subpath.
 */
#include "gfx/Path.h"

#include <algorithm>

namespace gfx {

namespace {

// Control distance of a cubic Bézier quarter circle of radius 1.
constexpr double kQuarterArc = 0.5522847498307936;

} // namespace

void Path::moveTo(Point p) {
  mElements.push_back({Verb::MoveTo, {p, {}, {}}});
}

void Path::lineTo(Point p) {
  mElements.push_back({Verb::LineTo, {p, {}, {}}});
}

void Path::curveTo(Point control1, Point control2, Point end) {
  mElements.push_back({Verb::CurveTo, {control1, control2, end}});
}

void Path::closeSubpath() {
  mElements.push_back({Verb::Close, {}});
}

void Path::addRect(const Rect& r) {
  moveTo({r.x, r.y});
  lineTo({r.maxX(), r.y});
  lineTo({r.maxX(), r.maxY()});
  lineTo({r.x, r.maxY()});
  closeSubpath();
}

void Path::addRoundedRect(const Rect& r, double radius) {
  // A 10 x 6 rect asked for radius 5 gets 3. A radius of zero, a negative one or NaN falls back to
  // a plain rect.
  const double rad = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
  if (!(rad > 0)) {
    addRect(r);
    return;
  }
  // k is each control point's distance from its corner: the control lies kQuarterArc * rad from
  // the arc's end. A radius of 10 gives about 4.48.
  const double k = rad * (1 - kQuarterArc);
  const double x0 = r.x, y0 = r.y, x1 = r.maxX(), y1 = r.maxY();
  // Starts just past the top-left arc and follows the top, right, bottom and left edges, with a
  // quarter arc at each corner.
  moveTo({x0 + rad, y0});
  lineTo({x1 - rad, y0});
  curveTo({x1 - k, y0}, {x1, y0 + k}, {x1, y0 + rad});
  lineTo({x1, y1 - rad});
  curveTo({x1, y1 - k}, {x1 - k, y1}, {x1 - rad, y1});
  lineTo({x0 + rad, y1});
  curveTo({x0 + k, y1}, {x0, y1 - k}, {x0, y1 - rad});
  lineTo({x0, y0 + rad});
  curveTo({x0, y0 + k}, {x0 + k, y0}, {x0 + rad, y0});
  closeSubpath();
}

void Path::addEllipseInRect(const Rect& r) {
  const double rx = r.width / 2, ry = r.height / 2;
  const double cx = r.x + rx, cy = r.y + ry;
  const double kx = rx * kQuarterArc, ky = ry * kQuarterArc;
  // Starts at the rightmost point and passes through the points at cy + ry, cx - rx and cy - ry,
  // one quarter arc each.
  moveTo({cx + rx, cy});
  curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
  curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
  curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
  curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
  closeSubpath();
}

Rect Path::boundingBox() const {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const Element& e : mElements) {
    // Counts the points each verb fills, so unused slots never reach the box.
    const int count = e.verb == Verb::CurveTo ? 3 : e.verb == Verb::Close ? 0 : 1;
    for (int i = 0; i < count; ++i) {
      const Point p = e.points[i];
      // The first point sets the box, so the origin is not included unless the path reaches it.
      if (!any) {
        x0 = x1 = p.x;
        y0 = y1 = p.y;
        any = true;
      }
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Neither clears the context's path nor starts a new one: a path made without moveTo continues
// from the current point.
void Path::appendTo(cairo_t* cr) const {
  for (const Element& e : mElements) {
    switch (e.verb) {
    case Verb::MoveTo:
      cairo_move_to(cr, e.points[0].x, e.points[0].y);
      break;
    case Verb::LineTo:
      cairo_line_to(cr, e.points[0].x, e.points[0].y);
      break;
    case Verb::CurveTo:
      cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                     e.points[2].y);
      break;
    case Verb::Close:
      cairo_close_path(cr);
      break;
    }
  }
}

} // namespace gfx
