/*
 * Converts one icon directory entry to and from its 18-byte little-endian stored form, writing and
 * reading the fields in declaration order.
 */
#include "iconfile/microsoftICODataHeader.h"

#include "iconfile/ByteReader.h"
#include "iconfile/ByteWriter.h"

#include <algorithm>

std::array<std::uint8_t, microsoftICODataHeader::kStoredSize>
microsoftICODataHeader::toBytes() const {
  ByteWriter w;
  w.u16LE(width);
  w.u16LE(height);
  w.u8(colorCount);
  w.u8(reserved);
  w.u16LE(planes);
  w.u16LE(bitCount);
  w.u32LE(bytesInRes);
  w.u32LE(imageOffset);
  std::array<std::uint8_t, kStoredSize> out{};
  std::copy(w.data().begin(), w.data().end(), out.begin());
  return out;
}

std::optional<microsoftICODataHeader>
microsoftICODataHeader::fromBytes(std::span<const std::uint8_t> bytes) {
  // The length check makes every read below succeed: 2+2+1+1+2+2+4+4 is exactly 18 bytes, so each
  // dereferenced read has data.
  if (bytes.size() != kStoredSize)
    return std::nullopt;
  ByteReader r(bytes);
  microsoftICODataHeader h;
  h.width = *r.readU16LE();
  h.height = *r.readU16LE();
  h.colorCount = *r.readU8();
  h.reserved = *r.readU8();
  h.planes = *r.readU16LE();
  h.bitCount = *r.readU16LE();
  h.bytesInRes = *r.readU32LE();
  h.imageOffset = *r.readU32LE();
  return h;
}
