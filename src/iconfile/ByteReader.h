#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Reads integers and byte ranges from a span that it never leaves. Every read that does not
// fit in the remaining bytes returns nothing and leaves the position unchanged.
class ByteReader {
public:
  explicit ByteReader(std::span<const std::uint8_t> data) : mData(data) {}

  std::size_t position() const { return mPosition; }
  std::size_t size() const { return mData.size(); }
  std::size_t remaining() const { return mData.size() - mPosition; }
  bool atEnd() const { return mPosition >= mData.size(); }

  // Moves to an absolute position; false (position unchanged) when it lies past the end.
  bool seek(std::uint64_t position);
  bool skip(std::uint64_t count);

  std::optional<std::uint8_t> readU8();
  std::optional<std::uint16_t> readU16LE();
  std::optional<std::uint16_t> readU16BE();
  std::optional<std::uint32_t> readU32LE();
  std::optional<std::uint32_t> readU32BE();
  std::optional<std::int32_t> readI32LE();
  std::optional<std::int32_t> readI32BE();
  // Four bytes as a four-character code.
  std::optional<std::string> readFourCC();
  // A view of the next `count` bytes, consumed.
  std::optional<std::span<const std::uint8_t>> take(std::uint64_t count);
  // A view of at most `count` bytes, consumed; shorter at the end of the data.
  std::span<const std::uint8_t> takeUpTo(std::uint64_t count);

private:
  std::span<const std::uint8_t> mData;
  std::size_t mPosition = 0;
};
