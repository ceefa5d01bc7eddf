/*
 * Helpers shared by the icon tests. They find and read files in the test data folder, build
 * synthetic pictures with varied colour and alpha, load reference PNGs with their dpi, and compare
 * two pictures channel by channel within a tolerance.
 */
#pragma once

#include "codec/ImageCodec.h"
#include "iconfile/IconPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace icontest {

inline std::string dataPath(const std::string& name) {
  // ICONFILE_TEST_DATA is a macro the build must define as the data folder.
  return std::string(ICONFILE_TEST_DATA) + "/" + name;
}

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
  // The whole file is read as bytes. A file that cannot be opened gives an empty vector rather
  // than an error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture whose pixels vary in colour and alpha (transparent, partial and opaque pixels),
// stored premultiplied as decoders produce them.
inline IconPicturePtr makePicture(int width, int height, unsigned seed = 1) {
  auto bitmap = gfx::Bitmap::create(width, height);
  EXPECT_TRUE(bitmap.ok());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The odd multiplier (seed * 2 + 1) makes different seeds give different colours. For
      // example, x = 1, y = 0, seed = 1 gives v = 21, so the channels are 21, 2 and 234.
      const unsigned v = unsigned(x * 7 + y * 13) * (seed * 2 + 1);
      const std::uint8_t alphas[] = {0, 255, 128, 255, 1, 200, 255, 64};
      // Alpha cycles through eight values, shifted by seed and by row. For example, x = 0, y = 0,
      // seed = 1 picks index 1, which is 255.
      const std::uint8_t a = alphas[(x + 3 * y + seed) % 8];
      iconpixels::setStraight(*bitmap, x, y, std::uint8_t(v), std::uint8_t(v >> 3),
                              std::uint8_t(255 - v), a);
    }
  // No resolution is set, unlike loadPNG.
  return std::make_shared<IconPicture>(IconPicture{std::move(*bitmap), {}});
}

inline IconPicturePtr loadPNG(const std::string& name) {
  const auto bytes = readBytes(dataPath(name));
  auto decoded = gfx::decodePNG(bytes);
  // A failed decode both fails the test and returns null, so callers can stop with an ASSERT.
  EXPECT_TRUE(decoded.ok()) << name;
  if (!decoded.ok())
    return nullptr;
  return std::make_shared<IconPicture>(IconPicture{std::move(decoded->bitmap), decoded->dpi});
}

// Compares premultiplied pixels; reports the first few differences beyond the tolerance.
inline ::testing::AssertionResult picturesMatch(const IconPicture* actual,
                                                const IconPicture* expected, int tolerance) {
  if (!actual || !expected)
    return ::testing::AssertionFailure() << "missing picture";
  if (actual->width() != expected->width() || actual->height() != expected->height())
    return ::testing::AssertionFailure()
           << "size " << actual->width() << "x" << actual->height() << ", expected "
           << expected->width() << "x" << expected->height();
  // Every pixel outside the tolerance is counted, but only the first five are described. For
  // example, tolerance 1 rejects 100 against 102.
  int reported = 0;
  auto failure = ::testing::AssertionFailure();
  for (int y = 0; y < actual->height(); ++y)
    for (int x = 0; x < actual->width(); ++x) {
      const gfx::Rgba8 a = actual->bitmap.pixel(x, y), e = expected->bitmap.pixel(x, y);
      // The channels are promoted to int before subtracting, so std::abs sees signed differences.
      if (std::abs(a.r - e.r) > tolerance || std::abs(a.g - e.g) > tolerance ||
          std::abs(a.b - e.b) > tolerance || std::abs(a.a - e.a) > tolerance) {
        if (reported++ < 5)
          failure << "(" << x << "," << y << ") got " << int(a.r) << "," << int(a.g) << ","
                  << int(a.b) << "," << int(a.a) << " want " << int(e.r) << "," << int(e.g) << ","
                  << int(e.b) << "," << int(e.a) << "; ";
      }
    }
  if (reported)
    return failure << reported << " pixels differ by more than " << tolerance;
  return ::testing::AssertionSuccess();
}

} // namespace icontest
