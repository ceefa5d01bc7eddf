// The one-pass colour tint against the drawing library's own passes, which it replaces.

#include "PixelProbe.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <utility>

using gfx::Graphics;
using gfx::Rgba8;

namespace {

constexpr int kSide = 192;

// Premultiplied pixels of every kind the tint meets: random colours at random alphas, and rows
// of the cases its arithmetic treats apart (transparent, opaque, grey, pure and extreme
// colours, where luminosity clipping takes either branch). With `colors`, only that many of
// them, at random places: each pair of a tint and a base comes back many times, with other
// partners too.
gfx::Bitmap pixelField(unsigned seed, int colors = 0) {
  auto made = gfx::Bitmap::create(kSide, kSide);
  if (!made)
    throw std::runtime_error("bitmap");
  gfx::Bitmap b = std::move(*made);
  std::mt19937 random(seed);
  const auto below = [&](int top) { return int(random() % unsigned(top + 1)); };
  const std::uint8_t special[] = {0, 1, 2, 127, 128, 254, 255};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      int a = below(255);
      if (y % 4 == 1)
        a = 255;
      else if (y % 4 == 2)
        a = special[random() % std::size(special)];
      Rgba8 p{std::uint8_t(below(a)), std::uint8_t(below(a)), std::uint8_t(below(a)),
              std::uint8_t(a)};
      if (y % 8 == 3) // grey
        p.g = p.b = p.r;
      else if (y % 8 == 7) { // channels at their bounds
        p.r = std::uint8_t(random() % 2 ? a : 0);
        p.g = std::uint8_t(random() % 2 ? a : 0);
        p.b = std::uint8_t(random() % 2 ? a : 0);
      }
      b.setPixel(x, y, p);
    }
  if (colors > 0)
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const auto pick = int(random() % unsigned(colors));
        b.setPixel(x, y, b.pixel(pick, 1 + (pick % 2)));
      }
  return b;
}

struct Scene {
  Graphics g;
  Graphics::PixelCopy base, tint;
};

// A context holding `tint` with `base` kept as a copy, as a clipped layer's group leaves them,
// under the clip `clip` sets up.
template <class Clip>
Scene sceneOf(const gfx::Bitmap& base, const gfx::Bitmap& tint, Clip&& clip) {
  const gfx::Rect all{0, 0, kSide, kSide};
  Graphics g = makeGraphics(kSide, kSide);
  g.setBlendMode(gfx::BlendMode::Copy);
  g.drawImage(base, all);
  auto below = g.copyPixels();
  g.drawImage(tint, all);
  g.setBlendMode(gfx::BlendMode::Normal);
  clip(g);
  auto over = g.copyPixels();
  if (!below || !over)
    throw std::runtime_error("copy");
  return {std::move(g), std::move(*below), std::move(*over)};
}

// The tint in the drawing library's passes.
void tintInSteps(Scene& s) {
  Graphics& g = s.g;
  const gfx::Rect all{0, 0, kSide, kSide};
  g.clearRect(all);
  g.drawCopy(s.base, all);
  g.setBlendMode(gfx::BlendMode::Color);
  g.drawCopy(s.tint, all);
  g.setBlendMode(gfx::BlendMode::Multiply);
  g.drawCopy(s.tint, all);
  auto tinted = g.copyPixels();
  ASSERT_TRUE(tinted);
  g.setBlendMode(gfx::BlendMode::Normal);
  g.clearRect(all);
  g.drawCopy(s.base, all);
  g.setBlendMode(gfx::BlendMode::SourceAtop);
  g.drawCopy(*tinted, all);
  g.setBlendMode(gfx::BlendMode::Normal);
}

int channelGap(Rgba8 p, Rgba8 q) {
  return std::max(
      {std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
}

struct TintCase {
  const char* rule;
  unsigned seed;
  std::function<void(Graphics&)> clip;
  int colors = 0; // how many colours each picture has; 0 for all kinds
};

void PrintTo(const TintCase& c, std::ostream* os) {
  *os << c.rule;
}

class ColorTint : public ::testing::TestWithParam<TintCase> {};

// Bit for bit the pixels of the steps, also on an antialiased clip's edge, where each step
// lets the clip's coverage of its source through; outside the clip nothing changes.
TEST_P(ColorTint, GivesThePixelsOfTheStepsItStandsFor) {
  const TintCase& c = GetParam();
  const gfx::Bitmap base = pixelField(c.seed, c.colors), tint = pixelField(c.seed + 100, c.colors);
  Scene steps = sceneOf(base, tint, c.clip);
  tintInSteps(steps);
  Scene onePass = sceneOf(base, tint, c.clip);
  ASSERT_TRUE(onePass.g.drawColorTint(onePass.base));
  const gfx::Bitmap expected = pixelsOf(steps.g), got = pixelsOf(onePass.g);
  int changed = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      ASSERT_EQ(channelGap(got.pixel(x, y), expected.pixel(x, y)), 0)
          << "pixel " << x << ", row " << y << ": " << got.pixel(x, y) << " for "
          << expected.pixel(x, y) << ", tint " << tint.pixel(x, y) << " over " << base.pixel(x, y);
      changed += got.pixel(x, y) == tint.pixel(x, y) ? 0 : 1;
    }
  EXPECT_GT(changed, 1000); // the case tints something
}

// With the layer's drawing kept as a group, the tint reads it where it would be composited:
// the pixels of clearing, compositing the group and tinting a copy of what lay below.
TEST_P(ColorTint, OfAKeptGroupGivesThePixelsOfCompositingIt) {
  const TintCase& c = GetParam();
  const gfx::Bitmap base = pixelField(c.seed, c.colors), tint = pixelField(c.seed + 100, c.colors);
  const gfx::Rect all{0, 0, kSide, kSide};
  Graphics drawer = makeGraphics(kSide, kSide);
  drawer.beginTransparencyGroup(all);
  drawer.drawImage(tint, all);
  const gfx::CairoPattern group = drawer.endTransparencyGroupKeeping();
  const auto withBase = [&] {
    Graphics g = makeGraphics(kSide, kSide);
    g.setBlendMode(gfx::BlendMode::Copy);
    g.drawImage(base, all);
    g.setBlendMode(gfx::BlendMode::Normal);
    c.clip(g);
    return g;
  };
  Graphics steps = withBase();
  auto below = steps.copyPixels();
  ASSERT_TRUE(below);
  steps.clearRect(all);
  steps.compositeGroup(group);
  ASSERT_TRUE(steps.drawColorTint(*below));
  Graphics onePass = withBase();
  ASSERT_TRUE(onePass.drawColorTintOfGroup(group));
  const gfx::Bitmap expected = pixelsOf(steps), got = pixelsOf(onePass);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      ASSERT_EQ(channelGap(got.pixel(x, y), expected.pixel(x, y)), 0)
          << "pixel " << x << ", row " << y << ": " << got.pixel(x, y) << " for "
          << expected.pixel(x, y) << ", tint " << tint.pixel(x, y) << " over " << base.pixel(x, y);
}

// Where compositing the group does more than the tint reckons, it declines and changes nothing.
TEST(ColorTintOfGroup, DeclinesWhatItDoesNotReckon) {
  const gfx::Rect all{0, 0, kSide, kSide};
  Graphics drawer = makeGraphics(kSide, kSide);
  drawer.beginTransparencyGroup(all);
  drawer.drawImage(pixelField(5), all);
  const gfx::CairoPattern group = drawer.endTransparencyGroupKeeping();
  gfx::CairoPattern part; // a group over a part only, when a case sets one
  const std::pair<const char*, std::function<void(Graphics&)>> cases[] = {
      {"an alpha", [](Graphics& g) { g.setAlpha(0.5); }},
      {"a blend mode", [](Graphics& g) { g.setBlendMode(gfx::BlendMode::Multiply); }},
      {"a shadow",
       [](Graphics& g) {
         g.setShadow({0, -3}, 4, RGBAColor{0, 0, 0, 0.5});
       }},
      {"half a pixel's shift", [](Graphics& g) { g.translate(0.5, 0); }},
      {"a scale", [](Graphics& g) { g.scale(2, 2); }},
      {"a clip reaching beyond the group",
       [&](Graphics& g) {
         Graphics partDrawer = makeGraphics(kSide, kSide);
         partDrawer.beginTransparencyGroup({23, 17, 131, 150});
         partDrawer.drawImage(pixelField(5), all);
         part = partDrawer.endTransparencyGroupKeeping();
         g.clipToRect({20, 17, 131, 150});
       }},
  };
  for (const auto& [rule, set] : cases) {
    Graphics g = makeGraphics(kSide, kSide);
    g.drawImage(pixelField(6), all);
    const gfx::Bitmap before = pixelsOf(g);
    part = gfx::CairoPattern();
    set(g);
    EXPECT_FALSE(g.drawColorTintOfGroup(part.get() ? part : group)) << rule;
    const gfx::Bitmap after = pixelsOf(g);
    EXPECT_TRUE(std::ranges::equal(before.bytes(), after.bytes())) << rule;
  }
}

void ellipse(Graphics& g) {
  g.beginPath();
  g.addEllipseInRect({10.3, 20.6, 150.2, 121.7});
  g.clip();
}

INSTANTIATE_TEST_SUITE_P(
    Clips, ColorTint,
    ::testing::Values(TintCase{"no clip", 1, [](Graphics&) {}},
                      TintCase{"no clip, other pixels", 2, [](Graphics&) {}},
                      TintCase{"a few colours, each pair many times", 3, [](Graphics&) {}, 5},
                      TintCase{"an antialiased clip", 7, ellipse},
                      TintCase{"a clip and a painting window crossing it", 9,
                               [](Graphics& g) {
                                 ellipse(g);
                                 g.setPaintWindow(Graphics::PixelWindow{30, 0, 90, 70});
                               }},
                      TintCase{"a turned clip", 11, [](Graphics& g) {
                                 g.translate(96, 96);
                                 g.rotate(0.4);
                                 g.beginPath();
                                 g.addRoundedRect({-70, -50, 140, 100}, 23);
                                 g.clip();
                                 g.rotate(-0.4);
                                 g.translate(-96, -96);
                               }}));

} // namespace
