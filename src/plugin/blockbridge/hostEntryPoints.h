#pragma once

// The host's entry points, looked up by name through the resolver REALPluginMain was given.
// Each is looked up on its first use and kept, found or not; two threads racing on a first use
// may both ask the resolver, and the first answer stored is the one every caller gets.
namespace blockbridge {

// Maps an entry point's name to the host's function, or nullptr when the host has none.
using resolverFunction = void* (*)(const char* name);

enum class hostEntryPoint : int {
  registerPluginVersion = 0, // "RegisterPluginVersion"
  registerModule = 1,        // "PluginRegisterModule"
  getDelegateInvoker = 2,    // "PluginGetDelegateInvoker"
  lockObject = 3,            // "REALLockObject"
  unlockObject = 4,          // "REALUnlockObject"
};

void setResolver(resolverFunction resolver);

// The host's function, or nullptr when the host does not supply it (or no resolver is set).
void* hostFunction(hostEntryPoint which);

template <class Function>
Function host(hostEntryPoint which) {
  return reinterpret_cast<Function>(hostFunction(which));
}

} // namespace blockbridge
