#include "render/fontCatalog.h"

#include "render/PangoHandles.h"

#include <memory>

namespace ph = pangoHandles;

namespace {

// The style words of a description ("Bold Oblique"), or "Normal" for the regular face.
std::string styleWords(const PangoFontDescription* description) {
  ph::FontDescription style(pango_font_description_copy(description));
  pango_font_description_unset_fields(
      style.get(),
      PangoFontMask(PANGO_FONT_MASK_FAMILY | PANGO_FONT_MASK_SIZE | PANGO_FONT_MASK_VARIATIONS));
  char* text = pango_font_description_to_string(style.get());
  std::string words = text ? text : "";
  g_free(text);
  return words.empty() ? "Normal" : words;
}

std::string fontNameOf(const std::string& familyName, PangoFontFace* face) {
  ph::FontDescription description(pango_font_face_describe(face));
  return familyName + "-" + styleWords(description.get());
}

bool sameStyle(const PangoFontDescription* a, const PangoFontDescription* b) {
  return pango_font_description_get_weight(a) == pango_font_description_get_weight(b) &&
         pango_font_description_get_style(a) == pango_font_description_get_style(b) &&
         pango_font_description_get_stretch(a) == pango_font_description_get_stretch(b) &&
         pango_font_description_get_variant(a) == pango_font_description_get_variant(b);
}

// The real (not synthesised) faces of a family, in the font manager's order.
template <class Visit>
void forEachFace(PangoFontFamily* family, Visit&& visit) {
  PangoFontFace** faces = nullptr;
  int count = 0;
  pango_font_family_list_faces(family, &faces, &count);
  for (int f = 0; f < count; ++f)
    if (!pango_font_face_is_synthesized(faces[f]))
      visit(faces[f]);
  g_free(faces);
}

} // namespace

std::vector<fontCatalog::family> fontCatalog::families() {
  std::vector<family> out;
  PangoFontFamily** list = nullptr;
  int count = 0;
  pango_font_map_list_families(pango_cairo_font_map_get_default(), &list, &count);
  for (int i = 0; i < count; ++i) {
    family entry;
    entry.name = pango_font_family_get_name(list[i]);
    forEachFace(list[i], [&](PangoFontFace* one) {
      const char* styleName = pango_font_face_get_face_name(one);
      const std::string fontName = fontNameOf(entry.name, one);
      // Two faces with one description cannot be told apart by a stored name: keep the first.
      bool seen = false;
      for (const face& known : entry.faces)
        seen = seen || known.fontName == fontName;
      if (!seen)
        entry.faces.push_back({styleName ? styleName : "", fontName});
    });
    if (!entry.faces.empty())
      out.push_back(std::move(entry));
  }
  g_free(list);
  return out;
}

PangoFontDescription* fontCatalog::newDescription(const std::string& fontName, double size) {
  PangoFontDescription* description = nullptr;
  if (fontName.empty() || fontName.front() == '.') {
    // The system font: one family on every machine, so that labels look the same everywhere;
    // the machine's sans-serif font stands in only where it is not installed.
    description = pango_font_description_from_string("DejaVu Sans,sans-serif");
  } else {
    // "Family-Style words": the first dash after which only style words follow ("Oblique
    // Semi-Condensed"); the family before it is taken exactly, dashes and all.
    for (size_t dash = fontName.find('-'); dash != std::string::npos && !description;
         dash = fontName.find('-', dash + 1)) {
      if (dash == 0 || dash + 1 == fontName.size())
        continue;
      description = pango_font_description_from_string(fontName.substr(dash + 1).c_str());
      if (pango_font_description_get_family(description)) {
        pango_font_description_free(description);
        description = nullptr;
      } else {
        pango_font_description_set_family(description, fontName.substr(0, dash).c_str());
      }
    }
    if (!description) {
      std::string text = fontName;
      const size_t dash = text.rfind('-');
      if (dash != std::string::npos && dash > 0)
        text[dash] = ' ';
      description = pango_font_description_from_string(text.c_str());
    }
  }
  if (!pango_font_description_get_family(description))
    pango_font_description_set_family(description, "sans-serif");
  pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
  return description;
}

std::optional<fontCatalog::resolved> fontCatalog::resolve(const std::string& fontName) {
  if (fontName.empty() || fontName.front() == '.')
    return std::nullopt;
  PangoFontMap* map = pango_cairo_font_map_get_default();
  const ph::FontDescription wanted(newDescription(fontName, 12));
  // A name the catalog handed out names its face directly.
  if (const char* named = pango_font_description_get_family(wanted.get()))
    if (PangoFontFamily* family = pango_font_map_get_family(map, named)) {
      std::optional<resolved> exact;
      forEachFace(family, [&](PangoFontFace* face) {
        if (!exact && fontNameOf(named, face) == fontName)
          exact = resolved{named, fontName};
      });
      if (exact)
        return exact;
    }
  const ph::Context context(pango_font_map_create_context(map));
  std::unique_ptr<PangoFont, ph::ObjectUnref> font(
      pango_font_map_load_font(map, context.get(), wanted.get()));
  if (!font)
    return std::nullopt;
  const ph::FontDescription got(pango_font_describe(font.get()));
  const char* familyName = pango_font_description_get_family(got.get());
  if (!familyName)
    return std::nullopt;
  PangoFontFamily* family = pango_font_map_get_family(map, familyName);
  if (!family)
    return std::nullopt;
  std::optional<resolved> found;
  forEachFace(family, [&](PangoFontFace* face) {
    const ph::FontDescription description(pango_font_face_describe(face));
    if (!found && sameStyle(description.get(), got.get()))
      found = resolved{familyName, fontNameOf(familyName, face)};
  });
  return found;
}
