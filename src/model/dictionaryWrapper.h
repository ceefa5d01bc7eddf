#pragma once

#include "base/Value.h"
#include "model/undoItem.h"

#include <memory>
#include <string>
#include <utility>

class DKPicture;
class undoController;

// The base of every model record: a typed view over one dictionary. The dictionary is the
// single source of truth; records built over an existing dictionary without copying are
// live views of it. Records are always owned through std::shared_ptr; parent and undo links
// are weak and never keep anything alive.
class dictionaryWrapper : public std::enable_shared_from_this<dictionaryWrapper> {
public:
  // A new empty dictionary; no ID is created.
  dictionaryWrapper();
  // Without copying, `data` is the source itself. With copying, `data` is a deep clone of
  // the source and gets a fresh ID (nested dictionaries keep theirs).
  dictionaryWrapper(DictionaryPtr source, bool copy);
  // A new dictionary holding the pairs, later pairs overwriting earlier ones; no ID.
  explicit dictionaryWrapper(std::initializer_list<std::pair<std::string, Value>> pairs);
  virtual ~dictionaryWrapper() = default;

  dictionaryWrapper(const dictionaryWrapper&) = delete;
  dictionaryWrapper& operator=(const dictionaryWrapper&) = delete;

  // The dictionary itself, not a copy.
  const DictionaryPtr& dictionaryValue() const { return data; }
  void createID();
  // The stored value, or an empty value when absent.
  Value value(std::string_view key) const { return data->value(key); }

  // The undoable write: records the previous value with the undo controller (subject to its
  // merging rule) unless the value is unchanged, then stores the value.
  void setValue(const std::string& key, const Value& newValue);
  // Records an undo item for this record without changing it; never merges. `action` says
  // what the change is where the key does not (an empty snapshot: a layer added).
  void storeUndo(const std::string& key, const Value& undoValue,
                 undoAction action = undoAction::change);
  // Records the whole dictionary as one undo item, before a change of many keys; `action`
  // says what the change is, for its undo caption.
  void snapshotCreate(undoAction action = undoAction::change);
  // Applies an undo item and leaves in it what reverses the application.
  void performUndo(undoItem& item);

  // Throws KeyNotFoundError when the record has no "ID".
  std::string ID() const;
  std::string name() const;
  void setName(const std::string& newName);
  std::string imageName() const;
  // An empty name removes the key.
  void setImageName(const std::string& newName);
  std::shared_ptr<dictionaryWrapper> parent() const { return mparent.lock(); }
  void setParent(const std::shared_ptr<dictionaryWrapper>& newParent) { mparent = newParent; }
  // This record's controller when alive, else its parent's, recursively.
  std::shared_ptr<undoController> undo() const;
  void setUndo(const std::shared_ptr<undoController>& controller) { mundo = controller; }
  // The record path: parent's path + "/" + ID, or ID alone without a parent.
  std::string path() const;

protected:
  // Events for subclasses. `Event_performUndo` returns true when it handled the item.
  virtual bool Event_performUndo(undoItem& item);
  virtual void Event_snapShotAboutToBeCreated() {}
  virtual void Event_resetCaches() {}

  // Typed reads with a per-key default (a value of the wrong kind reads as the default) and
  // direct writes without undo.
  std::string readString(std::string_view key, std::string_view fallback = {}) const;
  double readDouble(std::string_view key, double fallback) const;
  std::int64_t readInteger(std::string_view key, std::int64_t fallback) const;
  bool readBool(std::string_view key, bool fallback) const;
  void write(std::string_view key, Value v) { data->set(key, std::move(v)); }
  void removeKey(std::string_view key) { data->remove(key); }
  // Reads a key that every record of the class carries; throws KeyNotFoundError without it.
  std::int64_t requiredInteger(std::string_view key) const;

  DictionaryPtr data;

private:
  // The path for diagnostics: never throws, even for a record without an ID.
  std::string pathForLog() const;

  std::weak_ptr<dictionaryWrapper> mparent;
  std::weak_ptr<undoController> mundo;
};
