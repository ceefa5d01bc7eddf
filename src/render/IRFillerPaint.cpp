// Painting a fill into the current clip area of a graphics context.
#include "gfx/graphics.h"
#include "model/IRFiller.h"
#include "picture/DKPicture.h"
#include "render/IRRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// The two colours of a gradient fill, read afresh at each painting (a fill may change between
// paintings); none without both.
struct Gradient {
  RGBAColor start, end;
};

std::optional<Gradient> gradientOf(const IRFiller& fill) {
  const auto primary = fill.primaryColor();
  const auto secondary = fill.secondaryColor();
  if (!primary || !secondary)
    return std::nullopt;
  return Gradient{*primary, *secondary};
}

} // namespace

void IRRenderer::fillClippedArea(const IRFiller& fill, gfx::Graphics& g) {
  const gfx::Rect B = g.clipBoundingBox();
  if (B.isEmpty())
    return;
  const gfx::Point c{B.x + B.width / 2, B.y + B.height / 2};
  const double r = double(float(std::hypot(B.width, B.height) / 2));
  switch (fill.type()) {
  case IRKeys::fillType::solid:
    // A solid fill without a colour paints nothing.
    if (const auto color = fill.primaryColor())
      g.fillRect(B, *color);
    return;
  case IRKeys::fillType::linearGradient: {
    const auto gradient = gradientOf(fill);
    if (!gradient)
      return;
    const double a = double(fill.direction()) * 0.017453292519943295;
    const auto clampInto = [&B](gfx::Point p) {
      return gfx::Point{std::max(std::min(p.x, B.maxX()), B.x),
                        std::max(std::min(p.y, B.maxY()), B.y)};
    };
    const gfx::Point start = clampInto({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    const gfx::Point end = clampInto(
        {c.x + r * std::cos(a + std::numbers::pi), c.y + r * std::sin(a + std::numbers::pi)});
    g.drawLinearGradient(gradient->start, gradient->end, start, end);
    return;
  }
  case IRKeys::fillType::radialGradient:
    if (const auto gradient = gradientOf(fill))
      g.drawRadialGradient(gradient->start, gradient->end, c, 0, c, r);
    return;
  }
}

namespace {

// One swatch: the fill over the whole picture, framed by a one-pixel line.
std::optional<gfx::Bitmap> swatch(const IRFiller& fill, int size) {
  auto g = gfx::Graphics::create(size, size);
  if (!g)
    return std::nullopt;
  IRRenderer::fillClippedArea(fill, *g);
  const RGBAColor frame = RGBAColor::fromBytes(0x8E, 0x8E, 0x8E);
  const double s = size;
  g->fillRect({0, 0, s, 1}, frame);
  g->fillRect({0, s - 1, s, 1}, frame);
  g->fillRect({0, 0, 1, s}, frame);
  g->fillRect({s - 1, 0, 1, s}, frame);
  auto pixels = g->snapshot();
  if (!pixels)
    return std::nullopt;
  return std::move(pixels.value());
}

} // namespace

std::shared_ptr<DKPicture> IRRenderer::menuIcon(const IRFiller& fill) {
  const auto large = swatch(fill, 24);
  const auto small = swatch(fill, 12);
  if (!large || !small)
    return nullptr;
  auto picture = std::make_shared<DKPicture>();
  picture->constructor(&*small, &*large);
  picture->setSize(12, 12);
  return picture;
}
