#pragma once

#include "gfx/GraphicsTypes.h"

#include <cairo.h>

#include <vector>

namespace gfx {

// An outline kept independently of any context, in the coordinates it was built in; it is
// replayed into a context under that context's transform (a shape layer's content path).
class Path {
public:
  enum class Verb : int { MoveTo = 0, LineTo = 1, CurveTo = 2, Close = 3 };
  struct Element {
    Verb verb;
    Point points[3]; // MoveTo and LineTo use points[0]; CurveTo uses all three
  };

  void moveTo(Point p);
  void lineTo(Point p);
  void curveTo(Point control1, Point control2, Point end);
  void closeSubpath();

  void addRect(const Rect& r);
  // Corners rounded with one radius, clamped to half the shorter side.
  void addRoundedRect(const Rect& r, double radius);
  void addEllipseInRect(const Rect& r);

  bool isEmpty() const { return mElements.empty(); }
  const std::vector<Element>& elements() const { return mElements; }
  // The box of every point, control points included; a zero rect for an empty path.
  Rect boundingBox() const;

  // Appends the outline to the context's current path.
  void appendTo(cairo_t* cr) const;

private:
  std::vector<Element> mElements;
};

} // namespace gfx
