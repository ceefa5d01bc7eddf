// Transparency groups and shadows: a group composites as one image with the alpha, blend
// mode, shadow and mask in force at its start; shadows fall in device space, y up.

#include "PixelProbe.h"
#include "gfx/OccupiedBox.h"
#include "gfx/ShadowImage.h"
#include "support/CapturingSink.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using gfx::BlendMode;
using gfx::Graphics;
using gfx::Rgba8;

namespace {

const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kBlack{0, 0, 0, 255};
const Rgba8 kNone{0, 0, 0, 0};

// Bitmap row of a y-up coordinate on a 32-pixel-high context.
constexpr int row32(int y) {
  return 31 - y;
}

struct Probe {
  int x, row;
  Rgba8 expected;
  int tolerance;
};

struct ShadowCase {
  const char* rule;
  gfx::Point offset;
  double blur;
  double alpha;
  gfx::Rect content;
  std::vector<Probe> probes;
};

void PrintTo(const ShadowCase& c, std::ostream* os) {
  *os << c.rule;
}

class ShadowProbe : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(ShadowProbe, ShadowPixels) {
  const ShadowCase& c = GetParam();
  Graphics g = makeGraphics(32, 32);
  g.setShadow(c.offset, c.blur, {0, 0, 0, c.alpha});
  g.fillRect(c.content, rgba(255, 0, 0));
  const gfx::Bitmap b = pixelsOf(g);
  for (const Probe& p : c.probes)
    EXPECT_RGBA_NEAR(b, p.x, p.row, p.expected, p.tolerance) << c.rule;
}

INSTANTIATE_TEST_SUITE_P(
    Shadows, ShadowProbe,
    ::testing::Values(
        // Content x 8-20, y 12-24; shadow x 12-24, y 8-20.
        ShadowCase{"offset (+4, -4) falls down and to the right",
                   {4, -4},
                   0,
                   1,
                   {8, 12, 12, 12},
                   {{22, row32(10), kBlack, 0}, // right of and below the content
                    {6, row32(26), kNone, 0},   // where (-4, +4) would have put it
                    {22, row32(22), kNone, 0},  // right of the content, above the shadow
                    {14, row32(14), kRed, 0}}}, // the content covers its own shadow
        // Content x 8-16, y 8-16; shadow y 11-19.
        ShadowCase{"offset (0, +3) rises above the content",
                   {0, 3},
                   0,
                   1,
                   {8, 8, 8, 8},
                   {{10, row32(17), kBlack, 0}, {10, row32(6), kNone, 0}}},
        ShadowCase{"the shadow colour's alpha scales the shadow",
                   {4, -4},
                   0,
                   0.2,
                   {8, 12, 12, 12},
                   {{22, row32(10), {0, 0, 0, 51}, 1}}},
        // Content x 4-12, y 12-20; shadow x 16-24 blurred with sigma 2.
        ShadowCase{"blur = 2 sigma: soft edges, nothing beyond three sigma",
                   {12, 0},
                   4,
                   1,
                   {4, 12, 8, 8},
                   {{20, row32(16), {0, 0, 0, 229}, 8},  // middle: 0.95 x 0.95 of the kernel
                    {16, row32(16), {0, 0, 0, 145}, 10}, // half a pixel inside the edge
                    {14, row32(16), {0, 0, 0, 55}, 10},  // a pixel and a half outside
                    {31, row32(16), kNone, 0}}}));       // 7.5 pixels out

TEST(TransparencyGroup, AlphaAppliesOnceToOverlappingContent) {
  const auto draw = [](bool grouped) {
    Graphics g = makeGraphics(8, 8);
    g.setAlpha(0.5);
    if (grouped)
      g.beginTransparencyGroup({0, 0, 8, 8});
    g.fillRect({0, 0, 6, 8}, rgba(255, 0, 0));
    g.fillRect({2, 0, 6, 8}, rgba(255, 0, 0));
    if (grouped)
      g.endTransparencyGroup();
    EXPECT_DOUBLE_EQ(g.alpha(), 0.5);
    return pixelsOf(g);
  };
  EXPECT_RGBA_NEAR(draw(true), 4, 4, (Rgba8{128, 0, 0, 128}), 1);
  // Without the group the overlap is painted twice at half alpha.
  EXPECT_RGBA_NEAR(draw(false), 4, 4, (Rgba8{191, 0, 0, 191}), 1);
}

TEST(TransparencyGroup, ContentStaysInsideTheBoundsRect) {
  Graphics g = makeGraphics(8, 8);
  g.beginTransparencyGroup({0, 0, 4, 8});
  g.fillRect({0, 0, 8, 8}, rgba(255, 0, 0));
  g.endTransparencyGroup();
  const gfx::Bitmap b = pixelsOf(g);
  EXPECT_RGBA_NEAR(b, 2, 4, kRed, 0);
  EXPECT_RGBA_NEAR(b, 6, 4, kNone, 0);
}

TEST(TransparencyGroup, BlendModeAtTheStartBlendsTheWholeGroup) {
  Graphics g = makeGraphics(8, 8);
  g.fillRect({0, 0, 8, 8}, rgba(255, 255, 0));
  g.setBlendMode(BlendMode::Multiply);
  g.beginTransparencyGroup({0, 0, 8, 8});
  EXPECT_EQ(g.blendMode(), BlendMode::Normal);
  g.fillRect({0, 0, 8, 8}, rgba(128, 128, 128));
  g.fillRect({0, 0, 4, 8}, rgba(255, 0, 0)); // normal inside: red replaces grey
  g.endTransparencyGroup();
  EXPECT_EQ(g.blendMode(), BlendMode::Multiply);
  const gfx::Bitmap b = pixelsOf(g);
  EXPECT_RGBA_NEAR(b, 1, 4, (Rgba8{255, 0, 0, 255}), 1);   // yellow x red
  EXPECT_RGBA_NEAR(b, 6, 4, (Rgba8{128, 128, 0, 255}), 1); // yellow x grey
}

TEST(TransparencyGroup, ShadowAtTheStartIsCastByTheGroupAsOneImage) {
  // Two overlapping rects whose shadows overlap where neither rect is: x 22, y 4.
  const auto draw = [](bool grouped) {
    Graphics g = makeGraphics(32, 32);
    g.setShadow({10, -10}, 0, {0, 0, 0, 0.5});
    if (grouped)
      g.beginTransparencyGroup({0, 0, 32, 32});
    g.fillRect({4, 12, 12, 12}, rgba(255, 0, 0));
    g.fillRect({8, 8, 12, 12}, rgba(255, 0, 0));
    if (grouped)
      g.endTransparencyGroup();
    return pixelsOf(g);
  };
  EXPECT_RGBA_NEAR(draw(true), 22, row32(4), (Rgba8{0, 0, 0, 128}), 1);
  EXPECT_RGBA_NEAR(draw(false), 22, row32(4), (Rgba8{0, 0, 0, 191}), 1);
}

// A group that draws nothing casts no shadow, exact or draft, and is no failure.
TEST(TransparencyGroup, AnEmptyGroupCastsNothing) {
  for (const bool draft : {false, true}) {
    const CapturingSink log;
    Graphics g = makeGraphics(32, 32);
    g.fillRect({0, 0, 32, 32}, rgba(0, 0, 255));
    g.setShadow({4, -4}, 12, {0, 0, 0, 1}, draft);
    g.beginTransparencyGroup({0, 0, 32, 32});
    g.endTransparencyGroup();
    EXPECT_TRUE(g.status()) << "draft " << draft;
    EXPECT_TRUE(log.lines().empty()) << "draft " << draft;
    EXPECT_RGBA_NEAR(pixelsOf(g), 16, 16, (Rgba8{0, 0, 255, 255}), 0) << "draft " << draft;
  }
}

TEST(TransparencyGroup, MaskAtTheStartAppliesOnce) {
  gfx::Bitmap grey = *gfx::Bitmap::create(1, 1, gfx::PixelFormat::Grey8);
  grey.setPixel(0, 0, {128, 128, 128, 255});
  Graphics g = makeGraphics(8, 8);
  g.clipToMask(*gfx::ImageMask::fromGrey(grey), {0, 0, 8, 8});
  g.beginTransparencyGroup({0, 0, 8, 8});
  g.fillRect({0, 0, 8, 8}, rgba(255, 0, 0));
  g.endTransparencyGroup();
  EXPECT_RGBA_NEAR(pixelsOf(g), 4, 4, (Rgba8{127, 0, 0, 127}), 1);
}

TEST(TransparencyGroup, StateSetInsideDoesNotLeakOut) {
  Graphics g = makeGraphics(8, 8);
  g.setAlpha(0.25);
  g.beginTransparencyGroup({0, 0, 8, 8});
  EXPECT_DOUBLE_EQ(g.alpha(), 1);
  g.setAlpha(0.5);
  g.setBlendMode(BlendMode::Screen);
  g.endTransparencyGroup();
  EXPECT_DOUBLE_EQ(g.alpha(), 0.25);
  EXPECT_EQ(g.blendMode(), BlendMode::Normal);
}

TEST(GraphicsMisuse, UnmatchedRestoresAndGroupEndsThrow) {
  Graphics g = makeGraphics(4, 4);
  EXPECT_THROW(g.restoreState(), std::logic_error);
  EXPECT_THROW(g.endTransparencyGroup(), std::logic_error);
  g.saveState();
  g.beginTransparencyGroup({0, 0, 4, 4});
  EXPECT_THROW(g.restoreState(), std::logic_error); // would pop the save made before the group
  g.saveState();
  EXPECT_THROW(g.endTransparencyGroup(), std::logic_error);
}

} // namespace

namespace {

// The blur as a direct two-pass convolution over the whole plane, every sample beyond it zero,
// with the blur's own weights.
std::vector<float> referenceBlur(std::vector<float> plane, int width, int height, double sigma) {
  const int radius = int(std::ceil(3 * sigma));
  const std::vector<float> kernel = gfx::gaussianKernel(sigma, radius);
  const auto at = [&](const std::vector<float>& p, int x, int y) {
    return p[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  };
  std::vector<float> rows(plane.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float s = 0;
      for (int j = std::max(0, x - radius); j <= std::min(width - 1, x + radius); ++j)
        s += at(plane, j, y) * kernel[std::size_t(j - x + radius)];
      rows[std::size_t(y) * std::size_t(width) + std::size_t(x)] = s;
    }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float s = 0;
      for (int j = std::max(0, y - radius); j <= std::min(height - 1, y + radius); ++j)
        s += kernel[std::size_t(j - y + radius)] * at(rows, x, j);
      plane[std::size_t(y) * std::size_t(width) + std::size_t(x)] = s;
    }
  return plane;
}

// The occupied box skips runs of zeros a block at a time: the same box as looking at every
// value, for values next to block edges, at the grid's edges, alone, and for none.
TEST(OccupiedBox, IsTheBoxOfEveryValueThatIsNotZero) {
  constexpr int kWidth = 53, kHeight = 9, kStep = 61; // rows padded, as surfaces' rows are
  std::mt19937 random(4);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<std::uint32_t> grid(std::size_t(kStep) * kHeight, 0u);
    for (int y = 0; y < kHeight; ++y) // the padding is never part of the box
      for (int x = kWidth; x < kStep; ++x)
        grid[std::size_t(y) * kStep + std::size_t(x)] = 1;
    const int count = trial % 5; // none to four values
    for (int i = 0; i < count; ++i) {
      const int x = trial < 60 ? int(random() % 2) * (kWidth - 1) : int(random() % kWidth);
      grid[std::size_t(random() % kHeight) * kStep + std::size_t(x)] = random() | 1u;
    }
    std::optional<gfx::OccupiedBox> expected;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (grid[std::size_t(y) * kStep + std::size_t(x)] != 0)
          expected = expected
                         ? gfx::OccupiedBox{std::min(expected->x0, x), std::min(expected->y0, y),
                                            std::max(expected->x1, x), std::max(expected->y1, y)}
                         : gfx::OccupiedBox{x, y, x, y};
    const auto got = gfx::occupiedBox(grid.data(), kWidth, kHeight, kStep);
    ASSERT_EQ(got.has_value(), expected.has_value()) << "trial " << trial;
    if (got) {
      EXPECT_EQ(std::tuple(got->x0, got->y0, got->x1, got->y1),
                std::tuple(expected->x0, expected->y0, expected->x1, expected->y1))
          << "trial " << trial;
    }
  }
}

TEST(ShadowBlur, BytesRoundAsTheLibraryRoundsEvenNextToTheHalves) {
  std::vector<double> values{-1.0, 0.0, 1.0, 2.0, std::nan("")};
  for (int i = 0; i <= 255 * 64; ++i) {
    const double half = (i / 64.0 + 0.5) / 255.0; // the byte's rounding edge
    values.insert(values.end(),
                  {i / (255.0 * 64), half, std::nextafter(half, 0.0), std::nextafter(half, 1.0)});
  }
  for (const double v : values) {
    const double x = std::clamp(v, 0.0, 1.0) * 255.0;
    const auto expected = std::isnan(x) ? 0 : int(std::lround(x));
    ASSERT_EQ(int(gfx::toByte(v)), expected) << v;
  }
}

TEST(ShadowBlur, OnlyTheOccupiedPartIsBlurredAndEveryValueIsTheDirectConvolutions) {
  // Content in a corner, in the middle, touching every edge, a single pixel, and none.
  struct Case {
    int width, height;
    int x0, y0, x1, y1; // occupied, inclusive; x1 < x0 for an empty plane
    double sigma;
  };
  const Case cases[] = {{64, 48, 0, 0, 9, 7, 3.0},   {80, 80, 30, 20, 50, 61, 6.5},
                        {40, 30, 0, 0, 39, 29, 2.0}, {33, 33, 16, 16, 16, 16, 8.0},
                        {20, 20, 5, 5, 6, 6, 12.0},  {16, 16, 1, 0, 0, 0, 4.0}};
  unsigned seed = 7;
  for (const Case& c : cases) {
    std::vector<float> plane(std::size_t(c.width) * std::size_t(c.height), 0.0f);
    for (int y = c.y0; y <= c.y1 && c.x1 >= c.x0; ++y)
      for (int x = c.x0; x <= c.x1; ++x) {
        seed = seed * 1103515245u + 12345u;
        plane[std::size_t(y) * std::size_t(c.width) + std::size_t(x)] =
            float((seed >> 16) % 256) / 255.0f;
      }
    const std::vector<float> expected = referenceBlur(plane, c.width, c.height, c.sigma);
    gfx::blurAlphaPlane(plane, c.width, c.height, c.sigma);
    EXPECT_EQ(plane, expected) << c.width << " x " << c.height << ", sigma " << c.sigma;
  }
}

// The draft shadow (half resolution) against the exact one, for the shapes shadows are cast
// by (a circle, a rounded rectangle, thin strokes, a single pixel) at the blurs of the layer
// shadows at editor sizes, in opaque black: at most two levels apart on any pixel. (Below a
// sigma of 4 thin strokes came out four levels off, so narrower blurs stay exact.)
TEST(ShadowBlur, ADraftShadowIsAFewLevelsOffTheExactOne) {
  struct Case {
    const char* shape;
    double blur;
  };
  const Case cases[] = {{"circle", 8.0},          {"circle", 10.24},      {"circle", 32.8},
                        {"rounded square", 16.4}, {"strokes", 10.24},     {"strokes", 8.0},
                        {"one pixel", 20.5},      {"rounded square", 8.0}};
  for (const Case& c : cases) {
    Graphics content = makeGraphics(160, 140);
    const std::string shape = c.shape;
    if (shape == "circle") {
      content.beginPath();
      content.addEllipseInRect({20.3, 15.7, 110.4, 105.1});
      content.fillPath(rgba(200, 30, 30));
    } else if (shape == "rounded square") {
      content.beginPath();
      content.addRoundedRect({25, 18, 100, 100}, 22);
      content.fillPath(rgba(20, 30, 200, 180));
    } else if (shape == "strokes") {
      for (int i = 0; i < 8; ++i)
        content.fillRect({30.0 + i * 12.5, 20, 1.5 + i * 0.5, 90}, rgba(0, 0, 0));
    } else {
      content.fillRect({80, 70, 1, 1}, rgba(0, 0, 0));
    }
    cairo_surface_t* pixels = cairo_get_target(content.cairoContext());
    const RGBAColor black{0, 0, 0, 1};
    auto exact = gfx::makeShadowImage(pixels, c.blur, black);
    auto draft = gfx::makeShadowImage(pixels, c.blur, black, true);
    ASSERT_TRUE(exact && draft);
    ASSERT_EQ(std::pair(exact->x, exact->y), std::pair(draft->x, draft->y));
    const gfx::Bitmap a = gfx::Bitmap::fromCairoSurface(exact->surface.get()).value();
    const gfx::Bitmap b = gfx::Bitmap::fromCairoSurface(draft->surface.get()).value();
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        worst = std::max(worst, std::abs(int(a.pixel(x, y).a) - int(b.pixel(x, y).a)));
    EXPECT_LE(worst, 2) << c.shape << ", blur " << c.blur;
  }
}

} // namespace
