#include "storage/PropertyListShape.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace plist {

namespace {

bool startsWith(std::string_view text, size_t at, std::string_view prefix) {
  return text.size() - at >= prefix.size() && text.compare(at, prefix.size(), prefix) == 0;
}

// XML: counts the open <dict> and <array> elements along the text. Comments, CDATA sections,
// processing instructions and the document type are skipped; character data cannot hold a
// raw "<", so every other "<" starts a tag.
bool xmlWithin(std::string_view text, const ShapeLimits& limits) {
  int depth = 0;
  std::uint64_t containers = 0;
  size_t at = 0;
  while ((at = text.find('<', at)) != std::string_view::npos) {
    size_t end = std::string_view::npos;
    if (startsWith(text, at, "<!--"))
      end = text.find("-->", at + 4);
    else if (startsWith(text, at, "<![CDATA["))
      end = text.find("]]>", at + 9);
    else
      end = text.find('>', at + 1);
    if (end == std::string_view::npos)
      return true; // unterminated: the parser refuses it without going deeper
    const std::string_view tag = text.substr(at + 1, end - at - 1);
    at = end + 1;
    if (tag.empty() || tag.front() == '!' || tag.front() == '?')
      continue;
    const bool closing = tag.front() == '/';
    const std::string_view name = closing ? tag.substr(1) : tag;
    const bool container = startsWith(name, 0, "dict") || startsWith(name, 0, "array");
    if (!container)
      continue;
    const size_t nameLength = startsWith(name, 0, "dict") ? 4 : 5;
    if (name.size() > nameLength && name[nameLength] != '/' && name[nameLength] != ' ' &&
        name[nameLength] != '\t' && name[nameLength] != '\n' && name[nameLength] != '\r')
      continue; // <dictionary> and the like are no containers
    if (closing) {
      depth = std::max(0, depth - 1);
    } else if (tag.back() != '/') {
      if (++depth > limits.maxDepth || ++containers > limits.maxNodes)
        return false;
    }
  }
  return true;
}

std::uint64_t readBigEndian(const std::uint8_t* p, unsigned size) {
  std::uint64_t value = 0;
  for (unsigned i = 0; i < size; ++i)
    value = (value << 8) | p[i];
  return value;
}

// Binary: the object graph from the offset table. The parser copies a shared object at every
// reference, so what it builds is the graph unfolded into a tree: both its depth and its node
// count are measured on that tree (with the counts of shared objects computed once).
bool binaryWithin(std::span<const std::uint8_t> bytes, const ShapeLimits& limits) {
  constexpr size_t kHeader = 8, kTrailer = 32;
  if (bytes.size() < kHeader + kTrailer)
    return false;
  const std::uint8_t* trailer = bytes.data() + bytes.size() - kTrailer;
  const unsigned offsetSize = trailer[6], refSize = trailer[7];
  const std::uint64_t objectCount = readBigEndian(trailer + 8, 8);
  const std::uint64_t top = readBigEndian(trailer + 16, 8);
  const std::uint64_t tableOffset = readBigEndian(trailer + 24, 8);
  const std::uint64_t tableEnd = bytes.size() - kTrailer;
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0 ||
      top >= objectCount || tableOffset < kHeader || tableOffset > tableEnd ||
      objectCount > (tableEnd - tableOffset) / offsetSize)
    return false;

  const auto offsetOf = [&](std::uint64_t object) {
    return readBigEndian(bytes.data() + tableOffset + object * offsetSize, offsetSize);
  };
  // The references a container object holds; false when the object runs outside the data.
  const auto childrenOf = [&](std::uint64_t object, std::vector<std::uint64_t>& children,
                              bool& container) {
    children.clear();
    container = false;
    const std::uint64_t offset = offsetOf(object);
    if (offset < kHeader || offset >= tableOffset)
      return false;
    const std::uint8_t marker = bytes[offset];
    const unsigned type = marker >> 4;
    if (type != 0xA && type != 0xC && type != 0xD)
      return true;
    container = true;
    std::uint64_t count = marker & 0xF;
    std::uint64_t at = offset + 1;
    if (count == 0xF) {
      if (at >= tableOffset || (bytes[at] >> 4) != 0x1)
        return false;
      const unsigned size = 1u << (bytes[at] & 0xF);
      if (size > 8 || at + 1 + size > tableOffset)
        return false;
      count = readBigEndian(bytes.data() + at + 1, size);
      at += 1 + size;
    }
    const std::uint64_t refs = type == 0xD ? count * 2 : count;
    if (count > tableOffset || refs > (tableOffset - at) / refSize)
      return false;
    children.reserve(size_t(refs));
    for (std::uint64_t i = 0; i < refs; ++i) {
      const std::uint64_t child = readBigEndian(bytes.data() + at + i * refSize, refSize);
      if (child >= objectCount)
        return false;
      children.push_back(child);
    }
    return true;
  };

  // Iterative depth-first walk: a reference back to an object on the current path is a
  // cycle, which the parser would follow for ever.
  enum : std::uint8_t { unseen, open, done };
  std::vector<std::uint8_t> state(size_t(objectCount), unseen);
  std::vector<int> depth(size_t(objectCount), 0); // containers nested in and below
  std::vector<std::uint64_t> nodes(size_t(objectCount), 1);
  struct Frame {
    std::uint64_t object;
    std::vector<std::uint64_t> children;
    bool container = false;
    size_t next = 0;
  };
  std::vector<Frame> path;
  path.push_back({top, {}});
  if (!childrenOf(top, path.back().children, path.back().container))
    return false;
  state[size_t(top)] = open;
  while (!path.empty()) {
    Frame& frame = path.back();
    if (frame.next < frame.children.size()) {
      const std::uint64_t child = frame.children[frame.next++];
      if (state[size_t(child)] == open)
        return false;
      if (state[size_t(child)] == unseen) {
        if (int(path.size()) > limits.maxDepth)
          return false;
        Frame next{child, {}};
        if (!childrenOf(child, next.children, next.container))
          return false;
        state[size_t(child)] = open;
        path.push_back(std::move(next));
      }
      continue;
    }
    int deepest = 0;
    std::uint64_t total = 1;
    for (const std::uint64_t child : frame.children) {
      deepest = std::max(deepest, depth[size_t(child)]);
      total += nodes[size_t(child)];
      if (total > limits.maxNodes)
        return false;
    }
    const size_t object = size_t(frame.object);
    depth[object] = frame.container ? deepest + 1 : 0;
    nodes[object] = total;
    state[object] = done;
    if (depth[object] > limits.maxDepth)
      return false;
    path.pop_back();
  }
  return true;
}

} // namespace

bool shapeWithinLimits(std::span<const std::uint8_t> bytes, const ShapeLimits& limits) {
  constexpr std::string_view kBinaryMagic = "bplist00";
  if (bytes.size() >= kBinaryMagic.size() &&
      std::memcmp(bytes.data(), kBinaryMagic.data(), kBinaryMagic.size()) == 0)
    return binaryWithin(bytes, limits);
  return xmlWithin({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, limits);
}

} // namespace plist
