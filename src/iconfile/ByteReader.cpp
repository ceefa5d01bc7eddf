/*
 * Decodes little- and big-endian integers, four-character codes and byte views from a borrowed
 * span by advancing one cursor. Each fixed-size read checks its width against remaining() before
 * it indexes mData, so a short read returns nullopt and leaves the cursor where it was. The signed
 * reads and readFourCC are built on readU32 and take.
 */
#include "iconfile/ByteReader.h"

bool ByteReader::seek(std::uint64_t position) {
  // A position equal to size is accepted and places the reader at the end, where remaining() is
  // zero.
  if (position > mData.size())
    return false;
  mPosition = std::size_t(position);
  return true;
}

bool ByteReader::skip(std::uint64_t count) {
  if (count > remaining())
    return false;
  mPosition += std::size_t(count);
  return true;
}

std::optional<std::uint8_t> ByteReader::readU8() {
  if (remaining() < 1)
    return std::nullopt;
  return mData[mPosition++];
}

std::optional<std::uint16_t> ByteReader::readU16LE() {
  if (remaining() < 2)
    return std::nullopt;
  const std::uint16_t v = std::uint16_t(mData[mPosition] | (mData[mPosition + 1] << 8));
  mPosition += 2;
  return v;
}

std::optional<std::uint16_t> ByteReader::readU16BE() {
  if (remaining() < 2)
    return std::nullopt;
  const std::uint16_t v = std::uint16_t((mData[mPosition] << 8) | mData[mPosition + 1]);
  mPosition += 2;
  return v;
}

std::optional<std::uint32_t> ByteReader::readU32LE() {
  if (remaining() < 4)
    return std::nullopt;
  std::uint32_t v = 0;
  // Walks from the highest byte down, so the bytes 01 02 03 04 give 0x04030201.
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | mData[mPosition + std::size_t(i)];
  mPosition += 4;
  return v;
}

std::optional<std::uint32_t> ByteReader::readU32BE() {
  if (remaining() < 4)
    return std::nullopt;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    v = (v << 8) | mData[mPosition + i];
  mPosition += 4;
  return v;
}

std::optional<std::int32_t> ByteReader::readI32LE() {
  const auto v = readU32LE();
  if (!v)
    return std::nullopt;
  // Reinterprets the bits, so 0xFFFFFFFF becomes -1.
  return std::int32_t(*v);
}

std::optional<std::int32_t> ByteReader::readI32BE() {
  const auto v = readU32BE();
  if (!v)
    return std::nullopt;
  return std::int32_t(*v);
}

std::optional<std::string> ByteReader::readFourCC() {
  const auto bytes = take(4);
  if (!bytes)
    return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::optional<std::span<const std::uint8_t>> ByteReader::take(std::uint64_t count) {
  if (count > remaining())
    return std::nullopt;
  // The view points into the caller's data rather than copying it, so it is valid only while that
  // data is.
  const auto view = mData.subspan(mPosition, std::size_t(count));
  mPosition += std::size_t(count);
  return view;
}

std::span<const std::uint8_t> ByteReader::takeUpTo(std::uint64_t count) {
  // Clamps instead of failing, so at the end it returns an empty view.
  const std::size_t n = count > remaining() ? remaining() : std::size_t(count);
  const auto view = mData.subspan(mPosition, n);
  mPosition += n;
  return view;
}
