/*
 * Keeps one entry per layer in a map keyed by the layer's address. Reads go through find, which
 * hides an entry whose owning shared object is gone or is a different object. Writes go through
 * entry, which first sweeps out expired entries and resets an entry left by another object. Each
 * getter then checks its own key (picture and pixel size, or mask name) before handing back what
 * was kept.
 */
#include "render/IRRenderCache.h"

#include "model/IRTargetLayer.h"

#include <iterator>

namespace {

// The layer seen as its dictionaryWrapper base, so its address can be compared with the object the
// weak owner locks to.
const dictionaryWrapper* recordOf(const IRTargetLayer& layer) {
  return &layer;
}

} // namespace

const IRRenderCache::Entry* IRRenderCache::find(const IRTargetLayer& layer) const {
  const auto found = mEntries.find(&layer);
  if (found == mEntries.end())
    return nullptr;
  const Entry& e = found->second;
  if (e.owned && e.owner.lock().get() != recordOf(layer))
    return nullptr; // a layer that is gone; another one lives at its address
  return &e;
}

IRRenderCache::Entry& IRRenderCache::entry(const IRTargetLayer& layer) {
  for (auto it = mEntries.begin(); it != mEntries.end();)
    it = it->second.owned && it->second.owner.expired() ? mEntries.erase(it) : std::next(it);
  const std::weak_ptr<const dictionaryWrapper> owner = layer.weak_from_this();
  const bool owned = !owner.expired();
  Entry& e = mEntries[&layer];
  // A change between owned and unowned, or a different live owner at the same address, starts the
  // entry afresh so nothing learnt about the old layer leaks into the new one.
  if (e.owned != owned || (owned && e.owner.lock().get() != recordOf(layer)))
    e = Entry{};
  e.owner = owner;
  e.owned = owned;
  return e;
}

IRRect IRRenderCache::textRect(const IRTargetLayer& layer) const {
  const Entry* e = find(layer);
  // An entry that exists but never had a text rectangle set also yields the zero rectangle.
  return e && e->textRect ? *e->textRect : IRRect{};
}

void IRRenderCache::setTextRect(const IRTargetLayer& layer, const IRRect& rect) {
  entry(layer).textRect = rect;
}

std::shared_ptr<DKPicture> IRRenderCache::shownPicture(const IRTargetLayer& layer) const {
  const Entry* e = find(layer);
  return e ? e->shownPicture : nullptr;
}

void IRRenderCache::setShownPicture(const IRTargetLayer& layer,
                                    std::shared_ptr<DKPicture> picture) {
  entry(layer).shownPicture = std::move(picture);
}

const IRRenderCache::Untinted* IRRenderCache::untinted(const IRTargetLayer& layer,
                                                       const DKPicture& picture, int width,
                                                       int height) const {
  const Entry* e = find(layer);
  if (!e || !e->untinted)
    return nullptr;
  const Untinted& u = *e->untinted;
  // The picture is matched by identity and the size exactly: a picture kept at 64 x 64 is not
  // returned for 128 x 128.
  return u.picture == &picture && u.width == width && u.height == height ? &u : nullptr;
}

void IRRenderCache::keepUntinted(const IRTargetLayer& layer, Untinted pixels) {
  entry(layer).untinted = std::move(pixels);
}

const std::shared_ptr<const gfx::ImageMask>*
IRRenderCache::fullMask(const IRTargetLayer& layer, const std::string& maskName) const {
  const Entry* e = find(layer);
  // maskName is empty until keepFullMask runs, so it never equals the asked name before then;
  // afterwards the returned pointer may hold a null mask, meaning the artwork was tried and gave
  // none.
  return e && e->maskName == maskName ? &e->fullMask : nullptr;
}

void IRRenderCache::keepFullMask(const IRTargetLayer& layer, const std::string& maskName,
                                 std::shared_ptr<const gfx::ImageMask> mask) {
  Entry& e = entry(layer);
  // Only one mask is kept per layer: keeping one for another name replaces the previous one.
  e.maskName = maskName;
  e.fullMask = std::move(mask);
}
