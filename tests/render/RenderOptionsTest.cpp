// What one rendering's options change stays in that rendering.
#include "RenderFixture.h"

#include "render/IRRenderer.h"

#include <gtest/gtest.h>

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

} // namespace
