#pragma once

#include <atomic>
#include <functional>
#include <memory>

// An object of the application that plug-ins may hold: reference-counted, so that a plug-in
// keeps it alive with "REALLockObject" and lets it go with "REALUnlockObject". A new object holds
// one reference, its creator's; the last unlock deletes it. It crosses to plug-ins as the
// address of its pluginObject part (toPlugin, fromPlugin).
class pluginObject {
public:
  pluginObject();
  virtual ~pluginObject();
  pluginObject(const pluginObject&) = delete;
  pluginObject& operator=(const pluginObject&) = delete;

  void lock();
  void unlock();
  int references() const;

  void* toPlugin() { return static_cast<void*>(this); }
  static pluginObject* fromPlugin(void* object) { return static_cast<pluginObject*>(object); }

  // Objects alive in the whole process (tests check that closures let theirs go).
  static int liveObjects();

private:
  std::atomic<int> mReferences{1};
};

// Holds one reference and unlocks it when dropped.
struct pluginObjectUnlock {
  void operator()(pluginObject* object) const { object->unlock(); }
};
template <class Object>
using pluginReference = std::unique_ptr<Object, pluginObjectUnlock>;

// A delegate: a callback bound to its target, which plug-ins call through its invoker, a C
// function taking the delegate (as it crosses to plug-ins) followed by the callback's arguments.
class pluginDelegate : public pluginObject {
public:
  virtual void* invoker() const = 0;
};

// A delegate of a given signature. Arguments and result must be what C passes in registers or
// on the stack as they are (integers, floating point, pointers).
template <class Result, class... Arguments>
class boundDelegate final : public pluginDelegate {
public:
  using callback = std::function<Result(Arguments...)>;

  static pluginReference<boundDelegate> make(callback target) {
    return pluginReference<boundDelegate>(new boundDelegate(std::move(target)));
  }

  void* invoker() const override { return reinterpret_cast<void*>(&invoke); }

private:
  explicit boundDelegate(callback target) : mTarget(std::move(target)) {}

  static Result invoke(void* self, Arguments... arguments) {
    return static_cast<boundDelegate*>(fromPlugin(self))->mTarget(arguments...);
  }

  callback mTarget;
};
