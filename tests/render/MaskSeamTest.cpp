#include "PixelProbe.h"

#include "gfx/ImageMask.h"

#include <gtest/gtest.h>

namespace {

// A clip made of contours that meet inside a pixel, under an image mask: the pixels along
// the meeting line are painted fully, as without the mask.
TEST(MaskedClip, ContoursMeetingInsideAPixelLeaveNoSeam) {
  gfx::Graphics g = makeGraphics(20, 20);
  auto grey = gfx::Bitmap::create(20, 20, gfx::PixelFormat::Grey8); // all 0: paint passes
  auto mask = gfx::ImageMask::fromGrey(*grey);
  ASSERT_TRUE(mask);
  g.clipToMask(*mask, {0, 0, 20, 20});
  g.beginPath();
  g.addRect({2, 2, 8.5, 16});
  g.addRect({10.5, 2, 7.5, 16});
  g.clip();
  g.fillRect({0, 0, 20, 20}, rgba(255, 0, 0));
  const gfx::Bitmap pixels = pixelsOf(g);
  for (int row = 3; row < 17; ++row)
    EXPECT_RGBA_NEAR(pixels, 10, row, (gfx::Rgba8{255, 0, 0, 255}), 1);
}

} // namespace
