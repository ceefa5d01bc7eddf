/*
 * Appends integers to the buffer low byte first or high byte first, pads four-character codes with
 * spaces, and rewrites an already written big-endian word in place.
 */
#include "iconfile/ByteWriter.h"

#include <stdexcept>

void ByteWriter::u16LE(std::uint16_t v) {
  mBytes.push_back(std::uint8_t(v));
  mBytes.push_back(std::uint8_t(v >> 8));
}

void ByteWriter::u16BE(std::uint16_t v) {
  mBytes.push_back(std::uint8_t(v >> 8));
  mBytes.push_back(std::uint8_t(v));
}

void ByteWriter::u32LE(std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8)
    mBytes.push_back(std::uint8_t(v >> shift));
}

void ByteWriter::u32BE(std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    mBytes.push_back(std::uint8_t(v >> shift));
}

void ByteWriter::fourCC(std::string_view code) {
  for (std::size_t i = 0; i < 4; ++i)
    mBytes.push_back(i < code.size() ? std::uint8_t(code[i]) : std::uint8_t(' '));
}

void ByteWriter::bytes(std::span<const std::uint8_t> data) {
  mBytes.insert(mBytes.end(), data.begin(), data.end());
}

void ByteWriter::patchU32BE(std::size_t at, std::uint32_t v) {
  // Rejects a patch that would reach past the written bytes; with 6 bytes written, at may be 0 to
  // 2.
  if (at + 4 > mBytes.size())
    throw std::out_of_range("ByteWriter.patchU32BE past the end");
  for (std::size_t i = 0; i < 4; ++i)
    mBytes[at + i] = std::uint8_t(v >> (24 - 8 * i));
}
