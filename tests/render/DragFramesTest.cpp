// The decisions behind the editor's frames while one layer is dragged: which layers are kept,
// which are drawn every frame, where a layer draws, when its picture is laid down shifted.
#include "RenderFixture.h"

#include "picture/DKPicture.h"
#include "render/IRDragFrames.h"
#include "render/IRRenderCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = IRKeys::layerType;

// One layer of a stack: its kind and what sets it apart.
struct LayerSpec {
  Kind kind;
  IRKeys::Pairs pairs;
};

DictionaryPtr layerOf(const LayerSpec& spec) {
  switch (spec.kind) {
  case Kind::shape:
    return IRKeys::newShapeLayer(IRKeys::shapeType::rectangle, spec.pairs);
  case Kind::text:
    return IRKeys::sharedLabel(spec.pairs);
  case Kind::userImage:
    return IRKeys::sharedLogo(spec.pairs);
  case Kind::fixedImage:
    return IRKeys::newFixedImageLayer("artwork", "SidebariMac", spec.pairs);
  case Kind::applicationPatch:
    return IRKeys::newAppPatch("MACO", spec.pairs);
  case Kind::generic:
    break;
  }
  return Dictionary::make({{"ID", "plain"}, {"type", 0}});
}

struct PlanCase {
  std::string name;
  std::vector<LayerSpec> stack;
  std::size_t dragged;
  bool moveOnly, fast, maskFromBelow;
  // Expected.
  std::size_t liveFrom;
  bool partialFrames, keepsPicture, redrawAlone;
};

class DragPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(DragPlan, KeepsWhatOnlyCoversAndDrawsTheRestEachFrame) {
  const PlanCase& c = GetParam();
  RenderFixture f;
  IRLayerList layers;
  for (const LayerSpec& spec : c.stack)
    layers.push_back(f.add(layerOf(spec)));
  const IRDragFrames::Plan p =
      IRDragFrames::plan(layers, c.dragged, c.moveOnly, c.fast, c.maskFromBelow);
  EXPECT_EQ(p.dragged, c.dragged);
  EXPECT_EQ(p.liveFrom, c.liveFrom) << "the first layer drawn every frame";
  EXPECT_EQ(p.keepsAbove(), c.liveFrom > c.dragged + 1);
  EXPECT_EQ(p.partialFrames, c.partialFrames);
  EXPECT_EQ(p.keepsPicture, c.keepsPicture);
  EXPECT_EQ(p.redrawAlone, c.redrawAlone);
}

const LayerSpec kPlate{Kind::shape, {}};
const LayerSpec kText{Kind::text, {}};
const LayerSpec kPicture{Kind::userImage, {}};
const LayerSpec kShadowedText{Kind::text, {{"layerShadow", 1}}};
const LayerSpec kMultiplied{Kind::shape, {{"blending", 1}}};
const LayerSpec kClipped{Kind::text, {{"clipped", true}}};
const LayerSpec kHiddenClipped{Kind::text, {{"clipped", true}, {"hidden", true}}};

// Columns: name, stack, dragged, moveOnly, fast, maskFromBelow; then the expected liveFrom,
// partialFrames, keepsPicture, redrawAlone.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Stacks, DragPlan, ::testing::Values(
  // Layers over a dragged picture that only cover are kept; nothing is left to draw.
  PlanCase{"coveringLayersAboveAreKept", {kPlate, kPicture, kText, kPlate}, 1, false, false, false,
           4, true, false, false},
  // A blended layer ends the kept run; it and all above it are drawn each frame, so a resized
  // text (not drawn in bands) is drawn alone each frame.
  PlanCase{"blendedLayerEndsTheKeptRun", {kPlate, kText, kText, kMultiplied, kText}, 1, false,
           false, false, 3, true, true, true},
  // A shadow drawn each frame gathers from around it: frames are drawn whole.
  PlanCase{"shadowAboveDrawsWholeFrames", {kPicture, kClipped, kShadowedText}, 0, false, false,
           false, 1, false, false, false},
  // Fast drawing leaves the shadow out, so frames are drawn in part again.
  PlanCase{"fastDrawingHasNoShadows", {kPicture, kClipped, kShadowedText}, 0, false, true, false,
           1, true, false, false},
  // A picture that draws in bands is drawn in the frame, unless it only moves.
  PlanCase{"picturesDrawnInTheFrameUnlessMoved", {kPicture, kClipped}, 0, false, false, false,
           1, true, false, false},
  PlanCase{"movedPictureIsKept", {kPicture, kClipped}, 0, true, false, false, 1, true, true, false},
  // A hidden layer covers nothing and is passed over.
  PlanCase{"hiddenLayersArePassedOver", {kText, kHiddenClipped, kText}, 0, false, false, false,
           3, true, true, false},
  // Shapes and artwork hand a clip up: the layers over them are always drawn each frame (a
  // shape's own picture is asked for; only pictures, texts and patches are kept, see below).
  PlanCase{"shapesKeepNothingAbove", {kPlate, kText}, 0, false, false, false, 1, true, true, true},
  // A mask from below applies as the dragged layer draws: its picture is never kept.
  PlanCase{"maskFromBelowKeepsNoPicture", {kPlate, kText, kMultiplied}, 1, true, false, true, 2,
           true, false, false},
  PlanCase{"topLayer", {kPlate, kText}, 1, false, false, false, 2, true, true, false}),
  [](const auto& param) { return param.param.name; });
// clang-format on

TEST(DragFrames, CoveringBandsAndShadowsFollowTheLayersSettings) {
  RenderFixture f;
  const auto picture = f.add(IRKeys::sharedLogo());
  const auto shadowed = f.add(IRKeys::sharedLogo({{"layerShadow", 2}}));
  const auto translucent = f.add(IRKeys::sharedLogo({{"opacity", 0.5}}));
  const auto text = f.add(IRKeys::sharedLabel());
  EXPECT_TRUE(IRDragFrames::drawsInBands(*picture, false));
  EXPECT_FALSE(IRDragFrames::drawsInBands(*shadowed, false)) << "a shadow gathers around a band";
  EXPECT_TRUE(IRDragFrames::drawsInBands(*shadowed, true)) << "fast drawing has no shadow";
  EXPECT_FALSE(IRDragFrames::drawsInBands(*translucent, false)) << "it needs a group";
  EXPECT_FALSE(IRDragFrames::drawsInBands(*text, false));
  EXPECT_TRUE(IRDragFrames::drawsBeyond(*text, false)) << "glyphs reach beyond their rectangle";
  EXPECT_FALSE(IRDragFrames::drawsBeyond(*picture, false));
  EXPECT_TRUE(IRDragFrames::castsShadow(*shadowed, false));
  EXPECT_FALSE(IRDragFrames::castsShadow(*shadowed, true));
}

TEST(DragFrames, ExtentsLeaveRoomForAntialiasingRotationAndShadows) {
  RenderFixture f;
  const auto picture = f.add(IRKeys::sharedLogo());
  const auto turned = f.add(IRKeys::sharedLogo({{"rotation", 90}}));
  const auto shadowed = f.add(IRKeys::sharedLogo({{"layerShadow", 1}}));
  const IRRect area{0, 0, 100, 100};
  const IRRect r{10.5, 20, 30, 40};
  // Two pixels for antialiasing, whole pixels outward.
  EXPECT_EQ(IRDragFrames::drawnExtent(r, *picture, area, false), (IRPixelRect{8, 18, 35, 44}));
  // Turned: a square around the rectangle's half diagonal (25).
  EXPECT_EQ(IRDragFrames::drawnExtent(r, *turned, area, false), (IRPixelRect{-2, 13, 55, 54}));
  // A shadow: 6% of the area's smaller side more each way, unless fast drawing leaves it out.
  EXPECT_EQ(IRDragFrames::drawnExtent(r, *shadowed, area, false), (IRPixelRect{2, 12, 47, 56}));
  EXPECT_EQ(IRDragFrames::drawnExtent(r, *shadowed, area, true), (IRPixelRect{8, 18, 35, 44}));
  EXPECT_FALSE(IRDragFrames::drawnExtent({}, *picture, area, false)) << "no rectangle";
  EXPECT_FALSE(IRDragFrames::drawnExtent({0, 0, 1e9, 10}, *picture, area, false)) << "absurd";
}

TEST(DragFrames, OnlyCoveringUnturnedPicturesTextsAndPatchesAreShifted) {
  RenderFixture f;
  auto container =
      std::make_shared<IRImageContainer>(Dictionary::make({{"ID", "sharedLogo"}}), false);
  auto bitmap = gfx::Bitmap::create(20, 10);
  container->setNSImage(DKPicture::initWithCGImageRef(*bitmap));
  f.images.set("sharedLogo", container);
  const auto picture = f.add(IRKeys::sharedLogo({{"scale", 0.5}}));
  const auto turned = f.add(IRKeys::sharedLogo({{"scale", 0.5}, {"rotation", 10}}));
  const auto blended = f.add(IRKeys::sharedLogo({{"scale", 0.5}, {"blending", 2}}));
  const auto plate = f.add(f.plate("none"));
  const auto huge = f.add(IRKeys::sharedLogo({{"scale", 8}}));
  const IRRect area{0, 0, 100, 100};
  IRRenderCache none;
  EXPECT_FALSE(IRDragFrames::shiftableExtent(*picture, area, 100, 100, none, false))
      << "before any drawing the picture's place is not known";
  f.render(100, 100, IRKeys::renderingMode::editor);
  const IRRenderCache& drawn = *f.lastOptions->cache;
  // The picture fills a 50 x 25 box in the middle: 25 ... 75, 37.5 ... 62.5.
  EXPECT_EQ(IRDragFrames::shiftableExtent(*picture, area, 100, 100, drawn, false),
            (IRPixelRect{23, 35, 54, 30}));
  EXPECT_FALSE(IRDragFrames::shiftableExtent(*turned, area, 100, 100, drawn, false));
  EXPECT_FALSE(IRDragFrames::shiftableExtent(*blended, area, 100, 100, drawn, false));
  EXPECT_FALSE(IRDragFrames::shiftableExtent(*plate, area, 100, 100, drawn, false));
  // A kept picture may be at most four times the picture's (or the area's) size: a picture
  // eight times the area's width is far more.
  EXPECT_FALSE(IRDragFrames::shiftableExtent(*huge, area, 100, 100, drawn, false));
}

TEST(DragFrames, KeptPicturesShiftByWholePixelsAtTheSameSize) {
  RenderFixture f;
  const auto layer = f.add(IRKeys::sharedLogo({{"centerX", 0.5}, {"centerY", 0.5}, {"scale", 1}}));
  const IRRect area{0, 0, 200, 100};
  const IRDragFrames::Placement kept{0.5, 0.5, 1};
  EXPECT_EQ(IRDragFrames::wholeShift(kept, *layer, area), (IRDragFrames::Shift{0, 0}));
  layer->setValue("centerX", 0.515); // 3 pixels of 200
  layer->setValue("centerY", 0.48);  // -2 pixels of 100
  EXPECT_EQ(IRDragFrames::wholeShift(kept, *layer, area), (IRDragFrames::Shift{3, -2}));
  layer->setValue("centerX", 0.5125); // 2.5 pixels
  EXPECT_FALSE(IRDragFrames::wholeShift(kept, *layer, area)) << "part of a pixel";
  layer->setValue("centerX", 0.5);
  layer->setValue("scale", 0.9);
  EXPECT_FALSE(IRDragFrames::wholeShift(kept, *layer, area)) << "another size";
}

TEST(DragFrames, BandsTouchAQuarterOfAMegabyteWithinSixteenToSixtyFourRows) {
  EXPECT_EQ(IRDragFrames::bandRows(1024), 64);
  EXPECT_EQ(IRDragFrames::bandRows(2048), 32);
  EXPECT_EQ(IRDragFrames::bandRows(8192), 16);
  EXPECT_EQ(IRDragFrames::bandRows(100000), 16);
  EXPECT_EQ(IRDragFrames::bandRows(0), 64);
}

} // namespace
