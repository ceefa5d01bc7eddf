#include "app/pluginObject.h"

namespace {
std::atomic<int> gLiveObjects{0};
} // namespace

pluginObject::pluginObject() {
  ++gLiveObjects;
}

pluginObject::~pluginObject() {
  --gLiveObjects;
}

void pluginObject::lock() {
  mReferences.fetch_add(1, std::memory_order_relaxed);
}

void pluginObject::unlock() {
  // The last reference deletes; acq_rel makes every earlier use happen before the deletion.
  if (mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

int pluginObject::references() const {
  return mReferences.load(std::memory_order_acquire);
}

int pluginObject::liveObjects() {
  return gLiveObjects.load();
}
