// The font catalog: every face it lists comes back to itself through the renderer's reading
// of stored names, so a label shows the same face in the editor and in a build.
#include "render/fontCatalog.h"
#include "render/PangoHandles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Before pango first asks fontconfig: the installed DejaVu families, unsubstituted.
const bool kCatalogFonts = [] {
  setenv("FONTCONFIG_FILE", SIGIL_TEST_DATA_DIR "/fonts/catalog.conf", 1);
  return true;
}();

const fontCatalog::family* familyNamed(const std::vector<fontCatalog::family>& all,
                                       const std::string& name) {
  for (const auto& family : all)
    if (family.name == name)
      return &family;
  return nullptr;
}

} // namespace

TEST(FontCatalog, EveryListedFaceResolvesToItself) {
  ASSERT_TRUE(kCatalogFonts);
  const auto all = fontCatalog::families();
  ASSERT_NE(familyNamed(all, "DejaVu Sans"), nullptr);
  int faces = 0;
  for (const auto& family : all)
    for (const auto& face : family.faces) {
      ++faces;
      const auto back = fontCatalog::resolve(face.fontName);
      ASSERT_TRUE(back) << face.fontName << " resolves to nothing";
      EXPECT_EQ(back->family, family.name) << face.fontName;
      EXPECT_EQ(back->fontName, face.fontName) << family.name << " / " << face.styleName;
    }
  EXPECT_GT(faces, 8);
}

TEST(FontCatalog, FacesOfAFamilyAreItsRealOnesWithDistinctNames) {
  const auto all = fontCatalog::families();
  const auto* sans = familyNamed(all, "DejaVu Sans");
  ASSERT_NE(sans, nullptr);
  std::vector<std::string> styles;
  for (const auto& face : sans->faces)
    styles.push_back(face.styleName);
  // Real faces only: DejaVu Sans has Book, Bold, Oblique and Bold Oblique among others.
  for (const char* expected : {"Book", "Bold", "Oblique", "Bold Oblique"})
    EXPECT_NE(std::find(styles.begin(), styles.end(), expected), styles.end()) << expected;
  // A one-face family lists exactly one (no synthesised bold or italic).
  const auto* math = familyNamed(all, "DejaVu Math TeX Gyre");
  ASSERT_NE(math, nullptr);
  EXPECT_EQ(math->faces.size(), 1u);
}

TEST(FontCatalog, StoredNamesOfOtherFormsResolveByTheRenderersRule) {
  struct Case {
    const char* stored;
    const char* family;
    const char* fontName;
  };
  for (const Case& c :
       {Case{"DejaVu Serif", "DejaVu Serif", "DejaVu Serif-Normal"},
        Case{"DejaVuSans-Bold", "DejaVu Sans", "DejaVu Sans-Bold"},
        Case{"DejaVu Sans-Bold Oblique", "DejaVu Sans", "DejaVu Sans-Bold Oblique"},
        Case{"DejaVu Sans Mono-Bold", "DejaVu Sans Mono", "DejaVu Sans Mono-Bold"}}) {
    const auto got = fontCatalog::resolve(c.stored);
    ASSERT_TRUE(got) << c.stored;
    EXPECT_EQ(got->family, c.family) << c.stored;
    EXPECT_EQ(got->fontName, c.fontName) << c.stored;
  }
  EXPECT_FALSE(fontCatalog::resolve(".SystemUIFont"));
}

TEST(FontCatalog, FamilyNamesWithDashesAndStyleWordsAreKeptWhole) {
  struct Case {
    const char* stored;
    const char* family;
    PangoWeight weight;
  };
  for (const Case& c :
       {Case{"Noto-Sans-Bold", "Noto-Sans", PANGO_WEIGHT_BOLD},
        Case{"DejaVu Sans-Bold Semi-Condensed", "DejaVu Sans", PANGO_WEIGHT_BOLD},
        Case{"Ubuntu Condensed-Normal", "Ubuntu Condensed", PANGO_WEIGHT_NORMAL},
        Case{"Futura-CondensedExtraBold", "Futura CondensedExtraBold", PANGO_WEIGHT_NORMAL},
        Case{".SystemUIFont", "DejaVu Sans,sans-serif", PANGO_WEIGHT_NORMAL}}) {
    const pangoHandles::FontDescription d(fontCatalog::newDescription(c.stored, 10));
    EXPECT_STREQ(pango_font_description_get_family(d.get()), c.family) << c.stored;
    EXPECT_EQ(pango_font_description_get_weight(d.get()), c.weight) << c.stored;
  }
}
