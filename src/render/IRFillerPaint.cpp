// Painting a fill into the current clip area of a graphics context.
#include "model/IRFiller.h"
#include "render/DKPicture.h"
#include "render/graphics.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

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

namespace {

// One swatch: the fill over the whole picture, framed by a one-pixel line.
std::optional<gfx::Bitmap> swatch(const IRFiller& fill, int size) {
  auto g = gfx::Graphics::create(size, size);
  if (!g)
    return std::nullopt;
  fill.fillClippedArea(*g);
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

std::shared_ptr<DKPicture> IRFiller::menuIcon() const {
  const auto large = swatch(*this, 24);
  const auto small = swatch(*this, 12);
  if (!large || !small)
    return nullptr;
  auto picture = std::make_shared<DKPicture>();
  picture->constructor(&*small, &*large);
  picture->setSize(12, 12);
  return picture;
}
