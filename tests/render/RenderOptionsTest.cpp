// What one rendering's options change stays in that rendering.
#include "RenderFixture.h"

#include "model/IRImageContainer.h"
#include "picture/DKPicture.h"
#include "render/IRRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

int paintedPixels(const gfx::Bitmap& b) {
  int count = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      count += b.pixel(x, y).a > 0;
  return count;
}

TEST(RenderingOptions, FastDrawingSkipsShadowsOfThatRenderingOnly) {
  RenderFixture f;
  f.solid("red", rgba(255, 0, 0));
  f.add(IRKeys::newShapeLayer(
      IRKeys::shapeType::circle,
      {{"backgroundFillID", "red"}, {"borderFillID", ""}, {"layerShadow", 1}}));
  const int withShadow = paintedPixels(f.render(128, 128));

  auto fast = f.options(128, 128, IRKeys::renderingMode::editor);
  fast->optimizeForSpeed = true;
  const int fastDrawing = paintedPixels(RenderFixture::renderWith(*fast, 128, 128));
  EXPECT_LT(fastDrawing, withShadow) << "the shadow was drawn in the fast rendering";

  EXPECT_EQ(paintedPixels(f.render(128, 128)), withShadow)
      << "the next rendering lost its shadow to the fast one";
  EXPECT_FALSE(f.options(128, 128)->optimizeForSpeed) << "options start at full quality";
  EXPECT_EQ(f.options(128, 128)->scalingMode, 0);
}

// The largest difference of red between neighbouring pixels along the middle row.
int largestStep(const gfx::Bitmap& b) {
  int largest = 0;
  for (int x = 1; x < b.width(); ++x)
    largest = std::max(largest,
                       std::abs(b.pixel(x, b.height() / 2).r - b.pixel(x - 1, b.height() / 2).r));
  return largest;
}

TEST(RenderingOptions, ARasterLogoIsEnlargedSmoothlyUnlessThatRenderingAsksForNoInterpolation) {
  // A 4 x 4 logo of black and white columns, enlarged to fill a 256 pixel icon.
  auto logo = gfx::Bitmap::create(4, 4);
  ASSERT_TRUE(logo);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      logo->setPixel(x, y, x % 2 ? gfx::Rgba8{255, 255, 255, 255} : gfx::Rgba8{0, 0, 0, 255});
  RenderFixture f;
  auto container = std::make_shared<IRImageContainer>(Dictionary::make({{"ID", "img"}}), false);
  container->setNSImage(DKPicture::initWithCGImageRef(*logo));
  f.images.set("img", container);
  f.add(Dictionary::make({{"ID", "image"}, {"type", 3}, {"imageID", "img"}}));

  // A built picture draws pictures at high quality: a gradation, not blocks.
  const auto built = IRRenderer::renderIconToPicture(*f.options(256, 256));
  ASSERT_TRUE(built) << built.error().text();
  const auto builtPixels = (*built)->pictureValue(256, 256);
  ASSERT_TRUE(builtPixels);
  EXPECT_LE(largestStep(*builtPixels), 24) << "enlarged in steps of whole source pixels";

  // The fast drawing of one rendering jumps from black to white, and leaves the next alone.
  auto fast = f.options(256, 256);
  fast->scalingMode = 1;
  EXPECT_EQ(largestStep(RenderFixture::renderWith(*fast, 256, 256)), 255);
  const auto again = IRRenderer::renderIconToPicture(*f.options(256, 256));
  ASSERT_TRUE(again);
  EXPECT_LE(largestStep(*(*again)->pictureValue(256, 256)), 24);
}

} // namespace
