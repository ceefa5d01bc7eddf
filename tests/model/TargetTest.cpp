/*
 * Tests for IRTargetDescription and IRIconDescription. They cover moving and removing layers
 * together with their undo items and notifications, finding layers and targets by ID, and applying
 * and creating styles so that layer dictionaries end up unshared. They also cover the style path
 * built from the icon and target types, the export options, and the errors raised for out-of-range
 * indices or missing keys. Layer moves go through the document in a parameterised suite, where
 * each case gives the expected "#layerOrder" text and the resulting bottom-first order.
 */
#include "ModelFixtures.h"

#include "base/cvNotificationCenter.h"
#include "model/IRTargetStyle.h"

#include <gtest/gtest.h>

namespace {

// from and to are stack indices. recorded is the undo item's value, and after is the bottom-first
// ID list expected once the move is done.
struct MoveCase {
  int from, to;
  const char* recorded;
  const char* after;
};

class LayerMove : public ::testing::TestWithParam<MoveCase> {};

// The recorded text is "to:from", so the move 3→0 stores "0:3". The layer at `from` is taken out
// and inserted at `to`, turning L0..L4 into L3,L0,L1,L2,L4.
TEST_P(LayerMove, RecordsTheMoveAndUndoRedoRestoreTheOrder) {
  const MoveCase& c = GetParam();
  StackFixture f(5);
  f.document.moveLayer(c.from, c.to);
  EXPECT_EQ(f.order(), c.after);
  ASSERT_EQ(f.undo->undoSteps().size(), 1u);
  EXPECT_EQ(f.undo->undoSteps().back().front().key, "#layerOrder");
  EXPECT_EQ(f.undo->undoSteps().back().front().value, Value(c.recorded));
  f.undo->performUndo();
  EXPECT_EQ(f.order(), "L0,L1,L2,L3,L4");
  f.undo->performRedo();
  EXPECT_EQ(f.order(), c.after);
  // A second undo after redo shows that the item can be replayed more than once.
  f.undo->performUndo();
  EXPECT_EQ(f.order(), "L0,L1,L2,L3,L4");
}

// The moves 2→3 and 3→2 give the same order, because neighbours swap, but they record different
// texts.
INSTANTIATE_TEST_SUITE_P(Moves, LayerMove,
                         ::testing::Values(MoveCase{3, 0, "0:3", "L3,L0,L1,L2,L4"},
                                           MoveCase{0, 4, "4:0", "L1,L2,L3,L4,L0"},
                                           MoveCase{2, 3, "3:2", "L0,L1,L3,L2,L4"},
                                           MoveCase{3, 2, "2:3", "L0,L1,L3,L2,L4"}),
                         [](const auto& move) {
                           // This builds names such as "from3to0" from the parameters, because
                           // test names may hold only letters, digits and underscores.
                           return "from" + std::to_string(move.param.from) + "to" +
                                  std::to_string(move.param.to);
                         });

TEST(IRTargetDescription, MovesOutsideTheStackFailBeforeChangingAnything) {
  StackFixture f(3);
  // With three layers, index 3 and index -1 are both out of range. Each call throws before the
  // order changes or an undo step is recorded.
  EXPECT_THROW(f.target->moveLayer(3, 0, true), OutOfBoundsError);
  EXPECT_THROW(f.target->moveLayer(0, 3, true), OutOfBoundsError);
  EXPECT_THROW(f.target->moveLayer(-1, 0, true), OutOfBoundsError);
  EXPECT_EQ(f.order(), "L0,L1,L2");
  EXPECT_FALSE(f.undo->undoAvailable());
}

class RemovalListener : public cvNotificationListener {
public:
  // value1 carries the removed layer and value2 its target. std::any_cast throws std::bad_any_cast
  // if either holds another type.
  void notificationReceived(const std::string& name, const std::any& value1,
                            const std::any& value2) override {
    names.push_back(name);
    layer = std::any_cast<std::shared_ptr<IRTargetLayer>>(value1);
    target = std::any_cast<std::shared_ptr<IRTargetDescription>>(value2);
  }
  std::vector<std::string> names;
  std::shared_ptr<IRTargetLayer> layer;
  std::shared_ptr<IRTargetDescription> target;
};

TEST(IRTargetDescription, RemovingTheOnlyLayerLeavesAnEmptyArrayAndPostsTheRemoval) {
  StackFixture f(1);
  auto listener = std::make_shared<RemovalListener>();
  // The listener is registered on the shared centre under the removal name.
  cvNotificationCenter::shared().listen(listener, "irtargetDescription.layerRemoved");
  auto layer = f.target->layer(0);
  f.target->removeLayer(*layer);

  // Removing the last layer keeps "layers" as an empty array instead of deleting the key.
  const Value layers = f.target->value("layers");
  ASSERT_TRUE(layers.isArray()) << "the key stays, holding an empty array";
  EXPECT_TRUE(layers.asArray()->empty());
  // Notifications are only delivered when timerFired runs, so the check comes after that call.
  cvNotificationCenter::shared().timerFired();
  ASSERT_EQ(listener->names.size(), 1u);
  EXPECT_EQ(listener->layer, layer);
  EXPECT_EQ(listener->target, f.target);

  // A second removal of the same layer posts nothing, and the listener still holds one name.
  f.target->removeLayer(*layer); // no longer in the stack: only rewrites "layers"
  cvNotificationCenter::shared().timerFired();
  EXPECT_EQ(listener->names.size(), 1u);
}

TEST(IRTargetDescription, LayerViaIDFindsTheLowestLayerWithTheID) {
  StackFixture f(2);
  // Both layers now carry the ID "L0". layerViaID returns the lower one, and an unknown ID gives
  // nullptr.
  f.target->layer(1)->dictionaryValue()->set("ID", "L0");
  EXPECT_EQ(f.target->layerViaID("L0"), f.target->layer(0));
  EXPECT_EQ(f.target->layerViaID("missing"), nullptr);
  EXPECT_EQ(f.target->layerIndex(*f.target->layer(1)), 1);
  // The stranger shares the ID "L0" but is not in the stack, so it gets -1: layerIndex does not
  // match by ID.
  IRTargetLayer stranger(Dictionary::make({{"ID", "L0"}}), false);
  EXPECT_EQ(f.target->layerIndex(stranger), -1);
}

TEST(IRTargetDescription, AppliedStyleLayersAreFoundByTheStyleIDsAndIndependent) {
  StackFixture f(1);
  // The arguments are the ID, name, image name and layer dictionaries.
  const auto style = std::make_shared<IRTargetStyle>(
      "styleA", "A", "unfs",
      DictionaryArray{IRKeys::newShapeLayer(IRKeys::shapeType::circle), IRKeys::sharedLogo()});
  // The fixture's single layer is replaced by the style's two layers, and the style's ID becomes
  // the last selected style.
  f.target->applyStyle(*style);
  EXPECT_EQ(f.target->lastSelectedStyleID(), "styleA");
  ASSERT_EQ(f.target->layerCount(), 2u);
  auto logo = f.target->layerViaID("sharedLogo");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->parent(), f.target);
  // The layer is edited through the target, and the style's own logo dictionary must stay without
  // "scale".
  logo->setLayerScale(0.3);
  EXPECT_FALSE(style->layers()[1]->dictionaryValue()->hasKey("scale"))
      << "editing a target layer must not change the style";
}

TEST(IRTargetDescription, CreatedStyleAppliedElsewhereGivesIndependentCopies) {
  StackFixture f(2);
  // createStyle takes its ID from the last selected style ID.
  f.target->setLastSelectedStyleID("mine");
  const auto style = f.target->createStyle();
  EXPECT_EQ(style->ID(), "mine");
  EXPECT_EQ(style->layers()[0]->dictionaryValue(), f.target->layer(0)->dictionaryValue())
      << "the created style holds the target's own dictionaries";

  auto other = std::make_shared<IRTargetDescription>(Dictionary::make({{"ID", "Wind"}}), false);
  // Applying the style to another target copies the dictionaries, so renaming there leaves the
  // fixture's layer unnamed.
  other->applyStyle(*style);
  ASSERT_EQ(other->layerCount(), 2u);
  other->layer(0)->setName("changed");
  EXPECT_EQ(f.target->layer(0)->name(), "");
  EXPECT_NE(other->layer(1)->dictionaryValue(), f.target->layer(1)->dictionaryValue());
}

TEST(IRTargetDescription, StylePathNeedsAnIconParent) {
  // The fixture's icon and target are both of type 0, so the path is "0/0". A target without an
  // icon has no icon type and gets "".
  StackFixture f(0);
  EXPECT_EQ(f.target->stylePath(), "0/0");
  IRTargetDescription orphan(Dictionary::make({{"ID", "Wind"}, {"type", 1}}), false);
  EXPECT_EQ(orphan.stylePath(), "");

  // buildBaseicons fills baseIcons(). Entry 1 is the folder icon (type 1), and its "Wind" target
  // is type 1.
  IRKeys::buildBaseicons();
  const auto folder = IRKeys::baseIcons()[1];
  EXPECT_EQ(folder->targetViaID("Wind")->stylePath(), "1/1");
}

// An empty list removes the key (EmptyValueWrite) and reads back empty.
TEST(IRTargetDescription, ExportOptionsReadBackWhatWasWritten) {
  StackFixture f(0);
  // Writing one option and reading it back gives one entry. Writing an empty list then reads back
  // as empty.
  f.target->setExportOptions({Dictionary::make({{"fileName", "icon"}})});
  EXPECT_EQ(f.target->exportOptions().size(), 1u);
  f.target->setExportOptions({});
  EXPECT_TRUE(f.target->exportOptions().empty());
}

TEST(IRIconDescription, TargetsAreLiveViewsOfTheIconsDictionaries) {
  StackFixture f(1);
  EXPECT_EQ(f.icon->targetCount(), 1u);
  // The lookup returns the same wrapper object as target(0). IDs are compared case-sensitively, so
  // "maco" finds nothing.
  EXPECT_EQ(f.icon->targetViaID("MACO"), f.target);
  EXPECT_EQ(f.icon->targetViaID("maco"), nullptr);
  EXPECT_EQ(f.target->parent(), f.icon);
  // A rename through the target shows up in the icon's own "targets" array, because both use one
  // dictionary.
  f.target->setName("renamed");
  EXPECT_EQ(f.icon->value("targets").asArray()->front()->value("name"), Value("renamed"));
  EXPECT_THROW((void)f.icon->target(1), OutOfBoundsError);
}

TEST(IRIconDescription, TypeOfARecordWithoutTypeIsAnError) {
  // An icon without "type" throws on type() instead of returning a default.
  IRIconDescription icon(Dictionary::make({{"ID", "x"}}), false);
  EXPECT_THROW((void)icon.type(), KeyNotFoundError);
}

} // namespace
