#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// One directory entry of a Windows icon file. Its stored form is 18 bytes, the fields in
// declaration order, every integer little-endian, no padding.
struct microsoftICODataHeader {
  std::uint16_t width = 0;  // a directory byte of 0 is held as 256
  std::uint16_t height = 0; // likewise
  std::uint8_t colorCount = 0;
  std::uint8_t reserved = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t bytesInRes = 0;
  std::uint32_t imageOffset = 0;

  static constexpr std::size_t kStoredSize = 18;
  std::array<std::uint8_t, kStoredSize> toBytes() const;
  // Nothing when the bytes are not exactly 18.
  static std::optional<microsoftICODataHeader> fromBytes(std::span<const std::uint8_t> bytes);

  bool operator==(const microsoftICODataHeader&) const = default;
};
