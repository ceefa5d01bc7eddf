/*
 * Tests for target layers: how the flag setters add and remove keys, what the readers return for
 * missing or malformed keys, how placement keys are copied and put back through the undo
 * controller, and how image and text layers decide whether they show shared content. Most tests
 * wrap a hand-built dictionary directly, passing false so that nothing is copied. The undo test
 * uses StackFixture instead, so that writes reach a controller whose steps can be performed.
 */
#include "ModelFixtures.h"

#include "model/IRTextLayer.h"
#include "model/IRUserImageLayer.h"

#include <gtest/gtest.h>

namespace {

// Writing false removes the flags (EmptyValueWrite); on a layer without them it adds nothing.
TEST(IRTargetLayer, FalseFlagsAreNeverStored) {
  // The dictionary starts with only "ID", so a size of 1 after both false writes shows that
  // neither key was added.
  IRTargetLayer layer(Dictionary::make({{"ID", "x"}}), false);
  layer.setHidden(false);
  layer.setClippedToPrevious(false);
  EXPECT_EQ(layer.dictionaryValue()->size(), 1u);
  // Writing true afterwards must store both flags, so that the readers report true.
  layer.setHidden(true);
  layer.setClippedToPrevious(true);
  EXPECT_TRUE(layer.hidden());
  EXPECT_TRUE(layer.clippedToPrevious());
}

TEST(IRTargetLayer, MissingKeysReadAsTheDefaults) {
  // "opacity" holds a string, and the reader is expected to fall back to 1.0 just as it does for a
  // missing key.
  IRTargetLayer layer(Dictionary::make({{"ID", "x"}, {"opacity", "not a number"}}), false);
  EXPECT_EQ(layer.type(), IRKeys::layerType::generic);
  EXPECT_EQ(layer.blending(), 0);
  EXPECT_DOUBLE_EQ(layer.opacity(), 1.0);
  EXPECT_EQ(layer.shadow(), IRKeys::layerShadowType::none);
  EXPECT_DOUBLE_EQ(layer.rotation(), 0);
  EXPECT_DOUBLE_EQ(layer.centerX(), 0.5);
  EXPECT_DOUBLE_EQ(layer.centerY(), 0.5);
  EXPECT_DOUBLE_EQ(layer.layerScale(), 1.0);
  // A layer without "layerZOrder" reports -1, not 0.
  EXPECT_EQ(layer.zOrder(), -1);
  IRTextLayer text(Dictionary::make({{"ID", "t"}}), false);
  EXPECT_EQ(text.textFont(), kSystemFontName);
  EXPECT_EQ(text.textFont().front(), '.') << "system font names begin with a full stop";
}

TEST(IRTargetLayer, DimensionsCopyOnlyThePlacementKeysPresent) {
  // Only centerX and rotation are present, so dimensions() holds exactly those two keys, in that
  // order.
  IRTargetLayer layer(Dictionary::make({{"ID", "x"}, {"centerX", 0.2}, {"rotation", 9}}), false);
  const DictionaryPtr dims = layer.dimensions();
  EXPECT_EQ(dims->keys(), (std::vector<std::string>{"centerX", "rotation"}));
  // setDimensions writes only placement keys. "scale" is taken, "opacity" is dropped, and centerX
  // keeps its value because the given dictionary lacks it.
  layer.setDimensions(Dictionary::make({{"scale", 0.3}, {"opacity", 0.1}}));
  EXPECT_EQ(layer.value("scale"), Value(0.3));
  EXPECT_EQ(layer.value("centerX"), Value(0.2)) << "keys absent from the given dictionary stay";
  EXPECT_FALSE(layer.dictionaryValue()->hasKey("opacity"));
}

TEST(IRTargetLayer, DimensionsUndoSwapsTheDragBackAndForth) {
  StackFixture f(1);
  auto layer = f.target->layer(0);
  layer->setCenterX(0.5);
  layer->setLayerScale(1.0);
  // The dictionary captured before the setters is the state that undo returns to.
  const DictionaryPtr before = layer->dimensions(); // as when a drag begins
  layer->setCenterX(0.8);
  layer->setLayerScale(0.4);
  // One storeUndo with the old dimensions makes a single step. Undo restores 0.5 and 1.0, and redo
  // reapplies 0.8 and 0.4.
  layer->storeUndo(kUndoKeyLayerDimensions, before); // as when it ends
  f.undo->performUndo();
  EXPECT_EQ(layer->value("centerX"), Value(0.5));
  EXPECT_EQ(layer->value("scale"), Value(1.0));
  f.undo->performRedo();
  EXPECT_EQ(layer->value("centerX"), Value(0.8));
  EXPECT_EQ(layer->value("scale"), Value(0.4));
}

TEST(IRTargetLayer, SnapshotOfALayerWithoutTargetKeepsItsZOrder) {
  // With no parent target, the snapshot has no index to write, so the stored 4 survives.
  IRTargetLayer layer(Dictionary::make({{"ID", "x"}, {"layerZOrder", 4}}), false);
  layer.snapshotCreate();
  EXPECT_EQ(layer.zOrder(), 4);
}

TEST(IRUserImageLayer, SharedGraphicsAreTheThreeSharedImages) {
  // Each of the three shared image IDs counts as a shared graphic, and the UUID-shaped imageID
  // below does not.
  for (const char* id : {"sharedBackground", "sharedBadge", "sharedLogo"})
    EXPECT_TRUE(
        IRUserImageLayer(Dictionary::make({{"imageID", id}}), false).isUsingSharedGraphic());
  EXPECT_FALSE(IRUserImageLayer(
                   Dictionary::make({{"imageID", "0B1E2A4C-1111-4222-8333-444455556666"}}), false)
                   .isUsingSharedGraphic());
  // The two-string constructor stores only "ID" and "name".
  IRUserImageLayer fresh("ID1", "Untitled");
  EXPECT_EQ(fresh.dictionaryValue()->keys(), (std::vector<std::string>{"ID", "name"}));
}

TEST(IRTextLayer, SharedLabelsShowTheDocumentTextFallingBackToTheCaption) {
  const Dictionary settings{{"sharedLabel", "My label"}};
  // The settings label wins over the layer's caption, and with empty settings the caption "own" is
  // shown.
  IRTextLayer shared(IRKeys::sharedLabel({{"caption", "own"}}), false);
  EXPECT_TRUE(shared.isShared());
  EXPECT_EQ(shared.displayText(settings), "My label");
  EXPECT_EQ(shared.displayText(Dictionary{}), "own");
  // An empty "sharedID" is not shared, so the caption is shown even when the settings hold a
  // label.
  IRTextLayer plain(Dictionary::make({{"caption", "plain"}, {"sharedID", ""}}), false);
  EXPECT_FALSE(plain.isShared());
  EXPECT_EQ(plain.displayText(settings), "plain");
}

} // namespace
