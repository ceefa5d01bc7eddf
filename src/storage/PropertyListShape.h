#pragma once

#include <cstdint>
#include <span>

// A look at the shape of a property list before it is parsed. The parser recurses once per
// nesting level and copies a shared object of a binary list at every reference to it, so a
// small hostile file can exhaust the stack (100,000 nested arrays) or memory (a chain of
// objects each referring twice to the next). Both are measured here without recursion.
namespace plist {

struct ShapeLimits {
  int maxDepth = 512;                 // dictionaries and arrays nested in one another
  std::uint64_t maxNodes = 2'000'000; // nodes a binary list unfolds into
};

// False when the bytes nest deeper or (binary lists) unfold into more nodes than the limits
// allow, or when a binary list's object table is unreadable or refers in a circle. Bytes that
// are no property list at all pass: the parser refuses them by itself.
bool shapeWithinLimits(std::span<const std::uint8_t> bytes, const ShapeLimits& limits = {});

} // namespace plist
