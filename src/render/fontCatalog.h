#pragma once

#include <optional>
#include <string>
#include <vector>

typedef struct _PangoFontDescription PangoFontDescription;

// The fonts the renderer can draw, as the desktop's font manager (fontconfig through pango)
// lists them, and the one rule that turns a stored font name into a face. Names this catalog
// hands out ("Family-Style words", e.g. "DejaVu Sans-Bold Oblique") always come back to the
// same face, in the editor and in a build.
namespace fontCatalog {

struct face {
  std::string styleName; // the face's own name ("Bold Oblique", "Book")
  std::string fontName;  // what a text layer stores under "font"
};

struct family {
  std::string name;
  std::vector<face> faces; // in the font manager's order; synthesised faces left out
};

// Every family in the font manager's order (no sorting).
std::vector<family> families();

// What a stored font name draws with: its family and the catalog's face. Names beginning
// with "." are the desktop's system font and give nullopt, as does a name no face answers.
struct resolved {
  std::string family;
  std::string fontName;
};
std::optional<resolved> resolve(const std::string& fontName);

// The pango description of a stored name at `size` pixels (absolute): a system font (".")
// is sans-serif; "Family-Style words" (split at the first "-" followed by style words only)
// sets the family exactly and the style from the words; any other name is read as a pango
// description, its last "-" taken as a space.
PangoFontDescription* newDescription(const std::string& fontName, double size);

} // namespace fontCatalog
