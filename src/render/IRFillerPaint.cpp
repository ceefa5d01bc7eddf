// Painting a fill into the current clip area of a graphics context.
#include "model/IRFiller.h"
#include "render/graphics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The two colours of a gradient fill, built once per colour change.
struct CGGradient {
  RGBAColor start, end;
};

void IRFiller::createGradient() const {
  const auto primary = primaryColor();
  const auto secondary = secondaryColor();
  if (primary && secondary)
    CGGradientCache = std::make_shared<CGGradient>(CGGradient{*primary, *secondary});
}

void IRFiller::fillClippedArea(gfx::Graphics& g) const {
  const gfx::Rect B = g.clipBoundingBox();
  if (B.isEmpty())
    return;
  const gfx::Point c{B.x + B.width / 2, B.y + B.height / 2};
  const double r = double(float(std::hypot(B.width, B.height) / 2));
  switch (type()) {
  case IRKeys::fillType::solid:
    // A solid fill without a colour paints nothing.
    if (const auto color = primaryColor())
      g.fillRect(B, *color);
    return;
  case IRKeys::fillType::linearGradient: {
    if (!CGGradientCache)
      createGradient();
    if (!CGGradientCache)
      return;
    const double a = double(direction()) * 0.017453292519943295;
    const auto clampInto = [&B](gfx::Point p) {
      return gfx::Point{std::max(std::min(p.x, B.maxX()), B.x),
                        std::max(std::min(p.y, B.maxY()), B.y)};
    };
    const gfx::Point start = clampInto({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    const gfx::Point end = clampInto(
        {c.x + r * std::cos(a + std::numbers::pi), c.y + r * std::sin(a + std::numbers::pi)});
    g.drawLinearGradient(CGGradientCache->start, CGGradientCache->end, start, end);
    return;
  }
  case IRKeys::fillType::radialGradient:
    if (!CGGradientCache)
      createGradient();
    if (CGGradientCache)
      g.drawRadialGradient(CGGradientCache->start, CGGradientCache->end, c, 0, c, r);
    return;
  }
}
