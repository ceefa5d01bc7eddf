// Drawing multi-resolution pictures: the representation chosen for the destination's device
// pixels, top-left destinations, host representation caching, sharp vectors, source parts
// and the module's scaling mode.

#include "PictureTestSupport.h"
#include "PixelProbe.h"
#include "picture/DensityKit.h"

#include <algorithm>
#include <thread>

using gfx::Bitmap;
using gfx::Rgba8;

namespace {

constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};
constexpr Rgba8 kClear{0, 0, 0, 0};

DKPicture& redNormalGreenDouble() {
  static DKPicture picture;
  static const bool made = [] {
    const Bitmap normal = solidBitmap(12, 12, kRed);
    const Bitmap doubled = solidBitmap(24, 24, kGreen);
    picture.constructor(&normal, &doubled);
    return true;
  }();
  (void)made;
  return picture;
}

struct DensityCase {
  int scale;    // device pixels per point
  Rgba8 colour; // of the representation expected
};

class RepresentationChoice : public ::testing::TestWithParam<DensityCase> {};

TEST_P(RepresentationChoice, FollowsTheDestinationsDevicePixels) {
  const DensityCase& c = GetParam();
  gfx::Graphics g = makeGraphics(12 * c.scale, 12 * c.scale);
  g.scale(c.scale, c.scale);
  redNormalGreenDouble().drawInRect(g, {0, 0, 12, 12});
  const Bitmap pixels = pixelsOf(g);
  EXPECT_RGBA_NEAR(pixels, 0, 0, c.colour, 0);
  EXPECT_RGBA_NEAR(pixels, 12 * c.scale - 1, 12 * c.scale - 1, c.colour, 0);
}

INSTANTIATE_TEST_SUITE_P(Densities, RepresentationChoice,
                         ::testing::Values(DensityCase{1, kRed}, DensityCase{2, kGreen},
                                           DensityCase{3, kGreen}));

TEST(RepresentationChoice, SmallDestinationsUseTheSmallestCoveringBitmap) {
  gfx::Graphics g = makeGraphics(8, 8);
  redNormalGreenDouble().drawInRect(g, {0, 0, 8, 8});
  EXPECT_RGBA_NEAR(pixelsOf(g), 4, 4, kRed, 0);
}

// A picture whose top half is red and bottom half green, to see which way up it lands.
DKPicturePtr topRedBottomGreen() {
  Bitmap b = solidBitmap(10, 10, kGreen);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 10; ++x)
      b.setPixel(x, y, kRed);
  return DKPicture::initWithCGImageRef(b);
}

class DrawPictureMode : public ::testing::TestWithParam<int> {};

TEST_P(DrawPictureMode, DestinationIsMeasuredFromTheTopLeft) {
  const DKPicturePtr picture = topRedBottomGreen();
  picture->setDrawingMode(GetParam());
  gfx::Graphics g = makeGraphics(30, 30);
  DensityKit::drawPicture(g, picture, 10, 0, 10, 10);
  const Bitmap pixels = pixelsOf(g); // row 0 is the top
  EXPECT_RGBA_NEAR(pixels, 15, 1, kRed, 0);
  EXPECT_RGBA_NEAR(pixels, 15, 8, kGreen, 0);
  EXPECT_RGBA_NEAR(pixels, 15, 12, kClear, 0);
  EXPECT_RGBA_NEAR(pixels, 5, 5, kClear, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, DrawPictureMode, ::testing::Values(0, 1));

TEST(DrawPicture, NothingForNullOrInvalidPictures) {
  gfx::Graphics g = makeGraphics(4, 4);
  DensityKit::drawPicture(g, nullptr, 0, 0, 4, 4);
  DensityKit::drawPicture(g, std::make_shared<DKPicture>(), 0, 0, 4, 4);
  EXPECT_RGBA_NEAR(pixelsOf(g), 2, 2, kClear, 0);
}

TEST(DrawPicture, ASourcePartFillsTheDestination) {
  gfx::Graphics g = makeGraphics(10, 10);
  // The bottom half of the picture (green) stretched over the whole destination.
  DensityKit::drawPicture(g, topRedBottomGreen(), 0, 0, 10, 10, 0, 5, 10, 5);
  const Bitmap pixels = pixelsOf(g);
  EXPECT_RGBA_NEAR(pixels, 5, 0, kGreen, 0);
  EXPECT_RGBA_NEAR(pixels, 5, 9, kGreen, 0);
}

TEST(HostReps, OneRenderingIsKeptPerPixelSize) {
  const DKPicturePtr picture = DKPicture::initWithCGImageRef(solidBitmap(32, 32, kRed));
  picture->setDrawingMode(DKPicture::kDrawHostReps);
  gfx::Graphics g = makeGraphics(128, 128);
  DensityKit::drawPicture(g, picture, 0, 0, 128, 128);
  const auto first = picture->getMatchingHostRep(128, 128);
  DensityKit::drawPicture(g, picture, 0, 0, 128, 128);
  EXPECT_EQ(picture->hostRepKeys(), (std::vector<std::string>{"128x128"}));
  EXPECT_EQ(picture->getMatchingHostRep(128, 128), first) << "rendered once, then reused";
  ASSERT_EQ(first->width(), 128);
  EXPECT_RGBA_NEAR(*first, 64, 64, kRed, 0);

  gfx::Graphics doubled = makeGraphics(128, 128);
  doubled.scale(2, 2);
  DensityKit::drawPicture(doubled, picture, 0, 0, 32, 32); // 64 device pixels
  EXPECT_EQ(picture->hostRepKeys(), (std::vector<std::string>{"128x128", "64x64"}));

  picture->setDrawingMode(DKPicture::kDrawDirect);
  EXPECT_TRUE(picture->hostRepKeys().empty());
}

TEST(HostReps, ConcurrentRequestsKeepOneRenderingPerSize) {
  const DKPicturePtr picture = DKPicture::initWithCGImageRef(randomBitmap(40, 40, 8));
  picture->setDrawingMode(DKPicture::kDrawHostReps);
  std::vector<std::thread> threads;
  std::vector<std::shared_ptr<const Bitmap>> got(4);
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { got[std::size_t(i)] = picture->getMatchingHostRep(50, 50); });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(picture->hostRepKeys(), (std::vector<std::string>{"50x50"}));
  const auto kept = picture->getMatchingHostRep(50, 50);
  // Whoever rendered first, every caller gets the one rendering kept.
  for (const auto& g : got) {
    ASSERT_TRUE(g && g->width() == 50);
    EXPECT_EQ(g, kept);
  }
}

TEST(Vector, ASixteenPointSVGIsSharpAt512Pixels) {
  const DKPicturePtr picture = DKPicture::open(renderDataPath("artwork/halfblack.svg"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 16.0f);
  const auto pixels = picture->pictureValue(512, 512);
  ASSERT_TRUE(pixels.has_value());
  // The edge at x = 8 points falls on pixel 256: no blur on either side of it.
  for (int row : {0, 255, 511}) {
    EXPECT_RGBA_NEAR(*pixels, 255, row, (Rgba8{0, 0, 0, 255}), 0);
    EXPECT_RGBA_NEAR(*pixels, 256, row, kClear, 0);
  }
}

TEST(Vector, DrawnOnADoubleDensityContextAtItsDevicePixels) {
  const DKPicturePtr picture = DKPicture::open(renderDataPath("artwork/halfblack.svg"));
  ASSERT_TRUE(picture);
  gfx::Graphics g = makeGraphics(64, 64);
  g.scale(2, 2);
  picture->drawInRect(g, {0, 0, 32, 32});
  const Bitmap pixels = pixelsOf(g);
  EXPECT_RGBA_NEAR(pixels, 31, 10, (Rgba8{0, 0, 0, 255}), 0);
  EXPECT_RGBA_NEAR(pixels, 32, 10, kClear, 0);
}

// Fast drawing (no interpolation, the editor's while the user drags) stretches a vector's
// last rasterisation of a nearby size instead of rasterising it again; other drawing
// rasterises at the destination's own size. The picture's edge lies at 5/16 of its width: at
// 60 pixels it falls inside pixel 18 (three quarters covered); the 64-pixel rasterisation,
// stretched, shows that pixel black.
TEST(Vector, FastDrawingStretchesARasterisationOfANearbySize) {
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
                          R"(<rect width="5" height="16"/></svg>)";
  const DKPicturePtr picture = DKPicture::openData(
      std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()), "edge.svg");
  ASSERT_TRUE(picture);
  const int fast = int(gfx::InterpolationQuality::None);
  // The alpha of pixel `x` in the first row, the picture drawn over `side` x `side` pixels.
  const auto alphaAt = [&](int side, int x, int scalingMode) {
    gfx::Graphics g = makeGraphics(side, side);
    picture->drawInRect(g, {0, 0, double(side), double(side)}, nullptr, 1.0, scalingMode);
    return int(pixelsOf(g).pixel(x, 0).a);
  };
  EXPECT_EQ(alphaAt(64, 19, fast), 255); // the last pixel covered
  EXPECT_EQ(alphaAt(64, 20, fast), 0);
  EXPECT_EQ(alphaAt(60, 18, fast), 255) << "the 64-pixel rasterisation, stretched";
  const int exact = alphaAt(60, 18, 0);
  EXPECT_GT(exact, 150) << "rasterised at 60 pixels";
  EXPECT_LT(exact, 230);
  EXPECT_EQ(alphaAt(60, 18, fast), exact) << "the 60-pixel rasterisation, now the last";
  const int small = alphaAt(28, 8, 0); // the edge at 8.75 pixels
  EXPECT_GT(small, 150);
  EXPECT_LT(small, 230);
  EXPECT_EQ(alphaAt(64, 19, fast), 255);
  EXPECT_EQ(alphaAt(28, 8, fast), small) << "less than half the last size: rasterised again";
}

// A draft (the editor's plain drawing while the user drags) stretches the last rasterisation
// when the size is close to it (from 3/4 of it to 11/10 of it) and rasterises otherwise. The
// picture's edges are drawn without antialiasing, so a rasterisation gives the edge pixel
// none or all, a stretched one something between.
TEST(Vector, ADraftStretchesARasterisationOfACloseSize) {
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
                          R"(<rect width="5" height="16" shape-rendering="crispEdges"/></svg>)";
  const DKPicturePtr picture = DKPicture::openData(
      std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()), "crisp.svg");
  ASSERT_TRUE(picture);
  struct Step {
    int side;
    bool draft;
    int x;
    int alpha; // -1: strictly between 0 and 255
    const char* what;
  };
  const Step steps[] = {
      {64, false, 19, 255, "rasterised at 64 pixels: the edge at 20"},
      {64, false, 20, 0, "rasterised at 64 pixels: the edge at 20"},
      {58, true, 18, -1, "58/64 of the last size: the 64-pixel rasterisation, stretched"},
      {58, false, 18, 0, "plain drawing rasterises at 58 pixels (the edge at 18.1)"},
      {64, true, 19, 255, "64/58 of the last size, beyond 11/10: rasterised again"},
      {43, true, 13, 0, "43/64 of the last size, below 3/4: rasterised again (the edge at 13.4)"},
  };
  for (const Step& step : steps) {
    gfx::Graphics g = makeGraphics(step.side, step.side);
    picture->drawInRect(g, {0, 0, double(step.side), double(step.side)}, nullptr, 1.0, 0,
                        step.draft);
    const int alpha = pixelsOf(g).pixel(step.x, 0).a;
    if (step.alpha < 0) {
      EXPECT_GT(alpha, 0) << step.what;
      EXPECT_LT(alpha, 255) << step.what;
    } else {
      EXPECT_EQ(alpha, step.alpha) << step.what;
    }
  }
}

// A 2 x 1 picture, black then white, stretched to 8 pixels: with no interpolation the middle
// pixels stay pure; with the default they blend.
struct ScalingCase {
  int mode;
  bool blended;
};

class ScalingMode : public ::testing::TestWithParam<ScalingCase> {};

TEST_P(ScalingMode, InterpolationFollowsTheCallersScalingMode) {
  Bitmap b = solidBitmap(2, 1, {0, 0, 0, 255});
  b.setPixel(1, 0, {255, 255, 255, 255});
  const DKPicturePtr picture = DKPicture::initWithCGImageRef(b);
  gfx::Graphics g = makeGraphics(8, 1);
  picture->drawInRect(g, {0, 0, 8, 1}, nullptr, 1.0, GetParam().mode);
  const Rgba8 nearEdge = pixelsOf(g).pixel(3, 0);
  if (GetParam().blended)
    EXPECT_TRUE(nearEdge.r > 0 && nearEdge.r < 255) << int(nearEdge.r);
  else
    EXPECT_EQ(nearEdge.r, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ScalingMode,
                         ::testing::Values(ScalingCase{0, true}, ScalingCase{1, false},
                                           ScalingCase{3, true}));

// A 4 x 1 picture, black, white, black, white, enlarged 64 times across 256 pixels: in high
// quality (the caller's scaling mode or the context's) it rises and falls in small steps; with no
// interpolation it jumps from black to white.
struct EnlargeCase {
  int scalingMode;
  gfx::InterpolationQuality context;
  int largestStep; // between neighbouring pixels, at most (or exactly, for 255)
};

class Enlargement : public ::testing::TestWithParam<EnlargeCase> {};

TEST_P(Enlargement, SmallBitmapsAreEnlargedSmoothlyUnlessNoInterpolationIsAsked) {
  const EnlargeCase& c = GetParam();
  Bitmap b = solidBitmap(4, 1, {0, 0, 0, 255});
  b.setPixel(1, 0, {255, 255, 255, 255});
  b.setPixel(3, 0, {255, 255, 255, 255});
  const DKPicturePtr picture = DKPicture::initWithCGImageRef(b);
  gfx::Graphics g = makeGraphics(256, 4);
  g.setInterpolationQuality(c.context);
  picture->drawInRect(g, {0, 0, 256, 4}, nullptr, 1.0, c.scalingMode);
  const Bitmap pixels = pixelsOf(g);
  int largest = 0;
  for (int x = 1; x < 256; ++x)
    largest = std::max(largest, std::abs(pixels.pixel(x, 2).r - pixels.pixel(x - 1, 2).r));
  if (c.largestStep == 255)
    EXPECT_EQ(largest, 255);
  else
    EXPECT_LE(largest, c.largestStep);
  EXPECT_RGBA_NEAR(pixels, 0, 2, (Rgba8{0, 0, 0, 255}), 1) << "the ends keep their colours";
  EXPECT_RGBA_NEAR(pixels, 255, 2, (Rgba8{255, 255, 255, 255}), 1);
}

INSTANTIATE_TEST_SUITE_P(Qualities, Enlargement,
                         ::testing::Values(EnlargeCase{3, gfx::InterpolationQuality::Default, 12},
                                           EnlargeCase{0, gfx::InterpolationQuality::High, 12},
                                           EnlargeCase{1, gfx::InterpolationQuality::High, 255},
                                           EnlargeCase{0, gfx::InterpolationQuality::None, 255}));

TEST(Fraction, DrawsAtPartialOpacity) {
  gfx::Graphics g = makeGraphics(4, 4);
  DKPicture::initWithCGImageRef(solidBitmap(4, 4, kRed))->drawInRect(g, {0, 0, 4, 4}, nullptr, 0.5);
  EXPECT_RGBA_NEAR(pixelsOf(g), 2, 2, (Rgba8{128, 0, 0, 128}), 1);
}

} // namespace
