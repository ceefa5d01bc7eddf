#pragma once

#include "model/undoItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The undo history of one document: steps of undo items on an undo and a redo stack, and the
// step the document was saved at.
//
// A gesture (a drag, a slider drag, typing in one field, a click) is one step because the
// editor opens and closes it explicitly: every write while it is open goes into the step it
// started, each key keeping the value from before the gesture. Writes made outside any
// gesture follow the time rule instead: repeated changes of one key of one record less than
// two seconds apart merge into one step; only a step that a setValue added, and that is still
// the newest step added, takes a later write of the same key. Stored items, steps of several
// items, gestures' steps and steps undone or redone are never extended by a later write.
class undoController {
public:
  using Step = std::vector<undoItem>;

  // Events for the document. `perform` applies one item of a step being undone or redone;
  // `changed` reports 0 when a step was added, 1 when one was undone or redone;
  // `displayCaption` words the caption of an item ("Change layer opacity").
  std::function<void(int reason)> changed;
  std::function<std::string(const undoItem& item)> displayCaption;
  std::function<void(undoItem& item)> perform;

  // The clock, in ticks of 1/60 second. Tests replace it to check the merging rule.
  std::function<double()> ticks;

  undoController();

  // Opens a gesture until the matching endGesture; gestures opened inside another join it.
  void beginGesture();
  void endGesture();
  // A gesture open for the lifetime of the guard: an early return cannot leave it open.
  class gesture {
  public:
    explicit gesture(undoController& controller) : mController(&controller) {
      controller.beginGesture();
    }
    explicit gesture(std::shared_ptr<undoController> controller)
        : mKeep(std::move(controller)), mController(mKeep.get()) {
      if (mController)
        mController->beginGesture();
    }
    ~gesture() {
      if (mController)
        mController->endGesture();
    }
    gesture(const gesture&) = delete;
    gesture& operator=(const gesture&) = delete;

  private:
    std::shared_ptr<undoController> mKeep;
    undoController* mController;
  };
  bool inGesture() const { return mGestureDepth > 0; }

  // The saved state: the document was written with the history as it is now. Undoing or
  // redoing back to this point gets the document back to what its file holds.
  void markSaved();
  bool atSavedState() const;

  // Pushes one step made of the items and empties the redo stack. `mergeable` is for the one
  // item of a setValue: later writes of its key may merge into it.
  void addUndo(Step items, bool mergeable = false);
  // Ends the newest step for merging: the next write starts a step of its own (a new gesture
  // on a control, even within the merging time).
  void endMerging() { mnewestMergeable = false; }
  // Whether a `setValue` of this path and key starts a new step (the merging rule).
  bool shouldAddUndo(const std::string& path, const std::string& key);
  // Undo the newest undo step / redo the newest redo step; nothing when there is none.
  void performUndo();
  void performRedo();
  // The caption the `displayCaption` handler words for an item, or "path:key" without one.
  std::string caption(const undoItem& item) const;
  // The caption of the step that undo (redo) would apply: its first item's; empty when
  // there is none. The editor's menu puts "Undo" ("Redo") before it.
  std::string undoCaption() const;
  std::string redoCaption() const;

  bool undoAvailable() const { return !undoStack.empty(); }
  bool redoAvailable() const { return !redoStack.empty(); }
  const std::vector<Step>& undoSteps() const { return undoStack; }
  const std::vector<Step>& redoSteps() const { return redoStack; }
  double lastDecisionTicks() const { return lastTicks; }

  static constexpr double kMergeTicks = 120; // two seconds

private:
  void apply(std::vector<Step>& from, std::vector<Step>& to, std::vector<std::uint64_t>& fromIDs,
             std::vector<std::uint64_t>& toIDs);
  std::uint64_t newestID() const { return undoIDs.empty() ? 0 : undoIDs.back(); }

  std::vector<Step> undoStack;
  std::vector<Step> redoStack;
  // Each step's identity, beside it on its stack (0 stands for the empty undo stack).
  std::vector<std::uint64_t> undoIDs;
  std::vector<std::uint64_t> redoIDs;
  std::uint64_t mnextID = 1;
  std::uint64_t msavedID = 0;
  bool msavedReachable = true; // false once the saved step was dropped from the redo stack
  double lastTicks = 0;
  bool mnewestMergeable = false; // the newest undo step is a setValue's and may take more
  int mGestureDepth = 0;
  bool mGestureStepOpen = false; // the newest undo step is the open gesture's
};

// The real tick clock: 1/60 second ticks of a monotonic clock.
double systemTicks();
