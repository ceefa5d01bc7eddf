// The block bridge plug-in. It registers one module, "ObjCBlocks": "CreateBlock" wraps a
// delegate of the host into a heap block of the Blocks ABI, and "ReleaseBlock" is the runtime's
// _Block_release itself. A block holds one lock on its delegate from its first copy to its last
// release; calling it calls the delegate's invoker with the delegate in the block's place.
#include "plugin/blockbridge/blockRecord.h"
#include "plugin/blockbridge/hostEntryPoints.h"
#include "plugin/blockbridge/moduleDefinition.h"

#include <Block.h>
#include <Block_private.h>

// The invoke function of every block made here (trampoline_x86_64.S).
extern "C" void blockbridgeTrampoline();

namespace blockbridge {

namespace {

using registerVersionFunction = void (*)(int32_t version);
// The definition crosses as an untyped pointer: the host reads it with its own declaration.
using registerModuleFunction = void (*)(const void* module);
using getInvokerFunction = void* (*)(void* delegate);
using objectFunction = void (*)(void* object);

// Locks and unlocks go in pairs: with only one of the two from the host, a delegate would be
// unlocked without having been locked (freed while the host still uses it) or locked for good.
struct objectLocking {
  objectFunction lock = nullptr;
  objectFunction unlock = nullptr;
};

objectLocking hostLocking() {
  const auto lock = host<objectFunction>(hostEntryPoint::lockObject);
  const auto unlock = host<objectFunction>(hostEntryPoint::unlockObject);
  if (!lock || !unlock)
    return {};
  return {lock, unlock};
}

// Runs when the runtime copies a stack block to the heap: the copy holds one lock on the
// delegate.
void copyHelper(void* destination, void* source) {
  auto* to = static_cast<blockRecord*>(destination);
  const auto* from = static_cast<const blockRecord*>(source);
  if (const objectLocking locking = hostLocking(); locking.lock)
    locking.lock(from->delegate);
  to->delegate = from->delegate;
  to->invoker = from->invoker;
}

// Runs when the last reference to a heap block goes.
void disposeHelper(void* block) {
  if (const objectLocking locking = hostLocking(); locking.unlock)
    locking.unlock(static_cast<blockRecord*>(block)->delegate);
}

const blockDescriptor kDescriptor = {0, sizeof(blockRecord), &copyHelper, &disposeHelper};

// A heap block around the delegate, or nullptr: for no delegate, for a host that gives no
// invoker for it (the block could only jump to address 0), or when the copy fails.
void* createBlock(void* delegate) {
  if (!delegate)
    return nullptr;
  const auto getInvoker = host<getInvokerFunction>(hostEntryPoint::getDelegateInvoker);
  if (!getInvoker)
    return nullptr;
  void* invoker = getInvoker(delegate);
  if (!invoker)
    return nullptr;
  blockRecord record = {};
  record.isa = _NSConcreteStackBlock;
  record.flags = kBlockHasCopyDispose;
  record.reserved = 0;
  record.invoke = reinterpret_cast<void*>(&blockbridgeTrampoline);
  record.descriptor = &kDescriptor;
  record.delegate = delegate;
  record.invoker = invoker;
  return _Block_copy(&record);
}

const methodDefinition kMethods[] = {
    {reinterpret_cast<void*>(&createBlock), "CreateBlock( theDelegate as Object ) as Ptr",
     kGlobalMethodFlag, 0, nullptr},
    {reinterpret_cast<void*>(&_Block_release), "ReleaseBlock( theBlock as Ptr )", kGlobalMethodFlag,
     0, nullptr},
};

const moduleDefinition kModule = {
    kPluginSDKVersion, "ObjCBlocks",
    kMethods,          uint32_t(sizeof kMethods / sizeof kMethods[0]),
    nullptr,           0,
    nullptr,           0,
    nullptr,           0,
    nullptr,           0,
};

} // namespace

} // namespace blockbridge

// The plug-in's one export, called once by the host with its resolver.
extern "C" __attribute__((visibility("default"))) void
REALPluginMain(blockbridge::resolverFunction resolver) {
  using namespace blockbridge;
  if (!resolver)
    return;
  setResolver(resolver);
  if (const auto registerVersion =
          host<registerVersionFunction>(hostEntryPoint::registerPluginVersion))
    registerVersion(kPluginSDKVersion);
  if (const auto registerModule = host<registerModuleFunction>(hostEntryPoint::registerModule))
    registerModule(&kModule);
}
