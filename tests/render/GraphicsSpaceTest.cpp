// Where things land: the y-up space, transforms, clips, masks, gradients and images. Each
// row draws on an 8 x 8 context and probes pixels at positions the geometry predicts
// (bitmap column x, row 0 at the top).

#include "PixelProbe.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

using gfx::Graphics;
using gfx::Rgba8;

namespace {

// Opaque red and blue and fully transparent black as r, g, b, a bytes; kNone is what the probes
// expect of pixels the drawing leaves untouched.
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kBlue{0, 0, 255, 255};
const Rgba8 kNone{0, 0, 0, 0};

// One expected pixel: x is the bitmap column and row counts from the top. Tolerance is the
// per-probe slack handed to EXPECT_RGBA_NEAR, raised only where antialiasing or interpolation
// blurs a value.
struct Probe {
  int x, row;
  Rgba8 expected;
  int tolerance = 0;
};

// A parameter row: rule names the case and is streamed after each failed probe, draw issues the
// calls under test on a fresh context, and probes lists the pixels to read afterwards.
struct SpaceCase {
  const char* rule;
  std::function<void(Graphics&)> draw;
  std::vector<Probe> probes;
};

// googletest finds this overload by argument-dependent lookup and uses it to print a failing
// parameter, so the output shows the rule rather than the struct's raw bytes.
void PrintTo(const SpaceCase& c, std::ostream* os) {
  *os << c.rule;
}

class SpaceProbe : public ::testing::TestWithParam<SpaceCase> {};

// Each case gets its own 8 x 8 context, so no transform, clip or path carries over from one row to
// the next.
TEST_P(SpaceProbe, PixelsLandWhereTheGeometryPredicts) {
  const SpaceCase& c = GetParam();
  Graphics g = makeGraphics(8, 8);
  c.draw(g);
  const gfx::Bitmap b = pixelsOf(g);
  for (const Probe& p : c.probes)
    EXPECT_RGBA_NEAR(b, p.x, p.row, p.expected, p.tolerance) << c.rule;
}

// The samples are copied in order into the Grey8 bitmap's bytes, so an 8 x 1 list reads left to
// right and a 1 x 2 list gives the top row first.
gfx::ImageMask greyMask(int w, int h, std::vector<unsigned char> samples) {
  gfx::Bitmap grey = *gfx::Bitmap::create(w, h, gfx::PixelFormat::Grey8);
  std::copy(samples.begin(), samples.end(), grey.bytes().begin());
  return *gfx::ImageMask::fromGrey(grey);
}

// 2 x 2 image: red, green on the top row; blue, white below.
gfx::Bitmap quadrantImage() {
  // setPixel takes a column and a row counted from the top, so (0, 0) is the image's top-left
  // sample; the image probes below read these four colours back.
  gfx::Bitmap image = *gfx::Bitmap::create(2, 2);
  image.setPixel(0, 0, {255, 0, 0, 255});
  image.setPixel(1, 0, {0, 255, 0, 255});
  image.setPixel(0, 1, {0, 0, 255, 255});
  image.setPixel(1, 1, {255, 255, 255, 255});
  return image;
}

INSTANTIATE_TEST_SUITE_P(Geometry, SpaceProbe,
                         ::testing::
                             Values(
                                 SpaceCase{
                                     "a rect at y = 0 lands on the bottom rows",
                                     [](Graphics& g) {
                                       // On an 8-pixel-high context a pixel row covers y from 7 -
                                       // row to 8 - row. The rect spans y 0 to 2, so it fills rows
                                       // 7 and 6 and leaves row 5 and everything above it empty.
                                       g.fillRect({0, 0, 8, 2}, rgba(255, 0, 0));
                                     },
                                     {{3, 7, kRed}, {3, 6, kRed}, {3, 5, kNone}, {3, 0, kNone}}},
                                 SpaceCase{
                                     "a positive rotation turns counter-clockwise: +x turns to +y "
                                     "(up)",
                                     [](Graphics& g) {
                                       g.translate(4, 4);
                                       // Worked case: rotating by pi/2 maps (x, y) to (-y, x), so
                                       // the bar x 0..4, y 0..1 becomes x -1..0, y 0..4, and after
                                       // the move to (4, 4) it becomes x 3..4, y 4..8, which is
                                       // column 3, rows 0 to 3. Column 6, row 3 is where the
                                       // unrotated bar would lie, and row 5 is below the centre.
                                       g.rotate(std::numbers::pi / 2);
                                       g.fillRect({0, 0, 4, 1}, rgba(255, 0, 0)); // a bar along +x
                                     },
                                     {{3, 1, kRed},
                                      {3, 3, kRed},
                                      {4, 5, kNone},
                                      {3, 5, kNone},
                                      {6, 3, kNone}}},
                                 SpaceCase{"scale multiplies user units",
                                           [](Graphics& g) {
                                             // Scale 2 turns the 2 x 1 rect into x 0..4, y 0..2,
                                             // which is columns 0-3 of rows 6 and 7, so column 4
                                             // and row 5 stay empty.
                                             g.scale(2, 2);
                                             g.fillRect({0, 0, 2, 1}, rgba(255, 0, 0));
                                           },
                                           {{3, 6, kRed}, {4, 6, kNone}, {0, 5, kNone}}},
                                 SpaceCase{"even-odd clip leaves a hole where two rects overlap",
                                           [](Graphics& g) {
                                             // Two subpaths collect before the clip: the full
                                             // square and the inner square x 2..6, y 2..6. Under
                                             // even-odd the inner area is crossed twice and drops
                                             // out, so (4, 4) stays empty while the edge pixel (0,
                                             // 0) paints.
                                             g.addRect({0, 0, 8, 8});
                                             g.addRect({2, 2, 4, 4});
                                             g.clipEvenOdd();
                                             g.fillRect({0, 0, 8, 8}, rgba(255, 0, 0));
                                           },
                                           {{0, 0, kRed}, {4, 4, kNone}}},
                                 SpaceCase{"non-zero clip of the same rects has no hole",
                                           [](Graphics& g) {
                                             // The same subpaths under the non-zero rule: the red
                                             // probe at (4, 4) requires the inner square to add to
                                             // the winding count rather than cancel it.
                                             g.addRect({0, 0, 8, 8});
                                             g.addRect({2, 2, 4, 4});
                                             g.clip();
                                             g.fillRect({0, 0, 8, 8}, rgba(255, 0, 0));
                                           },
                                           {{0, 0, kRed}, {4, 4, kRed}}},
                                 SpaceCase{
                                     "a clip intersects the clip in force",
                                     [](Graphics& g) {
                                       // The second clip narrows the first: x 0..4 meets x 2..8 in
                                       // x 2..4, so only columns 2 and 3 paint.
                                       g.clipToRect({0, 0, 4, 8});
                                       g.clipToRect({2, 0, 6, 8});
                                       g.fillRect({0, 0, 8, 8}, rgba(255, 0, 0));
                                     },
                                     {{1, 4, kNone}, {2, 4, kRed}, {3, 4, kRed}, {4, 4, kNone}}},
                                 SpaceCase{"a clip set between save and restore does not leak",
                                           [](Graphics& g) {
                                             // saveState must capture both the clip and the
                                             // transform. If the 1 x 1 clip leaked, only pixel (0,
                                             // 7) could paint; if the translate leaked, the fill
                                             // would land off the context. The top-right probe
                                             // catches either.
                                             g.saveState();
                                             g.clipToRect({0, 0, 1, 1});
                                             g.translate(100, 100);
                                             g.restoreState();
                                             g.fillRect({0, 0, 8, 8}, rgba(255, 0, 0));
                                           },
                                           {{7, 0, kRed}}},
                                 SpaceCase{"mask sample 0 lets paint through, 255 blocks it, 128 "
                                           "lets half through",
                                           [](Graphics& g) {
                                             // An 8 x 1 mask stretched over the whole context
                                             // gives each column one sample. Sample 0 passes paint
                                             // and 255 blocks it; at 128 about half the red gets
                                             // through and reads back premultiplied as 127, 0, 0,
                                             // 127.
                                             g.clipToMask(
                                                 greyMask(8, 1, {0, 0, 255, 255, 128, 128, 0, 0}),
                                                 {0, 0, 8, 8});
                                             g.fillRect({0, 0, 8, 8}, rgba(255, 0, 0));
                                           },
                                           {{0, 4, kRed},
                                            {2, 4, kNone, 1},
                                            {4, 4, {127, 0, 0, 127}, 2},
                                            {7, 4, kRed}}},
                                 SpaceCase{"a mask's top row covers the top of its rect; nothing "
                                           "paints outside it",
                                           [](Graphics& g) {
                                             // The two samples split the rect x 0..4, y 0..8 in
                                             // half. The top sample 0 covers y 4..8 (rows 0-3) and
                                             // lets paint through, and the bottom 255 blocks rows
                                             // 4-7. Column 6 lies outside the mask rect, where
                                             // nothing paints at all.
                                             g.clipToMask(greyMask(1, 2, {0, 255}), {0, 0, 4, 8});
                                             g.fillRect({0, 0, 8, 8}, rgba(255, 0, 0));
                                           },
                                           {{1, 0, kRed}, {1, 7, kNone}, {6, 0, kNone}}},
                                 SpaceCase{"two masks intersect",
                                           [](Graphics& g) {
                                             // Masks combine by intersection: the first passes
                                             // columns 0-3 and the second rows 0-3, so only the
                                             // top-left quadrant ends up red.
                                             g.clipToMask(greyMask(2, 1, {0, 255}),
                                                          {0, 0, 8, 8}); // left half
                                             g.clipToMask(greyMask(1, 2, {0, 255}),
                                                          {0, 0, 8, 8}); // top half
                                             g.fillRect({0, 0, 8, 8}, rgba(255, 0, 0));
                                           },
                                           {{1, 1, kRed}, {6, 1, kNone}, {1, 6, kNone}}},
                                 SpaceCase{"linear gradient: start colour at the start point, "
                                           "extended both ways",
                                           [](Graphics& g) {
                                             // The points run from y 2 to y 6, and pixel centres
                                             // sit at y = 7.5 - row. Row 4 is at y 3.5, so t = 1.5
                                             // / 4 = 0.375, giving 255 x 0.625 = 159 red and 96
                                             // blue; row 3 at y 4.5 mirrors it. Rows 6 and 7 lie
                                             // before the start and rows 0 and 1 past the end, so
                                             // both ends are extended rather than left clear.
                                             g.drawLinearGradient(rgba(255, 0, 0), rgba(0, 0, 255),
                                                                  {0, 2}, {0, 6});
                                           },
                                           {{4, 7, kRed},
                                            {4, 6, kRed, 1},
                                            {4, 0, kBlue},
                                            {4, 1, kBlue, 1},
                                            {4, 3, {96, 0, 159, 255}, 2},
                                            {4, 4, {159, 0, 96, 255}, 2}}},
                                 SpaceCase{
                                     "radial gradient: start colour at the centre, end colour "
                                     "beyond the radius",
                                     [](Graphics& g) {
                                       // Radius runs from 0 to 3 around (4, 4). Pixel (4, 3) has
                                       // its centre at (4.5, 4.5), 0.707 from the centre, so t =
                                       // 0.236 and red = 255 x 0.764 = 195, blue 60. The corners
                                       // lie more than 3 away and take the end colour.
                                       g.drawRadialGradient(rgba(255, 0, 0), rgba(0, 0, 255),
                                                            {4, 4}, 0, {4, 4}, 3);
                                     },
                                     {{4, 3, {195, 0, 60, 255}, 3}, {0, 0, kBlue}, {7, 7, kBlue}}},
                                 SpaceCase{"an image is drawn upright: its top row at the top of "
                                           "the rect",
                                           [](Graphics& g) {
                                             // With no interpolation each image sample covers an
                                             // exact 4 x 4 block, so the colours are probed with
                                             // no tolerance, and the image's top row must land in
                                             // bitmap rows 0-3 despite the y-up space.
                                             g.setInterpolationQuality(
                                                 gfx::InterpolationQuality::None);
                                             g.drawImage(quadrantImage(), {0, 0, 8, 8});
                                           },
                                           {{1, 1, kRed},
                                            {6, 1, {0, 255, 0, 255}},
                                            {1, 6, kBlue},
                                            {6, 6, {255, 255, 255, 255}}}},
                                 SpaceCase{"an image scaled into a rect stays inside it",
                                           [](Graphics& g) {
                                             // Default interpolation smooths the samples, hence
                                             // the tolerance of 8. The rect x 0..4, y 0..4 is
                                             // columns 0-3 of rows 4-7, and the probes at (4, 4)
                                             // and (0, 3) sit just outside it.
                                             g.drawImage(quadrantImage(), {0, 0, 4, 4});
                                           },
                                           {{0, 4, kRed, 8},
                                            {3, 7, {255, 255, 255, 255}, 8},
                                            {4, 4, kNone},
                                            {0, 3, kNone}}},
                                 SpaceCase{"a rounded rect leaves its corners empty",
                                           [](Graphics& g) {
                                             // Corner pixel (0, 0) has its centre at (0.5, 7.5),
                                             // 4.95 from the arc centre (4, 4), which is beyond
                                             // the radius of 4. The left-edge pixel (0, 4) is cut
                                             // by the curve and antialiased, hence the tolerance
                                             // of 64.
                                             g.addRoundedRect({0, 0, 8, 8}, 4);
                                             g.fillPath(rgba(255, 0, 0));
                                           },
                                           {{0, 0, kNone},
                                            {7, 7, kNone},
                                            {4, 4, kRed},
                                            {0, 4, kRed, 64}}},
                                 SpaceCase{"an ellipse fills its rect's middle, not its corners",
                                           [](Graphics& g) {
                                             // The ellipse spans y 0..4, which is rows 4-7: row 5
                                             // at y 2.5 is inside, while rows 3 and 1, at y 4.5
                                             // and 6.5, are above the rect.
                                             g.addEllipseInRect({0, 0, 8, 4});
                                             g.fillPath(rgba(255, 0, 0));
                                           },
                                           {{4, 5, kRed}, {4, 3, kNone}, {4, 1, kNone}}},
                                 SpaceCase{"filling a rect keeps the path being built",
                                           [](Graphics& g) {
                                             // fillRect must leave the path being built alone: the
                                             // blue rect lands top-right, and fillPath then still
                                             // finds the 2 x 2 rect at the bottom-left.
                                             g.addRect({0, 0, 2, 2});
                                             g.fillRect({6, 6, 2, 2}, rgba(0, 0, 255));
                                             g.fillPath(rgba(255, 0, 0));
                                           },
                                           {{0, 7, kRed}, {7, 0, kBlue}}},
                                 SpaceCase{"clear makes a rect transparent whatever the blend mode",
                                           [](Graphics& g) {
                                             // The mode and alpha set before clearRect must not
                                             // affect it: columns 0-3 end fully transparent while
                                             // the right half keeps its red.
                                             g.fillRect({0, 0, 8, 8}, rgba(255, 0, 0));
                                             g.setBlendMode(gfx::BlendMode::Multiply);
                                             g.setAlpha(0.5);
                                             g.clearRect({0, 0, 4, 8});
                                           },
                                           {{1, 1, kNone}, {6, 1, kRed}}}));

// Scale comes first and then translate, so the translate is in scaled units: (0, 0, 2, 3) moves to
// (1, 1) and doubles to x 2, y 2, size 4 x 6. With the origin at the bottom-left, y stays 2
// instead of becoming the top row 16 - 2 - 6.
TEST(DeviceSpace, RectConvertsThroughTheTransformWithOriginAtBottomLeft) {
  Graphics g = makeGraphics(16, 16);
  g.scale(2, 2);
  g.translate(1, 1);
  const gfx::Rect d = g.convertRectToDeviceSpace({0, 0, 2, 3});
  EXPECT_DOUBLE_EQ(d.x, 2);
  EXPECT_DOUBLE_EQ(d.y, 2);
  EXPECT_DOUBLE_EQ(d.width, 4);
  EXPECT_DOUBLE_EQ(d.height, 6);
}

// The clip is set before the scale, and the box comes back in the current user space, halved: x
// 2..8, y 4..12 becomes origin (1, 2), size 3 x 4. Before any clip the box spans the whole 16-unit
// context.
TEST(DeviceSpace, ClipBoundingBoxIsInUserSpace) {
  Graphics g = makeGraphics(16, 16);
  EXPECT_DOUBLE_EQ(g.clipBoundingBox().width, 16);
  g.clipToRect({2, 4, 6, 8});
  g.scale(2, 2);
  const gfx::Rect box = g.clipBoundingBox();
  EXPECT_DOUBLE_EQ(box.x, 1);
  EXPECT_DOUBLE_EQ(box.y, 2);
  EXPECT_DOUBLE_EQ(box.width, 3);
  EXPECT_DOUBLE_EQ(box.height, 4);
}

// Drawing again inside a painting window gives the window's pixels of the whole drawing and
// leaves the rest as it was, with what depends on the clip's box (a gradient spanning it), on
// pixel copies and on a group's shadow (inside the window) drawn as without the window. Only
// antialiased clip edges may come out a few levels apart, as the drawing library rasterises a
// clip path crossed by the window's edges on its own.
TEST(PaintWindow, RedrawsOnlyTheWindowAsTheWholeDrawingWould) {
  // The scene is a lambda so the same calls run in the same order on both contexts; it resets the
  // blend mode to Normal at the end.
  const auto scene = [](Graphics& g) {
    g.clearRect({0, 0, 48, 32});
    g.saveState();
    g.beginPath();
    g.addEllipseInRect({3, 2, 40, 26});
    g.clip();
    const gfx::Rect box = g.clipBoundingBox();
    // The gradient runs corner to corner of the clip box, so if the window shrank that box, the
    // colours inside the window would shift.
    g.drawLinearGradient(rgba(250, 20, 90, 200), rgba(10, 200, 60, 120), {box.x, box.y},
                         {box.maxX(), box.maxY()});
    g.restoreState();
    g.saveState();
    // The shadow falls inside the window: what lies outside it casts none.
    g.setShadow({1, -1}, 1, rgba(0, 0, 0, 160));
    g.setAlpha(0.7);
    g.beginTransparencyGroup({0, 0, 48, 32});
    g.fillRect({20, 16, 8, 5}, rgba(30, 60, 240));
    g.endTransparencyGroup();
    g.restoreState();
    // The copy has to hold the whole picture drawn so far, even under the window, because it is
    // drawn back in Color mode over a cleared context and a yellow rect.
    auto below = g.copyPixels();
    ASSERT_TRUE(below);
    g.clearRect({0, 0, 48, 32});
    g.fillRect({8, 6, 30, 18}, rgba(240, 200, 20, 205));
    g.setBlendMode(gfx::BlendMode::Color);
    g.drawCopy(*below, {0, 0, 48, 32});
    g.setBlendMode(gfx::BlendMode::Normal);
  };
  Graphics whole = makeGraphics(48, 32);
  scene(whole);
  Graphics part = makeGraphics(48, 32);
  // An opaque dark fill marks every pixel the scene must leave alone; the scene's own clearRect
  // would wipe it if the window did not confine drawing.
  part.fillRect({0, 0, 48, 32}, rgba(9, 9, 9));
  // The window covers columns 14-33 and rows 5-19.
  const Graphics::PixelWindow window{14, 5, 20, 15}; // columns and rows from the top-left
  part.setPaintWindow(window);
  scene(part);
  // The window is lifted before reading, so pixelsOf sees the whole bitmap.
  part.setPaintWindow(std::nullopt);
  const gfx::Bitmap a = pixelsOf(whole), b = pixelsOf(part);
  // Largest difference in any channel between the two renders, taken over every pixel inside the
  // window.
  int worst = 0;
  for (int row = 0; row < 32; ++row)
    for (int x = 0; x < 48; ++x) {
      const gfx::Rgba8 got = b.pixel(x, row);
      // Outside the window the pre-fill must survive exactly; the ASSERT stops at the first
      // changed pixel.
      if (x < window.x || x >= window.x + window.width || row < window.y ||
          row >= window.y + window.height) {
        ASSERT_TRUE(got.r == 9 && got.g == 9 && got.b == 9 && got.a == 255)
            << "pixel " << x << ", row " << row << " outside the window changed";
        continue;
      }
      const gfx::Rgba8 expected = a.pixel(x, row);
      for (const auto& [p, q] : {std::pair{got.r, expected.r}, std::pair{got.g, expected.g},
                                 std::pair{got.b, expected.b}, std::pair{got.a, expected.a}})
        worst = std::max(worst, std::abs(int(p) - int(q)));
    }
  EXPECT_LE(worst, 8);
}

} // namespace
