#pragma once

#include "codec/ImageCodec.h"
#include "gfx/Bitmap.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

// Shared by the codec and picture tests: fixture files and seeded test bitmaps.

// Test data lives in tests/data/render, found relative to tests/render (the working folder).
inline std::string renderDataPath(const std::string& name) {
  return std::string(SIGIL_TEST_DATA_DIR) + "/render/" + name;
}

inline gfx::ByteBuffer readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("missing fixture " + path);
  return gfx::ByteBuffer(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Random premultiplied colours (every channel <= alpha), with fully transparent and fully
// opaque pixels mixed in.
inline gfx::Bitmap randomBitmap(int width, int height, unsigned seed, bool opaque = false) {
  gfx::Bitmap b = *gfx::Bitmap::create(width, height);
  std::mt19937 rng(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned roll = rng() % 8;
      const int a = opaque || roll == 0 ? 255 : roll == 1 ? 0 : int(rng() % 256);
      const auto channel = [&] { return (unsigned char)(a == 0 ? 0 : rng() % unsigned(a + 1)); };
      b.setPixel(x, y, {channel(), channel(), channel(), (unsigned char)a});
    }
  return b;
}

inline gfx::Bitmap solidBitmap(int width, int height, gfx::Rgba8 colour) {
  gfx::Bitmap b = *gfx::Bitmap::create(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      b.setPixel(x, y, colour);
  return b;
}
