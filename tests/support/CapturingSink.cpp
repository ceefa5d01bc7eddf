/*
 * Collects diagnostic lines into a mutex-guarded list while alive, then reinstalls the sink it
 * displaced when destroyed.
 */
#include "support/CapturingSink.h"

CapturingSink::CapturingSink() : mPrevious(diag::setSink(this)) {}

CapturingSink::~CapturingSink() {
  diag::setSink(mPrevious);
}

void CapturingSink::write(std::string_view line) {
  std::lock_guard lock(mMutex);
  mLines.emplace_back(line);
}

std::vector<std::string> CapturingSink::lines() const {
  std::lock_guard lock(mMutex);
  return mLines;
}
