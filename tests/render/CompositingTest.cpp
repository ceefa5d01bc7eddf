/*
 * Renders small icon stacks through RenderFixture and checks chosen pixels within a tolerance. The
 * stacks cover shape layers (circle, rounded rectangle, rounded square) and how their content path
 * cuts the layers added above them, gradient directions, shadow, opacity, blending and hidden
 * layers. They also cover clipped layers over content that arrives through an application patch,
 * and application patches themselves: unknown IDs, loops and a bound per rendering. Fills are
 * registered by ID with solid or gradient and then named in layer dictionaries. Several tests
 * render the same fixture twice, once before and once after a change, so the second render sees
 * the added layer or the new value.
 */
#include "RenderFixture.h"

#include "model/IRApplicationPatcher.h"
#include "support/CapturingSink.h"

#include <gtest/gtest.h>

namespace {

using Mode = IRKeys::renderingMode;
using Shape = IRKeys::shapeType;

TEST(ShapeLayer, CircleRingBackgroundAndContentPath) {
  // 200 x 200: diameter 174; border 0.1 makes the ring 174 -> 156.6 and the background 165.3.
  RenderFixture f;
  f.solid("bg", rgba(255, 0, 0));
  f.solid("border", rgba(0, 0, 255));
  f.solid("green", rgba(0, 255, 0));
  f.add(IRKeys::newShapeLayer(
      Shape::circle,
      {{"backgroundFillID", "bg"}, {"borderFillID", "border"}, {"borderWidth", 0.1}}));
  // Rendered before the plate is added, so this checks the shape alone; the ring's outer edge lies
  // at 100 - 87 = 13, which leaves x = 10 clear.
  const gfx::Bitmap shapeOnly = f.render(200, 200);
  EXPECT_RGBA_NEAR(shapeOnly, 10, 100, kClear, 0);
  EXPECT_RGBA_NEAR(shapeOnly, 15, 100, kBlue, 1); // ring: 13 ... 21.7
  EXPECT_RGBA_NEAR(shapeOnly, 24, 100, kRed, 1);  // background inside the ring
  EXPECT_RGBA_NEAR(shapeOnly, 100, 15, kBlue, 1);
  EXPECT_RGBA_NEAR(shapeOnly, 100, 187, kClear, 0);

  f.add(f.plate("green")); // cut to the ring's inner edge by the content path
  const gfx::Bitmap covered = f.render(200, 200);
  // The plate shows green where the red background was, while the ring at x = 15 stays blue and
  // the corner stays clear, because the plate is limited to inside the ring's inner edge at 21.7.
  EXPECT_RGBA_NEAR(covered, 24, 100, kGreen, 1);
  EXPECT_RGBA_NEAR(covered, 15, 100, kBlue, 1);
  EXPECT_RGBA_NEAR(covered, 5, 5, kClear, 0);
}

TEST(ShapeLayer, RoundedRectangleInsetBecomesTheContentPath) {
  // At 256: background 220.16 x 192; inset rectangle 184 x 157.5 (x 36-220, y 49.25-206.75).
  RenderFixture f;
  f.solid("bg", rgba(255, 0, 0));
  f.solid("inset", rgba(0, 0, 255));
  f.solid("green", rgba(0, 255, 0));
  f.add(IRKeys::newShapeLayer(
      Shape::roundedRectangle,
      {{"backgroundFillID", "bg"}, {"hasmacSquareInset", true}, {"macSquareInsertFill", "inset"}}));
  const gfx::Bitmap inset = f.render(256, 256);
  EXPECT_RGBA_NEAR(inset, 128, 128, kBlue, 1);
  EXPECT_RGBA_NEAR(inset, 25, 128, kRed, 1);
  EXPECT_RGBA_NEAR(inset, 128, 40, kRed, 1);
  EXPECT_RGBA_NEAR(inset, 10, 128, kClear, 0);

  f.add(f.plate("green"));
  const gfx::Bitmap covered = f.render(256, 256);
  // The inset's left edge is at 36, so x = 37 is green and x = 34 keeps the red background: the
  // content path is the inset rectangle, not the background.
  EXPECT_RGBA_NEAR(covered, 37, 128, kGreen, 1);
  EXPECT_RGBA_NEAR(covered, 34, 128, kRed, 1);
  // The inset's top is at 49.25, so row 48 stays red and row 51 turns green.
  EXPECT_RGBA_NEAR(covered, 128, 48, kRed, 1);
  EXPECT_RGBA_NEAR(covered, 128, 51, kGreen, 1);
}

// One target and rendering mode, with whether the corner pixel (1, 1) should be painted.
struct SquareCornerCase {
  IRKeys::targetType target;
  Mode mode;
  bool cornerPainted;
};

class RoundedSquareCorner : public ::testing::TestWithParam<SquareCornerCase> {};

TEST_P(RoundedSquareCorner, IsSquareOnlyWhenBuiltForPhones) {
  const SquareCornerCase& c = GetParam();
  RenderFixture f(c.target, "T");
  f.solid("bg", rgba(255, 0, 0));
  f.add(IRKeys::newShapeLayer(Shape::roundedSquare, {{"backgroundFillID", "bg"}}));
  const gfx::Bitmap pixels = f.render(100, 100, c.mode);
  // In all three cases the middle of the top edge (50, 1) is red, so only the corner tells them
  // apart.
  EXPECT_RGBA_NEAR(pixels, 1, 1, c.cornerPainted ? kRed : kClear, 1);
  EXPECT_RGBA_NEAR(pixels, 50, 1, kRed, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundedSquareCorner,
    ::testing::Values(SquareCornerCase{IRKeys::targetType::iOS, Mode::build, true},
                      SquareCornerCase{IRKeys::targetType::iOS, Mode::editor, false},
                      SquareCornerCase{IRKeys::targetType::macOS, Mode::build, false}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

TEST(ShapeLayer, PlacementPropertiesDoNotMoveShapesAndUnknownShapesDrawNothing) {
  RenderFixture f;
  f.solid("bg", rgba(255, 0, 0));
  f.add(IRKeys::newShapeLayer(Shape::circle,
                              {{"backgroundFillID", "bg"}, {"centerX", 0.1}, {"scale", 0.2}}));
  const gfx::Bitmap moved = f.render(100, 100);
  EXPECT_RGBA_NEAR(moved, 50, 50, kRed, 1);
  EXPECT_RGBA_NEAR(moved, 90, 50, kRed, 1);

  RenderFixture g;
  g.solid("bg", rgba(255, 0, 0));
  // A shape type given as a raw value that is not one of the named shapes.
  g.add(IRKeys::newShapeLayer(Shape(9), {{"backgroundFillID", "bg"}}));
  EXPECT_RGBA_NEAR(g.render(50, 50), 25, 25, kClear, 0);
}

TEST(ShapeLayer, NonSquareAreasSizeCirclesFromTheShorterSide) {
  RenderFixture f;
  f.solid("bg", rgba(255, 0, 0));
  f.add(IRKeys::newShapeLayer(Shape::circle, {{"backgroundFillID", "bg"}}));
  // The shorter side is 100, so the diameter is 0.87 × 100 = 87, as 174 is of 200. The left edge
  // is at 100 - 43.5 = 56.5, so x = 60 falls inside and x = 50 outside.
  const gfx::Bitmap wide = f.render(200, 100); // diameter 87, centred at (100, 50)
  EXPECT_RGBA_NEAR(wide, 100, 50, kRed, 1);
  EXPECT_RGBA_NEAR(wide, 60, 50, kRed, 1);
  EXPECT_RGBA_NEAR(wide, 50, 50, kClear, 0);
}

// A probe position with the colour expected there, for a red-to-blue gradient at a direction in
// degrees and a fill type.
struct GradientProbe {
  const char* what;
  int direction;
  IRKeys::fillType type;
  int x, row;
  gfx::Rgba8 expected;
};

class GradientFill : public ::testing::TestWithParam<GradientProbe> {};

TEST_P(GradientFill, PrimaryAndSecondaryLandWhereTheDirectionSays) {
  const GradientProbe& c = GetParam();
  RenderFixture f;
  f.gradient("g", rgba(255, 0, 0), rgba(0, 0, 255), c.direction, c.type);
  f.add(f.plate("g"));
  // The tolerance of 8 lets the gradient end a little short of pure red or blue at the edge
  // pixels.
  EXPECT_RGBA_NEAR(f.render(100, 100), c.x, c.row, c.expected, 8) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Directions, GradientFill,
    ::testing::Values(
        GradientProbe{"90: primary at the top", 90, IRKeys::fillType::linearGradient, 50, 0, kRed},
        GradientProbe{"90: secondary at the bottom", 90, IRKeys::fillType::linearGradient, 50, 99,
                      kBlue},
        GradientProbe{"0: primary on the right", 0, IRKeys::fillType::linearGradient, 99, 50, kRed},
        GradientProbe{"45: primary top right", 45, IRKeys::fillType::linearGradient, 99, 0, kRed},
        GradientProbe{"45: secondary bottom left", 45, IRKeys::fillType::linearGradient, 0, 99,
                      kBlue},
        GradientProbe{"45: middle of the diagonal",
                      45,
                      IRKeys::fillType::linearGradient,
                      50,
                      50,
                      {128, 0, 127, 255}},
        GradientProbe{"radial: primary at the centre", 0, IRKeys::fillType::radialGradient, 50, 50,
                      kRed},
        GradientProbe{"radial: secondary in the corners", 0, IRKeys::fillType::radialGradient, 0, 0,
                      kBlue}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

TEST(FillPainting, AGradientSpansTheAreaItPaintsAndFollowsColourChanges) {
  RenderFixture f;
  f.gradient("g", rgba(255, 0, 0), rgba(0, 0, 255), 90);
  f.add(IRKeys::newShapeLayer(Shape::circle, {{"backgroundFillID", "g"}}));
  // The gradient runs over the circle's extent, 13 to 187, not the whole area, so pixels just
  // inside the circle's top and bottom reach its end colours.
  const gfx::Bitmap circle = f.render(200, 200); // circle 13 ... 187
  EXPECT_RGBA_NEAR(circle, 100, 14, kRed, 12);
  EXPECT_RGBA_NEAR(circle, 100, 185, kBlue, 12);

  // Changing the secondary colour on the fill object shows in the next render without re-adding
  // the layer.
  f.sheet.find("g")->get()->setSecondaryColor(RGBAColor{0, 1, 0, 1});
  EXPECT_RGBA_NEAR(f.render(200, 200), 100, 185, kGreen, 12);
  // A colour written into the fill's dictionary (as undo restores one) shows too.
  f.sheet.find("g")->get()->dictionaryValue()->set("primaryColor", "0 0 1 1");
  EXPECT_RGBA_NEAR(f.render(200, 200), 100, 14, kBlue, 12);
}

TEST(Compositing, ShadowFallsBelowTheLayer) {
  // 200 x 200, macShape: offset 2 pixels down, blur 3.2, black at 20 %.
  RenderFixture f;
  f.solid("bg", rgba(255, 0, 0));
  f.add(IRKeys::newShapeLayer(Shape::circle, {{"backgroundFillID", "bg"}, {"layerShadow", 1}}));
  const gfx::Bitmap pixels = f.render(200, 200);
  // Row 188 lies just below the circle, where only the shadow reaches; 20 % black is at most about
  // 51 in alpha, hence the bound of 52.
  const int below = pixels.pixel(100, 188).a;
  const int above = pixels.pixel(100, 11).a;
  EXPECT_GT(below, 8);
  EXPECT_LT(below, 52);
  // The shadow is offset downward, so above the circle (row 11) it must be under half as strong as
  // below.
  EXPECT_LT(above, below / 2);
  EXPECT_RGBA_NEAR(pixels, 100, 100, kRed, 1);
}

TEST(Compositing, OpacityBlendingAndHiddenLayers) {
  RenderFixture f;
  f.solid("grey", rgba(128, 128, 128));
  f.solid("red", rgba(255, 0, 0));
  f.add(f.plate("grey"));
  f.add(f.plate("red"))->setBlending(1); // multiply
  // Multiply on a grey base: 255 × 128 / 255 gives 128 in red, and 0 × 128 gives 0 in the other
  // channels.
  EXPECT_RGBA_NEAR(f.render(20, 20), 10, 10, (gfx::Rgba8{128, 0, 0, 255}), 2);

  RenderFixture g;
  g.solid("red", rgba(255, 0, 0));
  g.add(g.plate("red"))->setOpacity(0.5);
  // Opacity 0.5 gives a premultiplied pixel: red and alpha both 128.
  EXPECT_RGBA_NEAR(g.render(20, 20), 10, 10, (gfx::Rgba8{128, 0, 0, 128}), 2);

  RenderFixture h; // a hidden shape hands on no content path
  h.solid("red", rgba(255, 0, 0));
  h.solid("green", rgba(0, 255, 0));
  h.add(IRKeys::newShapeLayer(Shape::circle, {{"backgroundFillID", "red"}}))->setHidden(true);
  h.add(h.plate("green"));
  // (2, 2) lies outside the circle; green there means the plate was not cut to the hidden circle.
  EXPECT_RGBA_NEAR(h.render(100, 100), 2, 2, kGreen, 1);
}

// A Windows target "Wind" with a second target "MACO" added to the icon's target list, holding a
// green plate that patches can draw.
struct PatchFixture : RenderFixture {
  std::shared_ptr<IRTargetDescription> mac;
  PatchFixture() : RenderFixture(IRKeys::targetType::windows, "Wind") {
    mac = std::make_shared<IRTargetDescription>(Dictionary::make({{"ID", "MACO"}, {"type", 0}}),
                                                false);
    mac->setParent(icon);
    auto targets = icon->allTargets();
    targets.push_back(mac);
    icon->setTargets(targets);
    solid("green", rgba(0, 255, 0));
    solid("red", rgba(255, 0, 0));
    add(plate("green"), mac);
  }
};

// The content below comes through an application patch, whose content path stays inside the
// patch, so what limits the clipped layer is the clipping alone.
TEST(Compositing, ClippedLayersShowInProportionToTheCoverageBelow) {
  PatchFixture f;
  f.solid("halfBlue", rgba(0, 0, 255, 128));
  // Removes MACO's green plate so that the half-blue circle is all the patch brings.
  f.mac->removeLayer(*f.mac->layer(0));
  f.add(IRKeys::newShapeLayer(Shape::circle, {{"backgroundFillID", "halfBlue"}}), f.mac);
  f.add(IRKeys::newAppPatch("MACO"));
  f.add(f.plate("red"))->setClippedToPrevious(true);
  const gfx::Bitmap pixels = f.render(100, 100);
  // The red plate is clipped to the half-alpha circle coming from the patch, so it keeps half its
  // alpha: premultiplied 128, 0, 0, 128.
  EXPECT_RGBA_NEAR(pixels, 50, 50, (gfx::Rgba8{128, 0, 0, 128}), 2);
  EXPECT_RGBA_NEAR(pixels, 2, 2, kClear, 0);

  // Layer 0 is the patch and layer 1 the red plate.
  f.target->layer(1)->setClippedToPrevious(false);
  EXPECT_RGBA_NEAR(f.render(100, 100), 2, 2, kRed, 1) << "unclipped, the plate covers all";
}

TEST(Compositing, ClippedCombinedLayerTintsOnlyTheShapeBelow) {
  PatchFixture f;
  f.solid("grey", rgba(128, 128, 128));
  f.mac->removeLayer(*f.mac->layer(0));
  f.add(IRKeys::newShapeLayer(Shape::circle, {{"backgroundFillID", "grey"}}), f.mac);
  f.add(IRKeys::newAppPatch("MACO"));
  auto combined = f.add(f.plate("red"));
  combined->setBlending(18);
  combined->setClippedToPrevious(true);
  const gfx::Bitmap pixels = f.render(100, 100);
  const gfx::Rgba8 inside = pixels.pixel(50, 50);
  EXPECT_EQ(inside.a, 255);
  // A red tint on grey keeps green and blue equal while raising red, and the opaque grey below
  // keeps alpha at 255.
  EXPECT_GT(int(inside.r), int(inside.g) + 20) << "red-tinted: " << inside;
  EXPECT_EQ(inside.g, inside.b);
  EXPECT_RGBA_NEAR(pixels, 2, 2, kClear, 0);
}

// Outside its clip a clipped "Combined" layer leaves what lies below as it was, like every
// clipped layer.
TEST(Compositing, ClippedCombinedLayerLeavesWhatLiesOutsideItsClip) {
  RenderFixture f;
  f.solid("blue", rgba(0, 0, 255));
  f.solid("grey", rgba(128, 128, 128));
  f.solid("red", rgba(255, 0, 0));
  f.add(f.plate("blue"));
  f.add(IRKeys::newShapeLayer(Shape::circle, {{"backgroundFillID", "grey"}}));
  const gfx::Bitmap before = f.render(100, 100);
  auto combined = f.add(f.plate("red"));
  combined->setBlending(18);
  combined->setClippedToPrevious(true);
  const gfx::Bitmap after = f.render(100, 100);
  // Zero tolerance: outside the circle the blue plate must stay exactly as it was.
  EXPECT_RGBA_NEAR(after, 2, 2, kBlue, 0) << "the plate's corner, outside the circle";
  EXPECT_RGBA_NEAR(after, 97, 50, kBlue, 0);
  EXPECT_RGBA_NEAR(before, 50, 50, (gfx::Rgba8{128, 128, 128, 255}), 0);
  const gfx::Rgba8 inside = after.pixel(50, 50);
  EXPECT_GT(int(inside.r), int(inside.g) + 20) << "red-tinted: " << inside;
}

TEST(ApplicationPatch, DrawsTheEmbeddedTargetInItsBoxOnly) {
  PatchFixture f;
  // Scale 0.5 centred at 0.75 places the box at 100 to 200 on both axes of a 200-pixel area.
  f.add(IRKeys::newAppPatch("MACO", {{"scale", 0.5}, {"centerX", 0.75}, {"centerY", 0.75}}));
  const gfx::Bitmap pixels = f.render(200, 200);
  EXPECT_RGBA_NEAR(pixels, 150, 150, kGreen, 1);
  EXPECT_RGBA_NEAR(pixels, 101, 199, kGreen, 1);
  EXPECT_RGBA_NEAR(pixels, 50, 50, kClear, 0);
  EXPECT_RGBA_NEAR(pixels, 150, 50, kClear, 0);
  // x = 98 lies just left of the box's edge at 100, so it stays clear.
  EXPECT_RGBA_NEAR(pixels, 98, 150, kClear, 0);
}

TEST(ApplicationPatch, UnknownTargetsDrawNothingAndLogOncePerRendering) {
  PatchFixture f;
  f.add(IRKeys::newAppPatch("NOPE"));
  // Captures log lines from here on; exactly one line is expected for the one rendering.
  CapturingSink sink;
  EXPECT_RGBA_NEAR(f.render(50, 50), 25, 25, kClear, 0);
  EXPECT_EQ(sink.lines(), std::vector<std::string>{
                              "IRRenderingOptions.applicationIconViaID no application icon found "
                              "with the ID:NOPE"});
}

TEST(ApplicationPatch, PatchLoopsStopInsteadOfRecursing) {
  PatchFixture f;
  f.add(IRKeys::newAppPatch("MACO"));                          // Wind shows MACO ...
  f.add(IRKeys::newAppPatch("Wind"), f.mac);                   // ... which shows Wind ...
  f.add(IRKeys::newAppPatch("MACO", {{"scale", 0.5}}), f.mac); // ... and itself
  // The red plate at opacity 0 adds nothing visible, so the green seen is MACO's own plate drawn
  // before the loops stop.
  f.add(f.plate("red"), f.mac)->setOpacity(0.0);
  const gfx::Bitmap pixels = f.render(64, 64);
  EXPECT_RGBA_NEAR(pixels, 32, 32, kGreen, 1);
}

// Patches that fan out without a cycle: ten levels of four patches each would draw a million
// targets. The rendering stops at its bound, draws what it reached and says so once.
TEST(ApplicationPatch, FanningOutPatchesStopAtTheRenderingsBound) {
  PatchFixture f;
  auto targets = f.icon->allTargets();
  std::vector<std::shared_ptr<IRTargetDescription>> chain;
  // Eleven targets, T0 to T10, one level each.
  for (int level = 0; level <= 10; ++level) {
    const std::string id = "T" + std::to_string(level);
    auto target =
        std::make_shared<IRTargetDescription>(Dictionary::make({{"ID", id}, {"type", 0}}), false);
    target->setParent(f.icon);
    targets.push_back(target);
    chain.push_back(target);
  }
  f.icon->setTargets(targets);
  // Every target from T0 to T9 holds four half-scale patches of the next target, one per quarter,
  // so 4 to the power 10, about a million, drawings would reach T10.
  for (int level = 0; level < 10; ++level)
    for (int patch = 0; patch < 4; ++patch)
      f.add(IRKeys::newAppPatch("T" + std::to_string(level + 1),
                                {{"scale", 0.5},
                                 {"centerX", 0.25 + 0.5 * (patch % 2)},
                                 {"centerY", 0.25 + 0.5 * (patch / 2)}}),
            chain[size_t(level)]);
  // Only the deepest target has visible content.
  f.add(f.plate("green"), chain[10]);
  f.add(IRKeys::newAppPatch("T0"));

  CapturingSink sink;
  const gfx::Bitmap pixels = f.render(64, 64);
  EXPECT_EQ(sink.lines(),
            std::vector<std::string>{"IRRenderer.draw application patches beyond 64 drawings or 8 "
                                     "levels in one rendering are not drawn"});
  // Eight levels down, the first quarter of each quarter is too small to reach the plate.
  EXPECT_RGBA_NEAR(pixels, 63, 63, kClear, 0);

  // The bound belongs to one rendering: the next one draws (and logs) the same again.
  CapturingSink again;
  const gfx::Bitmap second = f.render(64, 64);
  EXPECT_EQ(again.lines().size(), 1u);
  // The second rendering gives the same pixel as the first.
  EXPECT_EQ(second.pixel(10, 10), pixels.pixel(10, 10));
}

} // namespace
