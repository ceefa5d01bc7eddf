#pragma once

#include <cstdint>

// The module definition handed to the host's "PluginRegisterModule", in the binary layout of
// plug-in SDK version 13. The host reads it with its own declaration of the same layout; the
// sizes and offsets below pin it down on this side.
namespace blockbridge {

inline constexpr int32_t kPluginSDKVersion = 13;

// Flag of a method that belongs to the module itself (called without an instance).
inline constexpr uint32_t kGlobalMethodFlag = 0x40;

struct methodDefinition {
  void* function;          // a C function
  const char* declaration; // in the host's language, e.g. "ReleaseBlock( theBlock as Ptr )"
  uint32_t flags;
  uint32_t attributeCount;
  const void* attributes;
};

struct moduleDefinition {
  int32_t version; // kPluginSDKVersion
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

} // namespace blockbridge
