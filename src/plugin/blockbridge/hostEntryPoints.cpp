#include "plugin/blockbridge/hostEntryPoints.h"

#include <atomic>

namespace blockbridge {

namespace {

constexpr const char* kNames[] = {"RegisterPluginVersion", "PluginRegisterModule",
                                  "PluginGetDelegateInvoker", "REALLockObject", "REALUnlockObject"};
constexpr int kEntryPoints = int(sizeof kNames / sizeof kNames[0]);

// The value of a cache not filled yet: no function of the host has this address.
char unresolvedMarker;

std::atomic<resolverFunction> gResolver{nullptr};

std::atomic<void*> gCaches[kEntryPoints] = {&unresolvedMarker, &unresolvedMarker, &unresolvedMarker,
                                            &unresolvedMarker, &unresolvedMarker};

} // namespace

void setResolver(resolverFunction resolver) {
  gResolver.store(resolver, std::memory_order_release);
}

void* hostFunction(hostEntryPoint which) {
  const int index = int(which);
  if (index < 0 || index >= kEntryPoints)
    return nullptr;
  std::atomic<void*>& cache = gCaches[index];
  void* known = cache.load(std::memory_order_acquire);
  if (known != &unresolvedMarker)
    return known;
  const resolverFunction resolver = gResolver.load(std::memory_order_acquire);
  if (!resolver)
    return nullptr; // nothing to ask yet: nothing is kept
  void* found = resolver(kNames[index]);
  void* expected = &unresolvedMarker;
  if (cache.compare_exchange_strong(expected, found, std::memory_order_acq_rel,
                                    std::memory_order_acquire))
    return found;
  return expected; // another thread stored its answer first
}

} // namespace blockbridge
