/*
 * Wraps the icon's "targets" array lazily in IRTargetDescription objects parented to this icon and
 * answers lookups from that cache. Every reader calls targetCacheCreate first; setTargets replaces
 * the cache and writes it back as "targets"; Event_resetCaches empties it so the next read
 * rebuilds from the dictionary.
 */
#include "model/IRIconDescription.h"

#include "base/errors.h"
#include "model/IRTargetDescription.h"

void IRIconDescription::targetCacheCreate() {
  const std::lock_guard lock(mTargetCacheMutex);
  // A non-empty cache counts as built; with no targets stored, each call looks again and finds
  // nothing.
  if (!targetCache.empty())
    return;
  const Value* targets = data->find("targets");
  if (!targets || !targets->isArray())
    return;
  // Empty when the icon is not owned by a shared_ptr, and then the targets get a null parent.
  const auto self = weak_from_this().lock();
  for (const DictionaryPtr& dict : *targets->asArray()) {
    if (!dict)
      continue;
    auto target = std::make_shared<IRTargetDescription>(dict, false);
    target->setParent(self);
    targetCache.push_back(std::move(target));
  }
}

void IRIconDescription::targetCacheStore() {
  DictionaryArray array;
  array.reserve(targetCache.size());
  for (const auto& target : targetCache)
    array.push_back(target->dictionaryValue());
  write("targets", std::move(array));
}

std::shared_ptr<IRTargetDescription> IRIconDescription::target(std::int64_t index) {
  targetCacheCreate();
  if (index < 0 || size_t(index) >= targetCache.size())
    throw OutOfBoundsError(index, targetCache.size());
  return targetCache[size_t(index)];
}

const std::vector<std::shared_ptr<IRTargetDescription>>& IRIconDescription::allTargets() {
  targetCacheCreate();
  return targetCache;
}

std::shared_ptr<IRTargetDescription> IRIconDescription::targetViaID(std::string_view id) {
  targetCacheCreate();
  for (const auto& target : targetCache)
    if (target->value("ID") == Value(id))
      return target;
  return nullptr;
}

void IRIconDescription::setTargets(
    const std::vector<std::shared_ptr<IRTargetDescription>>& targets) {
  targetCache = targets;
  targetCacheStore();
}

size_t IRIconDescription::targetCount() {
  targetCacheCreate();
  return targetCache.size();
}
