/*
 * Checks how the undo controller groups writes into steps, using a StackFixture whose layers
 * record into f.undo and whose clock f.now the tests advance by hand. A setValue of the same key
 * on the same record joins the newest step when it comes within two seconds of the previous write.
 * It does not join when that step was stored, built of several items, reached by undo, marked as
 * saved, or closed by endMerging. A gesture object holds every write made while it lives in one
 * step instead. Other tests cover captions, the redo stack, the change callback and the saved mark
 * that isChanged reads.
 */
#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One parameter row: the pauses between successive opacity writes and how many undo steps they
// should leave.
struct MergeCase {
  const char* what;
  std::vector<double> gapsInSeconds; // before the second, third, ... change
  size_t expectedSteps;
};

class MergingRule : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergingRule, ChangesOfOneKeyCloserThanTwoSecondsMerge) {
  const MergeCase& c = GetParam();
  StackFixture f(1);
  auto layer = f.target->layer(0);
  // The layer starts without an "opacity" key, so the first step's old value is that absence,
  // which the check after undoing everything relies on.
  layer->setValue("opacity", 0.1);
  double opacity = 0.1;
  for (double gap : c.gapsInSeconds) {
    // The clock counts sixtieths of a second, so a 1.5 s gap advances it by 90; each pause is
    // measured from the previous write, not from the first, which is why 1.9 s four times still
    // merges.
    f.now += gap * 60;
    opacity += 0.1;
    layer->setValue("opacity", opacity);
  }
  EXPECT_EQ(f.undo->undoSteps().size(), c.expectedSteps) << c.what;
  // Undoing everything always gets back to the state before the first change.
  while (f.undo->undoAvailable())
    f.undo->performUndo();
  EXPECT_FALSE(layer->dictionaryValue()->hasKey("opacity")) << c.what;
}

// Example: with {1.5, 2.5} the second write comes 90 after the first and merges, but the third
// comes 150 after the second, past the 120 limit, so there are two steps; {2.0} sits exactly on
// the limit and still merges.
INSTANTIATE_TEST_SUITE_P(
    Gaps, MergingRule,
    ::testing::Values(MergeCase{"1.5 s then 1.5 s: one step", {1.5, 1.5}, 1},
                      MergeCase{"1.5 s then 2.5 s: two steps", {1.5, 2.5}, 2},
                      MergeCase{"exactly two seconds still merges", {2.0}, 1},
                      MergeCase{"a stream of short pauses keeps merging", {1.9, 1.9, 1.9, 1.9}, 1},
                      MergeCase{"a long pause first", {3.0, 0.5}, 2}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

TEST(undoController, ThreeQuickChangesUndoToTheFirstValueAndRedoToTheLast) {
  StackFixture f(1);
  auto layer = f.target->layer(0);
  // Written straight into the dictionary, so 0.5 is a starting value with no step of its own;
  // undoing the merged step returns to it while redo restores the last write.
  layer->dictionaryValue()->set("scale", 0.5);
  for (double v : {0.6, 0.7, 0.8}) {
    f.now += 30;
    layer->setValue("scale", v);
  }
  ASSERT_EQ(f.undo->undoSteps().size(), 1u);
  f.undo->performUndo();
  EXPECT_EQ(layer->value("scale"), Value(0.5));
  f.undo->performRedo();
  EXPECT_EQ(layer->value("scale"), Value(0.8));
}

// The opacity and scale writes on layer 0 differ by key, and the two scale writes differ by layer,
// so all three stay apart without any time passing.
TEST(undoController, DifferentKeysOrRecordsNeverMerge) {
  StackFixture f(2);
  f.target->layer(0)->setValue("opacity", 0.5);
  f.target->layer(0)->setValue("scale", 0.5);
  f.target->layer(1)->setValue("scale", 0.5);
  EXPECT_EQ(f.undo->undoSteps().size(), 3u);
}

// Only a stream of setValue calls merges: a step recorded any other way (a stored item, a step
// of several items, a step undone and redone) is never extended by a later write. Every case
// runs within one second, where writes of one key would merge.
struct NoMergeCase {
  const char* what;
  std::function<void(StackFixture&, IRTargetLayer&)> before; // then setValue("opacity", 0.9)
  size_t expectedSteps;
};

class NeverMerged : public ::testing::TestWithParam<NoMergeCase> {};

// Advancing by 30 keeps the write within one second of the previous step, so only that step's kind
// can keep it apart; the newest step must then hold the opacity write alone.
TEST_P(NeverMerged, AWriteAfterItIsAStepOfItsOwn) {
  StackFixture f(1);
  auto layer = f.target->layer(0);
  GetParam().before(f, *layer);
  f.now += 30;
  layer->setValue("opacity", 0.9);
  EXPECT_EQ(f.undo->undoSteps().size(), GetParam().expectedSteps) << GetParam().what;
  EXPECT_EQ(f.undo->undoSteps().back().size(), 1u);
  EXPECT_EQ(f.undo->undoSteps().back().front().key, "opacity");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, NeverMerged,
    ::testing::Values(NoMergeCase{"a stored item",
                                  [](StackFixture&, IRTargetLayer& layer) {
                                    layer.storeUndo("opacity", 0.3);
                                  },
                                  2},
                      NoMergeCase{"a stored item after a write of another key",
                                  [](StackFixture& f, IRTargetLayer& layer) {
                                    layer.setValue("scale", 0.5);
                                    f.now += 30;
                                    layer.storeUndo("opacity", 0.3);
                                  },
                                  3},
                      NoMergeCase{"a step of several items",
                                  [](StackFixture& f, IRTargetLayer& layer) {
                                    layer.setValue("scale", 0.5);
                                    // The step of two items sits between the scale write and the
                                    // new opacity write, giving three steps in all.
                                    f.undo->addUndo({undoItem{layer.path(), "opacity", Value()},
                                                     undoItem{layer.path(), "scale", Value()}});
                                  },
                                  3},
                      NoMergeCase{"a write undone back to",
                                  [](StackFixture& f, IRTargetLayer& layer) {
                                    layer.setValue("opacity", 0.5);
                                    f.now += 30;
                                    layer.setValue("scale", 0.5);
                                    // Undoing the scale step leaves the opacity step on top,
                                    // written a second earlier, yet the new write still opens a
                                    // step of its own, so two remain.
                                    f.undo->performUndo();
                                  },
                                  2}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

TEST(undoController, ANewStepEmptiesTheRedoStackAndReportsChanges) {
  StackFixture f(1);
  std::vector<int> reasons;
  // Collects each reason passed to the document's undoChanged; here a new step reports 0 and an
  // undo reports 1.
  f.document.undoChanged = [&](int reason) { reasons.push_back(reason); };
  auto layer = f.target->layer(0);
  layer->setValue("opacity", 0.5);
  f.undo->performUndo();
  EXPECT_TRUE(f.undo->redoAvailable());
  // Moving the clock far ahead and writing another key rules out any merge, so this step is
  // plainly new and must clear what the undo put on the redo stack.
  f.now += 1000;
  layer->setValue("scale", 2.0);
  EXPECT_FALSE(f.undo->redoAvailable());
  EXPECT_EQ(reasons, (std::vector<int>{0, 1, 0}));
  EXPECT_TRUE(f.document.isChanged());
}

TEST(undoController, UndoAndRedoWithEmptyStacksDoNothing) {
  // A bare controller with no document: on empty stacks, undo and redo must neither move anything
  // nor call changed.
  undoController controller;
  int changes = 0;
  controller.changed = [&](int) { ++changes; };
  controller.performUndo();
  controller.performRedo();
  EXPECT_EQ(changes, 0);
}

TEST(undoController, CaptionFallsBackToTheKey) {
  undoController controller;
  const undoItem item{"a/b", "name", Value()};
  // With no displayCaption the caption is the path and key joined by a colon; an empty string from
  // displayCaption falls back the same way.
  EXPECT_EQ(controller.caption(item), "a/b:name");
  controller.displayCaption = [](const undoItem&) { return std::string(); };
  EXPECT_EQ(controller.caption(item), "a/b:name");
  controller.displayCaption = [](const undoItem& i) { return "Change " + i.key; };
  EXPECT_EQ(controller.caption(undoItem{"a", "k", Value()}), "Change k");
}

// The menus' captions are those of the newest step of each stack, worded from its first item.
TEST(undoController, StepCaptionsAreThoseOfTheNewestStepsFirstItems) {
  undoController controller;
  controller.displayCaption = [](const undoItem& i) { return i.path + " " + i.key; };
  EXPECT_EQ(controller.undoCaption(), "");
  EXPECT_EQ(controller.redoCaption(), "");
  controller.addUndo({undoItem{"a", "first", Value()}});
  // This step's caption comes from its first item, the one at path "b"; the item at "c" is
  // ignored.
  controller.addUndo({undoItem{"b", "second", Value()}, undoItem{"c", "third", Value()}});
  EXPECT_EQ(controller.undoCaption(), "b second");
  EXPECT_EQ(controller.redoCaption(), "");
  controller.performUndo();
  EXPECT_EQ(controller.undoCaption(), "a first");
  EXPECT_EQ(controller.redoCaption(), "b second");
}

TEST(undoController, ItemsOfAStepApplyInTheSameOrderBothWays) {
  undoController controller;
  std::vector<std::string> applied;
  // perform runs once per item; undo keeps the step's item order rather than reversing it, so the
  // sequence is a, b twice.
  controller.perform = [&](undoItem& item) { applied.push_back(item.key); };
  controller.addUndo({{"p", "a", Value()}, {"p", "b", Value()}});
  controller.performUndo();
  controller.performRedo();
  EXPECT_EQ(applied, (std::vector<std::string>{"a", "b", "a", "b"}));
}

} // namespace

TEST(undoController, EndMergingMakesTheNextWriteOfTheKeyAStepOfItsOwn) {
  StackFixture f(1);
  auto layer = f.target->layer(0);
  layer->setValue("opacity", 0.2);
  layer->setValue("opacity", 0.3); // merges: same key, no time passed
  ASSERT_EQ(f.undo->undoSteps().size(), 1u);
  // Closes the current step, so the next write of the same key opens a new one even though no time
  // passed.
  f.undo->endMerging(); // a new gesture on the control
  layer->setValue("opacity", 0.4);
  layer->setValue("opacity", 0.5);
  ASSERT_EQ(f.undo->undoSteps().size(), 2u);
  f.undo->performUndo();
  // Undoing the second step restores only the value the first step ended on.
  EXPECT_EQ(layer->value("opacity"), Value(0.3));
}

namespace {

// The saved state: the document is changed exactly when its history is away from the step it
// was saved at, or something kept outside the history changed since.
struct SavedStateCase {
  const char* what;
  std::function<void(StackFixture&, IRTargetLayer&)> after; // after a save at one step
  bool changed;
};

class SavedState : public ::testing::TestWithParam<SavedStateCase> {};

// setChanged(false) marks the current step, the opacity write, as the one the file holds; each
// case then moves the history and says what isChanged should report.
TEST_P(SavedState, UndoAndRedoBackToTheSavedStepClearTheMark) {
  StackFixture f(1);
  auto layer = f.target->layer(0);
  layer->setValue("opacity", 0.5);
  f.document.setChanged(false); // saved here
  EXPECT_FALSE(f.document.isChanged());
  GetParam().after(f, *layer);
  EXPECT_EQ(f.document.isChanged(), GetParam().changed) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Histories, SavedState,
    ::testing::Values(SavedStateCase{"a change",
                                     [](StackFixture& f, IRTargetLayer& l) {
                                       // The comma operator advances the clock half a second
                                       // before the scale write; a new step away from the saved
                                       // one marks the document changed.
                                       f.now += 30, l.setValue("scale", 2.0);
                                     },
                                     true},
                      SavedStateCase{"a change undone",
                                     [](StackFixture& f, IRTargetLayer& l) {
                                       l.setValue("scale", 2.0);
                                       // The scale write is a different key and so a separate
                                       // step; undoing it lands on the saved step again.
                                       f.undo->performUndo();
                                     },
                                     false},
                      SavedStateCase{"the saved step undone",
                                     [](StackFixture& f, IRTargetLayer&) { f.undo->performUndo(); },
                                     true},
                      SavedStateCase{"the saved step undone and redone",
                                     [](StackFixture& f, IRTargetLayer&) {
                                       f.undo->performUndo();
                                       f.undo->performRedo();
                                     },
                                     false},
                      // A write of the saved step's key within two seconds must not merge into the
                      // saved step: that step stands for what the file holds.
                      SavedStateCase{"the same key again at once",
                                     [](StackFixture& f, IRTargetLayer& l) {
                                       l.setValue("opacity", 0.6);
                                       f.undo->performUndo();
                                     },
                                     false},
                      SavedStateCase{"the saved step dropped from the redo stack",
                                     [](StackFixture& f, IRTargetLayer& l) {
                                       f.undo->performUndo();
                                       // The new step empties the redo stack that held the saved
                                       // step, so no undo or redo can reach it again.
                                       l.setValue("scale", 2.0);
                                       f.undo->performUndo();
                                     },
                                     true},
                      SavedStateCase{"a change outside the history, then back to the saved step",
                                     [](StackFixture& f, IRTargetLayer& l) {
                                       // Flags a change kept outside the history; returning to the
                                       // saved step does not clear it.
                                       f.document.setChanged(true);
                                       l.setValue("scale", 2.0);
                                       f.undo->performUndo();
                                     },
                                     true}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

TEST(undoController, AGestureIsOneStepHoweverLongItLasts) {
  StackFixture f(1);
  auto layer = f.target->layer(0);
  layer->dictionaryValue()->set("opacity", 0.5);
  {
    // Every write until this object is destroyed at the closing brace joins one step, whatever the
    // time between writes or the key written.
    undoController::gesture drag(*f.undo);
    for (double v : {0.6, 0.7, 0.8}) {
      f.now += 600; // ten seconds between moves
      layer->setValue("opacity", v);
    }
    layer->setValue("scale", 2.0); // a second key joins the same step
  }
  ASSERT_EQ(f.undo->undoSteps().size(), 1u);
  f.undo->performUndo();
  // Both keys come back together: opacity to its unrecorded 0.5 and scale to its absence.
  EXPECT_EQ(layer->value("opacity"), Value(0.5));
  EXPECT_FALSE(layer->dictionaryValue()->hasKey("scale"));
  f.undo->performRedo();
  EXPECT_EQ(layer->value("opacity"), Value(0.8));
  EXPECT_EQ(layer->value("scale"), Value(2.0));
}

TEST(undoController, TwoGesturesAreTwoStepsEvenWithinTwoSeconds) {
  StackFixture f(1);
  auto layer = f.target->layer(0);
  for (bool on : {true, false}) {
    // Each loop pass destroys its gesture, so the two clicks form two steps although no time
    // passes between them.
    undoController::gesture click(*f.undo);
    layer->setValue("hidden", on);
  }
  EXPECT_EQ(f.undo->undoSteps().size(), 2u);
  // A write without a gesture right after a gesture does not merge into it either.
  layer->setValue("hidden", true);
  EXPECT_EQ(f.undo->undoSteps().size(), 3u);
}

TEST(undoController, AGestureThatChangesNothingRecordsNothing) {
  StackFixture f(1);
  auto layer = f.target->layer(0);
  // Written directly, so the starting value records nothing; the two gestures below, one empty and
  // one writing the same value, must then leave no step and the document unchanged.
  layer->dictionaryValue()->set("opacity", 0.5);
  { undoController::gesture nothing(*f.undo); }
  {
    undoController::gesture same(*f.undo);
    layer->setValue("opacity", 0.5); // the value it has: no change
  }
  EXPECT_TRUE(f.undo->undoSteps().empty());
  EXPECT_FALSE(f.document.isChanged());
}

} // namespace
