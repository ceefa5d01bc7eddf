#pragma once

#include "model/IRKeys.h"
#include "model/dictionaryWrapper.h"

#include <mutex>

class IRTargetDescription;

// One icon design with a target per platform it can be built for. Building the target cache
// is guarded, so renderings on several threads may read one icon (while nobody edits it).
class IRIconDescription : public dictionaryWrapper {
public:
  using dictionaryWrapper::dictionaryWrapper;

  // Throws KeyNotFoundError when the icon has no "type".
  IRKeys::iconType type() const { return IRKeys::iconType(requiredInteger("type")); }
  void setType(IRKeys::iconType value) { write("type", std::int64_t(value)); }

  // Throws OutOfBoundsError outside the targets.
  std::shared_ptr<IRTargetDescription> target(std::int64_t index);
  const std::vector<std::shared_ptr<IRTargetDescription>>& allTargets();
  std::shared_ptr<IRTargetDescription> targetViaID(std::string_view id);
  // Makes the given targets (already children of this icon) the icon's targets.
  void setTargets(const std::vector<std::shared_ptr<IRTargetDescription>>& targets);
  size_t targetCount();

protected:
  void Event_resetCaches() override { targetCache.clear(); }

private:
  void targetCacheCreate();
  void targetCacheStore();

  std::vector<std::shared_ptr<IRTargetDescription>> targetCache;
  std::mutex mTargetCacheMutex; // held while the cache is looked at or built
};
