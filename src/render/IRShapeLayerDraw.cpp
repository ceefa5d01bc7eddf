// Shape layers: a background, an optional border ring and inset, sized from the icon area
// alone, handing their inner outline to the layers above as the content path.
#include "gfx/graphics.h"
#include "model/IRFiller.h"
#include "model/IRShapeLayer.h"
#include "model/IRTargetDescription.h"
#include "render/IRLayerKinds.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

#include <optional>

namespace {

enum class OutlineKind { ellipse, rectangle, roundedRectangle };

// radius is used only by rounded rectangles.
struct Outline {
  OutlineKind kind;
  gfx::Rect rect;
  double radius = 0;

  // Builds a new path on every call.
  std::shared_ptr<gfx::Path> path() const {
    auto p = std::make_shared<gfx::Path>();
    switch (kind) {
    case OutlineKind::ellipse:
      p->addEllipseInRect(rect);
      break;
    case OutlineKind::rectangle:
      p->addRect(rect);
      break;
    case OutlineKind::roundedRectangle:
      p->addRoundedRect(rect, radius);
      break;
    }
    return p;
  }
};

// Converts to IRRect and back so the shape code shares IRRenderer::centeredRect.
gfx::Rect centered(const gfx::Rect& r, double width, double height) {
  const IRRect c = IRRenderer::centeredRect({r.x, r.y, r.width, r.height}, width, height);
  return {c.x, c.y, c.width, c.height};
}

// Null without a style sheet, for an empty ID, or for an ID the sheet lacks; a found entry may
// itself hold a null fill.
std::shared_ptr<IRFiller> fillNamed(const IRRenderingOptions& options, const std::string& id) {
  if (!options.styleSheet || id.empty())
    return nullptr;
  const auto* fill = options.styleSheet->find(id);
  return fill ? *fill : nullptr;
}

} // namespace

// Example: a rect at 0,0 sized 100 x 100 with width 60 gives x 20.
IRRect IRRenderer::centeredRect(const IRRect& rect, double width, double height) {
  return {rect.x + (rect.width - width) / 2, rect.y + (rect.height - height) / 2, width, height};
}

namespace {

// G the background, H and I the outer and inner edges of the border ring, J the inset.
struct ShapeOutlines {
  std::optional<Outline> G, H, I, J;
};

ShapeOutlines outlinesOf(const IRShapeLayer& layer, const IRRenderingOptions& options) {
  const gfx::Rect R = options.layerRect();
  const double m = options.referenceLength();
  // K scales the ring's inner edge, L its middle line, where the background ends under the ring: a
  // border width of 0.1 gives K 0.9 and L 0.95. A border width of 0 gives K = L = 1 and no ring.
  const double K = 1 - layer.borderWidth();
  const double L = 1 - layer.borderWidth() * 0.5;
  const bool ring = K != 1;
  ShapeOutlines o;
  auto& [G, H, I, J] = o;

  switch (layer.shape()) {
  case IRKeys::shapeType::circle: {
    // For m 100 the circle is 87 across, its background 87 × L.
    const double d = 0.87 * m;
    G = Outline{OutlineKind::ellipse, centered(R, d * L, d * L)};
    if (ring) {
      H = Outline{OutlineKind::ellipse, centered(R, d, d)};
      I = Outline{OutlineKind::ellipse, centered(R, d * K, d * K)};
    }
    break;
  }
  case IRKeys::shapeType::roundedRectangle: {
    // Only the inner edges' radius shrinks with K; the ring's outer edge keeps 0.044 of m.
    const double w = 0.86 * m, h = 0.75 * m, r = 0.75 * m * K * 0.044;
    G = Outline{OutlineKind::roundedRectangle, centered(R, w * L, h * L), r};
    if (ring) {
      H = Outline{OutlineKind::roundedRectangle, centered(R, w, h), 0.044 * m};
      I = Outline{OutlineKind::roundedRectangle, centered(R, w * K, h * K), r};
    }
    if (layer.macSquareHasInset())
      J = Outline{OutlineKind::rectangle, centered(R, 0.71875 * R.width, 0.615234375 * R.height)};
    break;
  }
  case IRKeys::shapeType::rectangle:
    G = Outline{OutlineKind::rectangle, R};
    if (ring) {
      H = Outline{OutlineKind::rectangle, R};
      I = Outline{OutlineKind::rectangle, centered(R, R.width * K, R.height * K)};
    }
    break;
  case IRKeys::shapeType::roundedSquare: {
    const double r = R.height * K * 0.22;
    // A build for a target whose type is iOS gets the whole layer rectangle as a square
    // background; a target without a type reads as −1 and is not iOS.
    const bool builtForPhones =
        options.mode == IRKeys::renderingMode::build && options.target &&
        options.target->value("type").toInteger(-1) == std::int64_t(IRKeys::targetType::iOS);
    G = builtForPhones
            ? Outline{OutlineKind::rectangle, R}
            : Outline{OutlineKind::roundedRectangle, centered(R, R.width * L, R.height * L), r};
    if (ring) {
      H = Outline{OutlineKind::roundedRectangle, R, 0.22 * R.height};
      I = Outline{OutlineKind::roundedRectangle, centered(R, R.width * K, R.height * K), r};
    }
    if (layer.macSquareHasInset())
      J = Outline{OutlineKind::ellipse,
                  centered(R, 0.86928104575163 * R.width, 0.86928104575163 * R.height)};
    break;
  }
  // Other shape kinds yield no outlines, so draw hands up a null content path.
  default:
    break;
  }
  return o;
}

} // namespace

void IRRenderer::draw(const IRShapeLayer& layer, gfx::Graphics& g, IRRenderingOptions& options) {
  const auto borderFill = fillNamed(options, layer.borderFillID());
  const auto backgroundFill = fillNamed(options, layer.backgroundFillID());
  const auto [G, H, I, J] = outlinesOf(layer, options);

  if (backgroundFill && G) {
    g.saveState();
    g.beginPath();
    g.addPath(*G->path());
    g.clip();
    fillClippedArea(*backgroundFill, g);
    g.restoreState();
  }
  // Set even when no background fill is painted, and reset to null when there is no background
  // outline.
  options.setContentPath(G ? G->path() : nullptr);

  if (H && I && borderFill) {
    g.saveState();
    g.beginPath();
    g.addPath(*H->path());
    g.addPath(*I->path());
    // The even-odd clip between the outer and inner edges leaves only the ring to paint.
    g.clipEvenOdd();
    fillClippedArea(*borderFill, g);
    g.restoreState();
  }
  if (I)
    options.setContentPath(I->path());

  if (J) {
    const auto inset = J->path();
    g.beginPath();
    g.addPath(*inset);
    // This clip is not wrapped in saveState, so it stays in force until drawLayer restores the
    // state.
    g.clip();
    if (const auto insetFillRecord = fillNamed(options, layer.insetFill()))
      fillClippedArea(*insetFillRecord, g);
    // The inset is handed up even when no inset fill was found.
    options.setContentPath(inset);
  }
}
