/*
 * Keeps the undo and redo stacks and their ID stacks in step, and decides when writes merge into
 * an earlier step. A setValue first asks shouldAddUndo, which applies the gesture or time rule,
 * then addUndo pushes a new step or extends the open gesture's step. apply moves the newest step
 * from one stack to the other, calling perform on each item so that it swaps in the reverse value.
 * markSaved records the newest undo ID, and atSavedState compares it with the current newest.
 */
#include "model/undoController.h"

#include <algorithm>
#include <chrono>

double systemTicks() {
  using namespace std::chrono;
  // Seconds of the monotonic clock times 60; only differences between two readings are used.
  return duration<double>(steady_clock::now().time_since_epoch()).count() * 60.0;
}

undoController::undoController() : ticks(systemTicks) {}

void undoController::beginGesture() {
  // Only the outermost begin resets the open flag, so a nested gesture writes into the outer
  // gesture's step.
  if (mGestureDepth++ == 0)
    mGestureStepOpen = false;
}

void undoController::endGesture() {
  // An unmatched end is ignored, and only the outermost end closes the step.
  if (mGestureDepth == 0 || --mGestureDepth > 0)
    return;
  // Whatever the gesture recorded is closed: a later write starts a step of its own.
  mGestureStepOpen = false;
  mnewestMergeable = false;
}

void undoController::addUndo(Step items, bool mergeable) {
  if (mGestureStepOpen && !undoStack.empty()) {
    Step& step = undoStack.back();
    step.insert(step.end(), std::make_move_iterator(items.begin()),
                std::make_move_iterator(items.end()));
  } else {
    // A step may merge only if it holds a single item recorded outside any gesture; a gesture's
    // step stays open instead.
    mnewestMergeable = mergeable && items.size() == 1 && mGestureDepth == 0;
    mGestureStepOpen = mGestureDepth > 0;
    undoStack.push_back(std::move(items));
    undoIDs.push_back(mnextID++);
    // If the saved step sits on the redo stack that is being cleared, the saved state can no
    // longer be reached, so atSavedState stays false until the next markSaved.
    if (std::find(redoIDs.begin(), redoIDs.end(), msavedID) != redoIDs.end())
      msavedReachable = false;
    redoStack.clear();
    redoIDs.clear();
  }
  if (changed)
    changed(0);
}

bool undoController::shouldAddUndo(const std::string& path, const std::string& key) {
  // Falls back to the real clock when the ticks hook was cleared.
  const double now = ticks ? ticks() : systemTicks();
  bool answer = true;
  if (mGestureStepOpen && !undoStack.empty()) {
    // A key the gesture changed already keeps its value from before the gesture.
    const Step& step = undoStack.back();
    answer = std::none_of(step.begin(), step.end(), [&](const undoItem& item) {
      return item.path == path && item.key == key;
    });
  } else if (mnewestMergeable && !undoStack.empty() && undoStack.back().size() == 1) {
    const undoItem& newest = undoStack.back().front();
    if (newest.path == path && newest.key == key)
      answer = now - lastTicks > kMergeTicks;
  }
  // Every decision restarts the interval, so a steady stream of writes less than two seconds apart
  // keeps merging.
  lastTicks = now;
  return answer;
}

void undoController::apply(std::vector<Step>& from, std::vector<Step>& to,
                           std::vector<std::uint64_t>& fromIDs, std::vector<std::uint64_t>& toIDs) {
  if (from.empty())
    return;
  Step step = std::move(from.back());
  from.pop_back();
  const std::uint64_t id = fromIDs.back();
  fromIDs.pop_back();
  // An undone or redone step never takes later writes.
  mnewestMergeable = false;
  mGestureStepOpen = false;
  Step applied;
  applied.reserve(step.size());
  // Items are applied in stored order and kept, each now holding the reverse value, on the
  // opposite stack under the same ID.
  for (undoItem& item : step) {
    if (perform)
      perform(item);
    applied.push_back(std::move(item));
  }
  to.push_back(std::move(applied));
  toIDs.push_back(id);
  if (changed)
    changed(1);
}

void undoController::performUndo() {
  apply(undoStack, redoStack, undoIDs, redoIDs);
}

void undoController::performRedo() {
  apply(redoStack, undoStack, redoIDs, undoIDs);
}

void undoController::markSaved() {
  // With an empty undo stack this saves ID 0, the value newestID gives for that case.
  msavedID = newestID();
  msavedReachable = true;
  // Nothing may merge into the saved step: it stands for what the file holds.
  mnewestMergeable = false;
  mGestureStepOpen = false;
}

bool undoController::atSavedState() const {
  return msavedReachable && newestID() == msavedID;
}

std::string undoController::caption(const undoItem& item) const {
  if (displayCaption) {
    std::string text = displayCaption(item);
    if (!text.empty())
      return text;
  }
  return item.path + ":" + item.key;
}

namespace {

const undoItem* firstItemOfNewest(const std::vector<undoController::Step>& steps) {
  return steps.empty() || steps.back().empty() ? nullptr : &steps.back().front();
}

} // namespace

std::string undoController::undoCaption() const {
  const undoItem* item = firstItemOfNewest(undoStack);
  return item ? caption(*item) : std::string();
}

std::string undoController::redoCaption() const {
  const undoItem* item = firstItemOfNewest(redoStack);
  return item ? caption(*item) : std::string();
}
