/*
 * Keeps a target's layer stack as a list of layer objects, built on first use from the
 * dictionaries stored under "layers", and writes the whole list back after each structural edit.
 * Every layer accessor first calls layerCacheCreate, which builds the list only when it is empty.
 * So the first read after applyStyle or a cache reset rebuilds it from the stored array. A move
 * records an undo item of the form "to:from", and Event_performUndo replays it by moving back and
 * swapping the pair for redo.
 */
#include "model/IRTargetDescription.h"

#include "base/cvNotificationCenter.h"
#include "base/errors.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRTargetStyle.h"

#include <cstdlib>

// Only a parent that is an icon description yields a path; any other parent, or none, gives an
// empty string.
std::string IRTargetDescription::stylePath() const {
  const auto icon = std::dynamic_pointer_cast<IRIconDescription>(parent());
  if (!icon)
    return {};
  return IRKeys::stylePath(std::int64_t(icon->type()), std::int64_t(type()));
}

// A missing key and a value that is not an array both read as an empty list.
DictionaryArray IRTargetDescription::exportOptions() const {
  const Value* options = data->find("exportOptions");
  if (!options || !options->isArray())
    return {};
  return *options->asArray();
}

void IRTargetDescription::setExportOptions(const DictionaryArray& options) {
  if (options.empty())
    removeKey("exportOptions");
  else
    write("exportOptions", options);
}

// The lock covers both the emptiness check and the build, so readers on several threads build the
// list only once. A non-empty cache is taken as current. An empty stored array leaves the cache
// empty, so each later call looks again. Null entries are skipped, so cache indices can differ
// from the stored array's until layerCacheStore rewrites it.
void IRTargetDescription::layerCacheCreate() {
  const std::lock_guard lock(mLayerCacheMutex);
  if (!layerCache.empty())
    return;
  const Value* layers = data->find("layers");
  if (!layers || !layers->isArray())
    return;
  // Each layer gets this target as parent, so its path and undo lookups go through the target.
  // self is null when the target is not owned by a shared_ptr.
  const auto self = weak_from_this().lock();
  for (const DictionaryPtr& dict : *layers->asArray())
    if (dict)
      layerCache.push_back(IRKeys::correctLayerOfType(dict, self));
}

// Rewrites the whole "layers" array from the cache, in cache order, and takes no lock.
void IRTargetDescription::layerCacheStore() {
  DictionaryArray array;
  array.reserve(layerCache.size());
  for (const auto& layer : layerCache)
    array.push_back(layer->dictionaryValue());
  write("layers", std::move(array));
}

// The style's layers are cloned, so the target shares no layer dictionaries with the style. The
// cache is only cleared, and the next layer call rebuilds it from the new array.
void IRTargetDescription::applyStyle(const IRTargetStyle& style) {
  DictionaryArray layers;
  for (const auto& layer : style.layers())
    layers.push_back(IRKeys::clone(layer->dictionaryValue()));
  write("LSID", style.ID());
  write("layers", std::move(layers));
  layerCache.clear();
}

// setLayers stores the target's own layer dictionaries in the style, not copies. Passing false
// keeps the new dictionary as given, without a fresh ID.
std::shared_ptr<IRTargetStyle> IRTargetDescription::createStyle() {
  layerCacheCreate();
  auto style =
      std::make_shared<IRTargetStyle>(Dictionary::make({{"ID", lastSelectedStyleID()}}), false);
  style->setLayers(layerCache);
  return style;
}

// Both indices are checked before anything changes. Example: with [A,B,C], moveLayer(0, 2) erases
// A to leave [B,C], then inserts it at 2 for [B,C,A]; the undo value "2:0" later moves it from 2
// back to 0.
void IRTargetDescription::moveLayer(std::int64_t from, std::int64_t to, bool recordUndo) {
  layerCacheCreate();
  const size_t count = layerCache.size();
  if (from < 0 || size_t(from) >= count)
    throw OutOfBoundsError(from, count);
  if (to < 0 || size_t(to) >= count)
    throw OutOfBoundsError(to, count - 1);
  auto moving = layerCache[size_t(from)];
  layerCache.erase(layerCache.begin() + from);
  layerCache.insert(layerCache.begin() + to, std::move(moving));
  layerCacheStore();
  if (recordUndo)
    storeUndo(kUndoKeyLayerOrder, std::to_string(to) + ":" + std::to_string(from));
}

// The search runs from the top down and stops at the first match. The notification is sent before
// the store, and the array is stored again even when nothing matched.
void IRTargetDescription::removeLayer(const IRTargetLayer& layer) {
  layerCacheCreate();
  for (size_t i = layerCache.size(); i-- > 0;) {
    if (layerCache[i].get() != &layer)
      continue;
    // Holding a reference keeps the layer alive after the erase, so it can still be sent with the
    // notification.
    auto removed = layerCache[i];
    layerCache.erase(layerCache.begin() + long(i));
    auto self = std::dynamic_pointer_cast<IRTargetDescription>(weak_from_this().lock());
    cvNotificationCenter::shared().send("irtargetDescription.layerRemoved", removed, self);
    break;
  }
  layerCacheStore();
}

// The cache must be built before the push. Otherwise the push would make an unbuilt cache
// non-empty, the stored layers would never be loaded, and the store would overwrite them.
void IRTargetDescription::appendLayer(const std::shared_ptr<IRTargetLayer>& layer) {
  layerCacheCreate();
  layer->setParent(weak_from_this().lock());
  layerCache.push_back(layer);
  layerCacheStore();
}

// Appends one layer at a time, so the "layers" array is rewritten once per layer.
void IRTargetDescription::appendLayers(const IRLayerList& layers) {
  for (const auto& layer : layers)
    appendLayer(layer);
}

// An index equal to layerCount appends. The parent is set only after the bounds check, so a
// rejected layer keeps its old parent.
void IRTargetDescription::insertLayer(std::int64_t index,
                                      const std::shared_ptr<IRTargetLayer>& layer) {
  layerCacheCreate();
  if (index < 0 || size_t(index) > layerCache.size())
    throw OutOfBoundsError(index, layerCache.size() + 1);
  layer->setParent(weak_from_this().lock());
  layerCache.insert(layerCache.begin() + index, layer);
  layerCacheStore();
}

// Matches by object identity, not by ID, so a different object over an equal dictionary is not
// found.
std::int64_t IRTargetDescription::layerIndex(const IRTargetLayer& layer) {
  layerCacheCreate();
  for (size_t i = 0; i < layerCache.size(); ++i)
    if (layerCache[i].get() == &layer)
      return std::int64_t(i);
  return -1;
}

size_t IRTargetDescription::layerCount() {
  layerCacheCreate();
  return layerCache.size();
}

std::shared_ptr<IRTargetLayer> IRTargetDescription::layer(std::int64_t index) {
  layerCacheCreate();
  if (index < 0 || size_t(index) >= layerCache.size())
    throw OutOfBoundsError(index, layerCache.size());
  return layerCache[size_t(index)];
}

std::shared_ptr<IRTargetLayer> IRTargetDescription::layerViaID(std::string_view id) {
  layerCacheCreate();
  const Value wanted(id);
  for (const auto& layer : layerCache)
    if (layer->value("ID") == wanted)
      return layer;
  return nullptr;
}

// The reference is to the cache itself. It follows later edits and is emptied by applyStyle or a
// cache reset.
const IRLayerList& IRTargetDescription::allLayers() {
  layerCacheCreate();
  return layerCache;
}

// Parses the "to:from" value written by moveLayer. Example: "2:0" gives a=2 and b=0, moves the
// layer at 2 back to 0, and leaves "0:2" in the item for redo. Without a colon the second part is
// empty, which strtod reads as 0. Any other key returns false and is left to the general handling.
bool IRTargetDescription::Event_performUndo(undoItem& item) {
  if (item.key != kUndoKeyLayerOrder)
    return false;
  const std::string order = item.value.toString("");
  const size_t colon = order.find(':');
  const std::string first = order.substr(0, colon);
  const std::string second = colon == std::string::npos ? "" : order.substr(colon + 1);
  const std::int64_t a = Value(std::strtod(first.c_str(), nullptr)).toInteger(-1);
  const std::int64_t b = Value(std::strtod(second.c_str(), nullptr)).toInteger(-1);
  moveLayer(a, b, false);
  item.value = std::to_string(b) + ":" + std::to_string(a);
  return true;
}
