// A drawing that the graphics library gives up on half way is an error, never a picture.
#include "RenderFixture.h"

#include "picture/DKPicture.h"
#include "render/IRRenderer.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A label whose placement is not a number: cairo refuses the transformation and the context
// stops drawing from there on.
DictionaryPtr unplaceableLabel() {
  return Dictionary::make({{"ID", "t"},
                           {"type", 4},
                           {"caption", "A"},
                           {"fill", "red"},
                           {"scale", 0.5},
                           {"centerX", std::numeric_limits<double>::quiet_NaN()}});
}

TEST(RenderIconToPicture, ADrawingThatFailedIsAnErrorAndNoPicture) {
  RenderFixture f;
  f.solid("red", rgba(255, 0, 0));
  f.add(f.plate("red"));
  f.add(unplaceableLabel());
  const auto options = f.options(32, 32);
  const auto picture = IRRenderer::renderIconToPicture(*options);
  ASSERT_FALSE(picture) << "a partial drawing was returned as a picture";
  EXPECT_EQ(picture.error().code, ErrorCode::DrawingFailed);
  EXPECT_EQ(picture.error().where, "IRRenderer.renderIconToPicture");
}

TEST(RenderIconToPicture, AnEmptyAreaIsAnError) {
  RenderFixture f;
  const auto options = f.options(0, 32);
  const auto picture = IRRenderer::renderIconToPicture(*options);
  ASSERT_FALSE(picture);
  EXPECT_EQ(picture.error().code, ErrorCode::BadLength);
}

} // namespace
