#pragma once

#include "iconfile/IconElement.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

// What reading one icon file may cost: how many entries it may hold and how many pixels its
// elements may decode to, all together. A full .icns holds about 1.8 million pixels in a
// dozen elements and an .ico a few dozen entries; a hostile file declares 65,535 entries
// sharing one picture, or elements of 8192 pixels a side, and would take gigabytes.
class IconDecodeBudget {
public:
  static constexpr std::size_t kMaxEntries = 1024;
  // 128 MB of decoded pixels: twenty full .icns files.
  static constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 25;

  // The pixels the element's stored data declares (a PNG's or a JPEG 2000 header, a bitmap's
  // header, the run-length type's size); 0 when the data does not say before it is decoded.
  static std::uint64_t declaredPixels(const IconElement& element);
  // The width and height behind declaredPixels; none when the data does not say.
  struct Extent {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
  };
  static std::optional<Extent> declaredExtent(const IconElement& element);

  // Takes `pixels` from what is left; false, taking nothing and marking the budget exceeded,
  // when they do not fit.
  bool take(std::uint64_t pixels);
  // Returns pixels taken for a decoding that did not happen.
  void giveBack(std::uint64_t pixels) { mused -= std::min(pixels, mused); }
  std::uint64_t used() const { return mused; }
  bool exceeded() const { return mexceeded; }

private:
  std::uint64_t mused = 0;
  bool mexceeded = false;
};
