/*
 * Wraps a shared dictionary with typed reads, plain and undoable writes, and the undo handling the
 * model classes share. The undo controller and record path come from the chain of parents. An
 * object without its own controller asks its parent, and a path is the parent's path plus this
 * object's ID. performUndo swaps the item's value with the current one, so the same item then
 * serves redo. Subclasses take part through the Event_ hooks.
 */
#include "model/dictionaryWrapper.h"

#include "base/diag.h"
#include "base/errors.h"
#include "model/IRKeys.h"
#include "model/identifiers.h"
#include "model/undoController.h"

#include <stdexcept>

dictionaryWrapper::dictionaryWrapper() : data(Dictionary::make()) {}

// A null source becomes an empty dictionary. With copy the dictionary is cloned and given a new
// ID, making a distinct record; without it the given dictionary is shared.
dictionaryWrapper::dictionaryWrapper(DictionaryPtr source, bool copy) {
  if (!source)
    source = Dictionary::make();
  if (copy) {
    data = IRKeys::clone(source);
    createID();
  } else {
    data = std::move(source);
  }
}

dictionaryWrapper::dictionaryWrapper(std::initializer_list<std::pair<std::string, Value>> pairs)
    : data(Dictionary::make()) {
  for (const auto& [key, v] : pairs)
    data->set(key, v);
}

void dictionaryWrapper::createID() {
  data->set("ID", newUUID());
}

std::string dictionaryWrapper::ID() const {
  return data->at("ID").toString("");
}

std::string dictionaryWrapper::name() const {
  return readString("name");
}

void dictionaryWrapper::setName(const std::string& newName) {
  write("name", newName);
}

std::string dictionaryWrapper::imageName() const {
  return readString("imageName");
}

// An empty name removes the key rather than storing an empty string.
void dictionaryWrapper::setImageName(const std::string& newName) {
  if (newName.empty())
    removeKey("imageName");
  else
    write("imageName", newName);
}

std::shared_ptr<undoController> dictionaryWrapper::undo() const {
  if (auto controller = mundo.lock())
    return controller;
  if (auto p = parent())
    return p->undo();
  return nullptr;
}

std::string dictionaryWrapper::path() const {
  if (auto p = parent())
    return p->path() + "/" + ID();
  return ID();
}

// Reads "ID" with value() rather than at(), so a record without one gives an empty field instead
// of an error.
std::string dictionaryWrapper::pathForLog() const {
  const std::string own = data->value("ID").toString("");
  if (auto p = parent())
    return p->pathForLog() + "/" + own;
  return own;
}

// Without a controller the value is written with no undo record, and the miss is logged. Writing
// an equal value records nothing. The old value is recorded only when the controller accepts this
// path and key, and always before the write.
void dictionaryWrapper::setValue(const std::string& key, const Value& newValue) {
  const auto controller = undo();
  if (!controller) {
    data->set(key, newValue);
    diag::log("dictionaryWrapper.setValue unable to find a UndoController for the object \"" +
              pathForLog() + "\", key \"" + key + "\".");
    return;
  }
  const Value* stored = data->find(key);
  if (stored && *stored == newValue)
    return;
  const std::string recordPath = path();
  if (controller->shouldAddUndo(recordPath, key))
    controller->addUndo({undoItem{recordPath, key, stored ? *stored : Value()}}, true);
  data->set(key, newValue);
}

// Changes nothing itself: the caller makes the change and passes the value that undoes it.
void dictionaryWrapper::storeUndo(const std::string& key, const Value& undoValue,
                                  undoAction action) {
  const auto controller = undo();
  if (!controller) {
    diag::log("dictionaryWrapper.storeUndo unable to find a UndoController for the object \"" +
              pathForLog() + "\", key \"" + key + "\".");
    return;
  }
  controller->addUndo({undoItem{path(), key, undoValue, action}});
}

// The hook runs before the clone, so state it writes, such as a layer's z-order, is in the
// snapshot. It runs even when there is no controller to record it.
void dictionaryWrapper::snapshotCreate(undoAction action) {
  Event_snapShotAboutToBeCreated();
  if (const auto controller = undo())
    controller->addUndo(
        {undoItem{path(), kUndoKeyDictionarySnapshot, IRKeys::clone(data), action}});
}

bool dictionaryWrapper::Event_performUndo(undoItem&) {
  return false;
}

// A subclass that handles the item stops the general handling.
void dictionaryWrapper::performUndo(undoItem& item) {
  if (Event_performUndo(item))
    return;
  if (item.key == kUndoKeyDictionarySnapshot) {
    // The dictionary is restored in place: other views of it must see the restored state.
    const DictionaryPtr snapshot = item.value.isDictionary() ? item.value.asDictionary() : nullptr;
    // The current state is cloned before the clear so the item can hold it for redo.
    // Event_resetCaches then drops caches built from the old contents, such as a target's layer
    // list.
    DictionaryPtr redoState = IRKeys::clone(data);
    data->clear();
    if (snapshot)
      for (const auto& [key, v] : *snapshot)
        data->set(key, v);
    Event_resetCaches();
    item.value = std::move(redoState);
    return;
  }
  // Example: an item value of 0.5 for "opacity" over a stored 0.8 writes 0.5 and leaves 0.8 in the
  // item. An empty item value removes the key instead.
  Value previous = data->value(item.key);
  if (!item.value.isEmpty())
    data->set(item.key, item.value);
  else
    data->remove(item.key);
  item.value = std::move(previous);
}

std::string dictionaryWrapper::readString(std::string_view key, std::string_view fallback) const {
  return data->value(key).toString(fallback);
}

double dictionaryWrapper::readDouble(std::string_view key, double fallback) const {
  return data->value(key).toDouble(fallback);
}

std::int64_t dictionaryWrapper::readInteger(std::string_view key, std::int64_t fallback) const {
  return data->value(key).toInteger(fallback);
}

bool dictionaryWrapper::readBool(std::string_view key, bool fallback) const {
  return data->value(key).toBool(fallback);
}

// Uses at() rather than value(), so a missing key is an error rather than a fallback.
std::int64_t dictionaryWrapper::requiredInteger(std::string_view key) const {
  return data->at(key).toInteger(0);
}
