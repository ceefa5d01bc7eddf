#pragma once

#include <cstdint>

// The binary interface between the application and its plug-ins, as the application reads it
// (plug-in SDK version 13). A plug-in is a shared library exporting "REALPluginMain"; the
// application calls it once with a resolver answering the application's entry points by name,
// and the plug-in registers its modules through "PluginRegisterModule". Only C data and C
// functions cross.
namespace pluginInterface {

inline constexpr int32_t kSDKVersion = 13;

inline constexpr const char* kMainEntryPoint = "REALPluginMain";

// The application's entry points that plug-ins look up.
inline constexpr const char* kRegisterPluginVersion = "RegisterPluginVersion"; // (int32_t)
// (const void*): a moduleDefinition; untyped, since each side declares the layout itself
inline constexpr const char* kRegisterModule = "PluginRegisterModule";
inline constexpr const char* kGetDelegateInvoker = "PluginGetDelegateInvoker"; // void* (void*)
inline constexpr const char* kLockObject = "REALLockObject";                   // (void*)
inline constexpr const char* kUnlockObject = "REALUnlockObject";               // (void*)

// Maps an entry point's name to its function, or nullptr for a name the application lacks.
using resolver = void* (*)(const char* name);
using mainEntryPoint = void (*)(resolver);

enum class methodFlags : uint32_t {
  globalMethod = 0x40, // a method of the module itself, called without an instance
};

struct methodDefinition {
  void* function;          // a C function
  const char* declaration; // e.g. "ReleaseBlock( theBlock as Ptr )"; the name comes first
  uint32_t flags;          // methodFlags
  uint32_t attributeCount;
  const void* attributes;
};

struct moduleDefinition {
  int32_t version; // kSDKVersion: the layout below belongs to it
  const char* name;
  const methodDefinition* methods;
  uint32_t methodCount;
  const void* properties;
  uint32_t propertyCount;
  const void* constants;
  uint32_t constantCount;
  const void* structures;
  uint32_t structureCount;
  const void* enumerations;
  uint32_t enumerationCount;
};

static_assert(sizeof(methodDefinition) == 32);
static_assert(sizeof(moduleDefinition) == 96);

} // namespace pluginInterface
