#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Appends integers and bytes to a growing buffer.
class ByteWriter {
public:
  void u8(std::uint8_t v) { mBytes.push_back(v); }
  void u16LE(std::uint16_t v);
  void u16BE(std::uint16_t v);
  void u32LE(std::uint32_t v);
  void u32BE(std::uint32_t v);
  void i32LE(std::int32_t v) { u32LE(std::uint32_t(v)); }
  // Exactly four characters are written; shorter codes are padded with spaces.
  void fourCC(std::string_view code);
  void bytes(std::span<const std::uint8_t> data);
  void zeros(std::size_t count) { mBytes.insert(mBytes.end(), count, 0); }
  // Overwrites four bytes already written.
  void patchU32BE(std::size_t at, std::uint32_t v);

  std::size_t size() const { return mBytes.size(); }
  void reserve(std::size_t n) { mBytes.reserve(n); }
  const std::vector<std::uint8_t>& data() const { return mBytes; }
  std::vector<std::uint8_t> release() { return std::move(mBytes); }

private:
  std::vector<std::uint8_t> mBytes;
};
