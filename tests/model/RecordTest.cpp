/*
 * Tests for the dictionaryWrapper base record: how setValue and storeUndo turn writes into undo
 * items addressed by a slash-joined path of IDs, how snapshots restore a dictionary in place, and
 * how the copying constructor and IRKeys::clone differ in depth. They also cover how the undo
 * controller is found by walking weak parent links and how IRKeys picks a layer subclass from
 * "type". Most tests use StackFixture, so records sit under icon "ICON" and target "MACO" with the
 * fixture's controller. The fixture's `now` is the controller's clock, which lets a test move time
 * forward between writes.
 */
#include "ModelFixtures.h"

#include "model/IRApplicationPatcher.h"
#include "model/IRLayerFixedImage.h"
#include "model/IRShapeLayer.h"
#include "model/IRTextLayer.h"
#include "model/IRUserImageLayer.h"
#include "support/CapturingSink.h"

#include <gtest/gtest.h>

namespace {

// The first write records one step while the clock reads 1000.
TEST(dictionaryWrapper, SetValueOfTheStoredValueRecordsNothing) {
  StackFixture f(1);
  auto layer = f.target->layer(0);
  layer->setValue("opacity", 0.5);
  ASSERT_EQ(f.undo->undoSteps().size(), 1u);
  // The clock moves on, so any decision made for the second write would carry a later time.
  // lastDecisionTicks staying at 1000 shows that the equal value was dropped before reaching the
  // controller.
  f.now += 1000;
  layer->setValue("opacity", 0.5);
  EXPECT_EQ(f.undo->undoSteps().size(), 1u);
  EXPECT_EQ(f.undo->lastDecisionTicks(), 1000)
      << "an unchanged value never reaches the merging rule";
}

TEST(dictionaryWrapper, UndoOfANewKeyRemovesItAndRedoRestoresIt) {
  StackFixture f(1);
  auto layer = f.target->layer(0);
  layer->setValue("opacity", 0.25);
  // The item keeps the value from before the write. The key was absent, so that value is empty,
  // and the path joins the icon, target and layer IDs.
  undoItem item = f.undo->undoSteps().back().front();
  EXPECT_EQ(item.path, "ICON/MACO/L0");
  EXPECT_EQ(item.key, "opacity");
  EXPECT_TRUE(item.value.isEmpty());

  // performUndo swaps the item's value with the stored one. The first call removes the key and
  // leaves 0.25 in the item, and the second call puts 0.25 back and leaves the item empty, so one
  // call serves as both undo and redo.
  layer->performUndo(item);
  EXPECT_FALSE(layer->dictionaryValue()->hasKey("opacity"));
  EXPECT_EQ(item.value, Value(0.25));
  layer->performUndo(item);
  EXPECT_EQ(layer->value("opacity"), Value(0.25));
  EXPECT_TRUE(item.value.isEmpty());
}

TEST(dictionaryWrapper, SnapshotUndoRestoresExactlyTheSnapshotKeysInPlace) {
  StackFixture f(1);
  auto layer = f.target->layer(0);
  const DictionaryPtr shared = layer->dictionaryValue();
  // Writing through dictionaryValue() bypasses undo, so the only step comes from snapshotCreate.
  layer->dictionaryValue()->set("opacity", 0.5);
  layer->snapshotCreate();
  layer->dictionaryValue()->set("added", 1);
  // Both edits come after the snapshot, so undo must remove "added" and put opacity back to 0.5.
  layer->dictionaryValue()->set("opacity", 0.9);

  f.undo->performUndo();
  EXPECT_FALSE(shared->hasKey("added"));
  EXPECT_EQ(shared->value("opacity"), Value(0.5));
  // The snapshot also stores the layer's index as "layerZOrder". The layer is the only one, so the
  // index is 0.
  EXPECT_EQ(shared->value("layerZOrder"), Value(0)) << "the snapshot records the layer's index";
  EXPECT_EQ(layer->dictionaryValue(), shared) << "restored in place, not replaced";

  // Redo reapplies the state from before the undo, including the key that undo removed.
  f.undo->performRedo();
  EXPECT_EQ(shared->value("added"), Value(1));
  EXPECT_EQ(shared->value("opacity"), Value(0.9));
}

// The copying constructor gives only the icon a fresh uppercase UUID. The nested target and layers
// keep their IDs, and editing the copy leaves the fixture's records untouched.
TEST(dictionaryWrapper, CopyingConstructorDeepCopiesAndGivesOnlyTheTopANewID) {
  StackFixture f(2);
  const DictionaryPtr source = f.icon->dictionaryValue();
  const auto copy = std::make_shared<IRIconDescription>(source, true);
  EXPECT_EQ(f.icon->ID(), "ICON");
  EXPECT_TRUE(isUpperCaseUUID(copy->ID())) << copy->ID();
  EXPECT_EQ(copy->target(0)->ID(), "MACO");
  EXPECT_EQ(copy->target(0)->layer(1)->ID(), "L1");

  // The rename and the removal touch only the copy. The original layer keeps an empty name and the
  // original target keeps two layers.
  copy->target(0)->layer(0)->setName("edited");
  copy->target(0)->removeLayer(*copy->target(0)->layer(1));
  EXPECT_EQ(f.target->layer(0)->name(), "");
  EXPECT_EQ(f.target->layerCount(), 2u);
}

// IRKeys::clone reuses nested dictionaries as the same objects. Arrays and the dictionaries inside
// them are rebuilt with the same contents.
TEST(dictionaryWrapper, CloneSharesDirectDictionariesButNotArrays) {
  const DictionaryPtr nested = Dictionary::make({{"x", 1}});
  const DictionaryPtr element = Dictionary::make({{"ID", "e"}});
  const DictionaryPtr source =
      Dictionary::make({{"nested", nested}, {"array", DictionaryArray{element}}, {"n", 2}});
  const DictionaryPtr copy = IRKeys::clone(source);
  EXPECT_EQ(copy->keys(), source->keys());
  EXPECT_EQ(copy->value("nested").asDictionary(), nested);
  EXPECT_NE(copy->value("array").asArray()->front(), element);
  EXPECT_NE(copy->value("array").asArray(), source->value("array").asArray());
  EXPECT_EQ(copy->value("array").asArray()->front()->value("ID"), Value("e"));
}

// The key goes with an empty image name (EmptyValueWrite); an empty name is kept.
TEST(dictionaryWrapper, AnEmptyImageNameRemovesItsKeyButAnEmptyNameIsStored) {
  // The record wraps its own dictionary and has no parent or controller.
  dictionaryWrapper record({{"ID", "r"}, {"imageName", "APPL"}});
  // An empty image name removes "imageName", while an empty name is stored as "".
  record.setImageName("");
  EXPECT_FALSE(record.dictionaryValue()->hasKey("imageName"));
  record.setName("");
  EXPECT_EQ(record.value("name"), Value("")) << "an empty name is stored";
}

// The target has no icon and no controller. CapturingSink collects the log lines, so the test can
// see which writes warn.
TEST(dictionaryWrapper, WritesWithoutAControllerApplyAndLog) {
  CapturingSink sink;
  auto target = std::make_shared<IRTargetDescription>(Dictionary::make({{"ID", "Wind"}}), false);
  auto layer = IRKeys::correctLayerOfType(Dictionary::make({{"ID", "shape"}}), target);
  // The value is still applied even though no controller exists.
  layer->setValue("scale", 0.5);
  layer->storeUndo("#layerDimensions", Dictionary::make());
  // snapshotCreate adds no line of its own, because only two lines are expected.
  layer->snapshotCreate();
  EXPECT_EQ(layer->value("scale"), Value(0.5));
  EXPECT_EQ(sink.lines(),
            (std::vector<std::string>{
                "dictionaryWrapper.setValue unable to find a UndoController for the object "
                "\"Wind/shape\", key \"scale\".",
                "dictionaryWrapper.storeUndo unable to find a UndoController for the object "
                "\"Wind/shape\", key \"#layerDimensions\"."}));
}

// A default record has no "ID", so ID() and path() both throw KeyNotFoundError.
TEST(dictionaryWrapper, ReadingTheIDOfARecordWithoutOneIsAnError) {
  dictionaryWrapper record;
  EXPECT_THROW((void)record.ID(), KeyNotFoundError);
  EXPECT_THROW((void)record.path(), KeyNotFoundError);
}

TEST(dictionaryWrapper, UndoControllerIsFoundThroughParentsAndLinksAreWeak) {
  auto controller = std::make_shared<undoController>();
  auto icon = std::make_shared<IRIconDescription>(
      Dictionary::make(
          {{"ID", "I"},
           {"targets", DictionaryArray{Dictionary::make(
                           {{"ID", "MACO"},
                            {"layers", DictionaryArray{Dictionary::make({{"ID", "L0"}})}}})}}}),
      false);
  // Only the icon is given the controller, and the layer reaches it through its target and icon.
  icon->setUndo(controller);
  auto target = icon->target(0);
  auto layer = target->layer(0);
  EXPECT_EQ(layer->undo(), controller);
  EXPECT_EQ(layer->path(), "I/MACO/L0");

  std::weak_ptr<undoController> weakUndo = controller;
  // The test held the only strong reference, so resetting it expires the controller and undo()
  // then returns null.
  controller.reset();
  EXPECT_TRUE(weakUndo.expired()) << "records never keep their controller alive";
  EXPECT_EQ(layer->undo(), nullptr);

  std::weak_ptr<IRIconDescription> weakIcon = icon;
  // The test still holds the target and the layer, so they outlive the icon, and the path then
  // begins at the target's ID.
  icon.reset();
  EXPECT_TRUE(weakIcon.expired()) << "children never keep their parent alive";
  EXPECT_EQ(layer->path(), "MACO/L0") << "a target without a parent starts the path";
}

TEST(IRKeys, CorrectLayerOfTypePicksTheClassFromType) {
  struct Case {
    Value type;
    const char* expected;
  };
  // Each subclass is tried in turn, and IRTargetLayer is reported when none of them matches.
  const auto className = [](const IRTargetLayer& layer) -> std::string {
    if (dynamic_cast<const IRLayerFixedImage*>(&layer))
      return "IRLayerFixedImage";
    if (dynamic_cast<const IRShapeLayer*>(&layer))
      return "IRShapeLayer";
    if (dynamic_cast<const IRUserImageLayer*>(&layer))
      return "IRUserImageLayer";
    if (dynamic_cast<const IRTextLayer*>(&layer))
      return "IRTextLayer";
    if (dynamic_cast<const IRApplicationPatcher*>(&layer))
      return "IRApplicationPatcher";
    return "IRTargetLayer";
  };
  // Integers 1 to 5 pick the subclasses. A missing type, 0, 6, 7 and the string "4" all give the
  // plain layer, so the type must be stored as an integer.
  for (const Case& c :
       {Case{Value(), "IRTargetLayer"}, Case{0, "IRTargetLayer"}, Case{1, "IRLayerFixedImage"},
        Case{2, "IRShapeLayer"}, Case{3, "IRUserImageLayer"}, Case{4, "IRTextLayer"},
        Case{5, "IRApplicationPatcher"}, Case{6, "IRTargetLayer"}, Case{7, "IRTargetLayer"},
        Case{"4", "IRTargetLayer"}}) {
    // A fresh dictionary for each case, with "custom" to show that the wrap keeps keys it does not
    // know.
    const DictionaryPtr dict = Dictionary::make({{"ID", "x"}, {"custom", "kept"}});
    if (!c.type.isEmpty())
      dict->set("type", c.type);
    // A null parent is accepted.
    const auto layer = IRKeys::correctLayerOfType(dict, nullptr);
    EXPECT_EQ(className(*layer), c.expected) << c.type.describe();
    EXPECT_EQ(layer->dictionaryValue(), dict) << "wrapped without copying";
    EXPECT_EQ(dict->value("custom"), Value("kept"));
  }
}

TEST(IRKeys, StylePathJoinsTheTwoTypes) {
  // The numeric values of the two types are joined with "/". Application 0 and windows 1 give
  // "0/1", and web 5 and safari 7 give "5/7".
  EXPECT_EQ(IRKeys::stylePath(IRKeys::iconType::application, IRKeys::targetType::windows), "0/1");
  EXPECT_EQ(IRKeys::stylePath(IRKeys::iconType::web, IRKeys::targetType::safari), "5/7");
}

TEST(Identifiers, GeneratedIDsAreDistinctUpperCaseUUIDs) {
  dictionaryWrapper a, b;
  // Two separately generated IDs must both match the uppercase UUID pattern and must differ.
  a.createID();
  b.createID();
  EXPECT_TRUE(isUpperCaseUUID(a.ID())) << a.ID();
  EXPECT_NE(a.ID(), b.ID());
}

} // namespace
