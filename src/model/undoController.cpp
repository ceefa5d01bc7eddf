#include "model/undoController.h"

#include <chrono>

double systemTicks() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count() * 60.0;
}

undoController::undoController() : ticks(systemTicks) {}

void undoController::addUndo(Step items, bool mergeable) {
  mnewestMergeable = mergeable && items.size() == 1;
  undoStack.push_back(std::move(items));
  redoStack.clear();
  if (changed)
    changed(0);
}

bool undoController::shouldAddUndo(const std::string& path, const std::string& key) {
  const double now = ticks ? ticks() : systemTicks();
  bool answer = true;
  if (mnewestMergeable && !undoStack.empty() && undoStack.back().size() == 1) {
    const undoItem& newest = undoStack.back().front();
    if (newest.path == path && newest.key == key)
      answer = now - lastTicks > kMergeTicks;
  }
  lastTicks = now;
  return answer;
}

void undoController::apply(std::vector<Step>& from, std::vector<Step>& to) {
  if (from.empty())
    return;
  Step step = std::move(from.back());
  from.pop_back();
  mnewestMergeable = false;
  Step applied;
  applied.reserve(step.size());
  for (undoItem& item : step) {
    if (perform)
      perform(item);
    applied.push_back(std::move(item));
  }
  to.push_back(std::move(applied));
  if (changed)
    changed(1);
}

void undoController::performUndo() {
  apply(undoStack, redoStack);
}

void undoController::performRedo() {
  apply(redoStack, undoStack);
}

std::string undoController::caption(const std::string& key) const {
  if (displayCaption) {
    std::string text = displayCaption(key);
    if (!text.empty())
      return text;
  }
  return key;
}
