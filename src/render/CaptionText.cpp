/*
 * Lays the text out with Pango in sans-serif at an absolute size of `size` pixels, measures its
 * logical width to centre it, and fills its glyph outlines as a path in `color`.
 */
#include "render/CaptionText.h"

#include "gfx/graphics.h"
#include "render/PangoHandles.h"

void drawCaption(gfx::Graphics& g, const std::string& text, double centerX, double top, double size,
                 const RGBAColor& color) {
  // `!(size > 0)` also turns away NaN.
  if (text.empty() || !(size > 0))
    return;
  const pangoHandles::Context context = pangoHandles::newContext();
  const pangoHandles::Layout layout = pangoHandles::newLayout(context);
  const pangoHandles::FontDescription font(pango_font_description_from_string("sans-serif"));
  pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_set_text(layout.get(), text.c_str(), int(text.size()));
  PangoRectangle logical{};
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  const double width = double(logical.width) / PANGO_SCALE;

  cairo_t* cr = g.cairoContext();
  g.saveState();
  g.beginPath();
  cairo_save(cr);
  // The context is y-up; glyphs are laid out y-down from the caption's top-left corner.
  cairo_translate(cr, centerX - width / 2, g.height() - top);
  cairo_scale(cr, 1, -1);
  cairo_move_to(cr, 0, 0);
  pango_cairo_layout_path(cr, layout.get());
  // Cairo keeps the path in device space, so restoring the flip leaves the glyphs where they were
  // laid for fillPath.
  cairo_restore(cr);
  g.fillPath(color);
  g.restoreState();
}
