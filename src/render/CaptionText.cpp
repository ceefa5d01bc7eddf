#include "render/CaptionText.h"

#include "render/graphics.h"

#include <pango/pangocairo.h>

void drawCaption(gfx::Graphics& g, const std::string& text, double centerX, double top, double size,
                 const RGBAColor& color) {
  if (text.empty() || !(size > 0))
    return;
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_from_string("sans-serif");
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.c_str(), int(text.size()));
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  const double width = double(logical.width) / PANGO_SCALE;

  cairo_t* cr = g.cairoContext();
  g.saveState();
  g.beginPath();
  cairo_save(cr);
  // The context is y-up; glyphs are laid out y-down from the caption's top-left corner.
  cairo_translate(cr, centerX - width / 2, g.height() - top);
  cairo_scale(cr, 1, -1);
  cairo_move_to(cr, 0, 0);
  pango_cairo_layout_path(cr, layout);
  cairo_restore(cr);
  g.fillPath(color);
  g.restoreState();

  pango_font_description_free(font);
  g_object_unref(layout);
  g_object_unref(context);
}
