/*
 * Checks that IRFiller stores only the keys it is given and reads colours from their text form ("0
 * 0 1 1") on every access, so removing or rewriting a key changes the reads. Also checks that
 * IRTargetStyle clones copy their layer dictionaries while layers() wraps the originals, and that
 * IRKeys gives the blank style for unknown paths and keys the default fills by ID.
 */
#include "ModelFixtures.h"

#include "model/IRFiller.h"
#include "model/IRTargetStyle.h"

#include <gtest/gtest.h>

struct CGGradient {
  int marker = 0;
};

namespace {

// A solid fill stores exactly name, ID, type and primaryColor, in that order. A missing direction
// reads as 0 and a missing second colour reads as empty.
TEST(IRFiller, ConstructorStoresOnlyWhatIsGiven) {
  IRFiller solid("Doc label", "docLabelColor", IRKeys::fillType::solid,
                 RGBAColor::fromBytes(84, 84, 84));
  EXPECT_EQ(solid.dictionaryValue()->keys(),
            (std::vector<std::string>{"name", "ID", "type", "primaryColor"}));
  EXPECT_EQ(solid.direction(), 0);
  EXPECT_FALSE(solid.secondaryColor());

  IRFiller gradient("g", "g", IRKeys::fillType::linearGradient, RGBAColor{1, 0, 0, 1},
                    RGBAColor{0, 0, 1, 1}, 90);
  EXPECT_EQ(gradient.value("direction"), Value(90));
  EXPECT_EQ(gradient.value("secondaryColor"), Value("0 0 1 1"));
}

// The key goes with the colour (EmptyValueWrite).
TEST(IRFiller, ClearingAColourRemovesItsKey) {
  IRFiller fill("g", "g", IRKeys::fillType::linearGradient, RGBAColor{1, 0, 0, 1},
                RGBAColor{0, 0, 1, 1}, 90);
  fill.setSecondaryColor(std::nullopt);
  EXPECT_FALSE(fill.secondaryColor());
  EXPECT_FALSE(fill.dictionaryValue()->hasKey("secondaryColor"));
}

TEST(IRFiller, ColourReadsFollowTheStoredText) {
  IRFiller fill(Dictionary::make({{"ID", "f"}, {"primaryColor", "0.25 0.5 0.75 1"}}), false);
  EXPECT_EQ(fill.primaryColor(), (RGBAColor{0.25, 0.5, 0.75, 1}));
  fill.dictionaryValue()->remove("primaryColor"); // as a snapshot restore could do
  EXPECT_FALSE(fill.primaryColor());
  fill.dictionaryValue()->set("primaryColor", "1 1 1 0.5");
  EXPECT_EQ(fill.primaryColor(), (RGBAColor{1, 1, 1, 0.5}));
}

// The clone gets the new ID but keeps the name and image name. Its layers are copies: scaling one
// leaves the original dictionary without "scale".
TEST(IRTargetStyle, CloneKeepsTheNameAndCopiesTheLayers) {
  const auto style = std::make_shared<IRTargetStyle>("a", "Circular", "unfs",
                                                     DictionaryArray{IRKeys::sharedLogo()});
  const auto copy = style->clone("b");
  EXPECT_EQ(copy->ID(), "b");
  EXPECT_EQ(copy->name(), "Circular");
  EXPECT_EQ(copy->imageName(), "unfs");
  copy->layers()[0]->setLayerScale(0.2);
  EXPECT_FALSE(style->layers()[0]->dictionaryValue()->hasKey("scale"));
  EXPECT_EQ(style->ID(), "a");
}

// Unlike clone, layers() wraps the very dictionaries the style holds (same pointer), with no
// parent and typed by their stored type.
TEST(IRTargetStyle, LayersAreParentlessViewsOfTheStyleDictionaries) {
  const DictionaryPtr logo = IRKeys::sharedLogo();
  IRTargetStyle style("a", "A", "unfs", {logo});
  const IRLayerList layers = style.layers();
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0]->dictionaryValue(), logo);
  EXPECT_EQ(layers[0]->parent(), nullptr);
  EXPECT_EQ(layers[0]->type(), IRKeys::layerType::userImage);
}

// Malformed, out-of-range, empty and non-numeric paths all give a list that holds only the shared
// blank style object.
TEST(IRKeys, UnknownStylePathsOfferTheBlankStyleAlone) {
  for (const char* path : {"9/9", "0/5", "", "none"}) {
    const IRStyleList& list = IRKeys::availableStyles(path);
    ASSERT_EQ(list.size(), 1u) << path;
    EXPECT_EQ(list[0]->name(), "Blank");
    EXPECT_EQ(list[0], IRKeys::blankStyle());
  }
}

// Each key must equal its fill's ID, and every default colour must be fully opaque.
TEST(IRKeys, DefaultFillsAreOpaqueAndKeyedByTheirIDs) {
  const IRStyleSheet& sheet = IRKeys::defaultStyleSheet();
  EXPECT_EQ(sheet.keys(),
            (std::vector<std::string>{"appStoreBackground", "appStoreBorder", "terminalBorder",
                                      "solidBlue", "solidWhite", "docLabelColor"}));
  for (const auto& [id, fill] : sheet) {
    EXPECT_EQ(fill->ID(), id);
    ASSERT_TRUE(fill->primaryColor()) << id;
    EXPECT_EQ(fill->primaryColor()->alpha, 1.0) << id;
  }
}

} // namespace
