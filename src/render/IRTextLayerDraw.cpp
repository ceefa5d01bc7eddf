// Text layers: one line of text whose glyph outlines become the clip that a fill paints.
#include "gfx/graphics.h"
#include "model/IRFiller.h"
#include "model/IRTextLayer.h"
#include "render/GridFittedLine.h"
#include "render/IRLayerKinds.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"
#include "render/PangoHandles.h"
#include "render/fontCatalog.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

namespace {

namespace ph = pangoHandles;

ph::FontDescription fontFor(const std::string& name, double size) {
  return ph::FontDescription(fontCatalog::newDescription(name, size));
}

std::string upperCase(const std::string& text) {
  gchar* upper = g_utf8_strup(text.c_str(), gssize(text.size()));
  std::string out = upper ? upper : text;
  g_free(upper);
  return out;
}

// One line of text laid out in unscaled user units, whatever the context's transformation.
// Hinting is off and glyph positions unrounded, so the same text renders identically at every
// size and on every machine, and label widths scale exactly with the font size. Text without
// antialiasing is fitted to the pixel grid on its own (GridFittedLine).
ph::Layout layoutOf(const ph::Context& context, const std::string& text,
                    const std::string& fontName, double size, bool readable) {
  ph::Layout layout = ph::newLayout(context);
  const ph::FontOptions fontOptions(cairo_font_options_create());
  cairo_font_options_set_hint_style(fontOptions.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fontOptions.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(fontOptions.get(),
                                   readable ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context.get(), fontOptions.get());
  pango_context_set_round_glyph_positions(context.get(), FALSE);
  pango_layout_context_changed(layout.get());
  if (size > 0) {
    const ph::FontDescription font = fontFor(fontName, size);
    pango_layout_set_font_description(layout.get(), font.get());
  }
  pango_layout_set_text(layout.get(), text.c_str(), int(text.size()));
  return layout;
}

} // namespace

void IRRenderer::draw(const IRTextLayer& layer, gfx::Graphics& g, IRRenderingOptions& options) {
  std::shared_ptr<IRFiller> fill;
  if (options.styleSheet)
    if (const auto* found = options.styleSheet->find(layer.fillColor()))
      fill = *found;

  std::string text = options.sharedLabelSettings ? layer.displayText(*options.sharedLabelSettings)
                                                 : layer.caption();
  if (layer.allCaps())
    text = upperCase(text);

  const IRRect& A = options.iconArea;
  double f = 1.0;
  const bool readable = A.height <= 64 && layer.increaseReadability();
  if (readable) {
    const double n = std::floor(32 - (std::max(A.height, 32.0) - 32));
    f = 1 + n * 0.0125;
  }
  const double size = double(float(A.height * layer.layerScale() * f));

  const ph::Context context = ph::newContext();
  const ph::Layout layout = layoutOf(context, text, layer.textFont(), size, readable);
  PangoRectangle logical{};
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  const double width = text.empty() ? 0 : double(logical.width) / PANGO_SCALE;
  const double height = std::ceil(double(logical.height) / PANGO_SCALE);

  const IRRect T{A.x + A.width * layer.centerX() - width / 2,
                 A.y + A.height * layer.centerY() - height / 2, width, height};
  const bool editor = options.mode == IRKeys::renderingMode::editor;
  if (text.empty() || size <= 0) {
    if (editor)
      options.cache->setTextRect(layer, {A.x, T.y, A.width, T.height});
    return;
  }
  if (editor)
    options.cache->setTextRect(layer, T);

  // Without antialiasing the glyphs are fitted to the device pixels, with whole-pixel
  // advances, and the fitted line is centred in the text rectangle.
  cairo_t* cr = g.cairoContext();
  std::optional<GridFittedLine> fitted;
  if (readable) {
    g.setShouldAntialias(false);
    double dx = 1, dy = 0;
    cairo_user_to_device_distance(cr, &dx, &dy);
    fitted = GridFittedLine::make(layout.get(), std::hypot(dx, dy));
  }
  g.translate(T.x + T.width / 2, g.height() - (T.y + T.height / 2));
  if (layer.rotation() > 0)
    g.rotate(layer.rotation() * std::numbers::pi / 180);
  g.translate(-T.width / 2, -T.height / 2);

  // Glyphs are laid out y-down from T's top-left corner, so the baseline sits one ascent
  // below the top. The path is kept in device space, so the flip can end before clipping.
  g.beginPath();
  cairo_save(cr);
  cairo_translate(cr, 0, T.height);
  cairo_scale(cr, 1, -1);
  if (fitted) {
    fitted->addToPath(cr, (T.width - fitted->width()) / 2,
                      double(pango_layout_get_baseline(layout.get())) / PANGO_SCALE);
  } else {
    cairo_move_to(cr, 0, 0);
    pango_cairo_layout_path(cr, layout.get());
  }
  cairo_restore(cr);
  g.clip();
  if (fill)
    fillClippedArea(*fill, g);
}

IRRect IRRenderer::contentRect(const IRTextLayer& layer, const IRRenderCache& cache) {
  return cache.textRect(layer);
}

void IRRenderer::setContentRect(IRTextLayer& layer, const IRRect& N, const IRRect& A) {
  if (A.width <= 0 || A.height <= 0)
    return;
  layer.setCenterX(std::clamp((N.x - A.x + N.width * 0.5) / A.width, 0.0, 1.0));
  layer.setCenterY(std::clamp((N.y + N.height * 0.5 - A.y) / A.height, 0.0, 1.0));
}
