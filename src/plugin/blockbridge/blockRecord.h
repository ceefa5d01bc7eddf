#pragma once

#include <cstddef>
#include <cstdint>

namespace blockbridge {

// The static descriptor of a block with copy and dispose helpers (Blocks ABI, 64-bit layout).
// The runtime calls the helpers with these exact types.
struct blockDescriptor {
  uint64_t reserved;
  uint64_t size; // bytes of the block record
  void (*copy)(void* destination, void* source);
  void (*dispose)(void* block);
};

// A block as CreateBlock builds it: the ABI's header, then the two fields the trampoline reads.
struct blockRecord {
  void* isa;
  int32_t flags;
  int32_t reserved;
  void* invoke; // the trampoline
  const blockDescriptor* descriptor;
  void* delegate; // the host's object the block calls and keeps locked
  void* invoker;  // the host's native entry point for that delegate
};

// The ABI's header, and the offsets trampoline_x86_64.S reads the delegate and invoker at.
static_assert(offsetof(blockRecord, flags) == 8);
static_assert(offsetof(blockRecord, invoke) == 16);
static_assert(offsetof(blockRecord, descriptor) == 24);
static_assert(offsetof(blockRecord, delegate) == 32);
static_assert(offsetof(blockRecord, invoker) == 40);
static_assert(sizeof(blockRecord) == 48);

// Flag bit of the ABI announcing the descriptor's copy and dispose helpers.
inline constexpr int32_t kBlockHasCopyDispose = 1 << 25;

} // namespace blockbridge
