#pragma once

#include <glib-object.h>
#include <pango/pangocairo.h>

#include <memory>

// Owners of the pango and cairo text objects the renderer makes, so every path out frees
// them.
namespace pangoHandles {

struct ObjectUnref {
  void operator()(gpointer object) const {
    if (object)
      g_object_unref(object);
  }
};
struct FontDescriptionFree {
  void operator()(PangoFontDescription* font) const {
    if (font)
      pango_font_description_free(font);
  }
};
struct FontOptionsDestroy {
  void operator()(cairo_font_options_t* options) const {
    if (options)
      cairo_font_options_destroy(options);
  }
};

using Context = std::unique_ptr<PangoContext, ObjectUnref>;
using Layout = std::unique_ptr<PangoLayout, ObjectUnref>;
using FontDescription = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;
using FontOptions = std::unique_ptr<cairo_font_options_t, FontOptionsDestroy>;

// A context of the default cairo font map, and a layout in it.
inline Context newContext() {
  return Context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
}
inline Layout newLayout(const Context& context) {
  return Layout(pango_layout_new(context.get()));
}

} // namespace pangoHandles
