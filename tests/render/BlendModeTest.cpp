// Blend modes: the centre pixel of a colour filled over another, against the published
// compositing formulas (premultiplied, tolerance 2 per channel for 8-bit rounding).

#include "PixelProbe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

using gfx::BlendMode;
using gfx::Rgba8;

namespace {

// A straight colour with channels in 0-1; setLum can push them out of that range for a moment, and
// clipColor then pulls them back.
struct Rgb {
  double r, g, b;
};

// --- Reference model, straight from the formulas: colours 0-1, not premultiplied.

double separable(BlendMode mode, double cb, double cs) {
  // Works on one channel, with cb as the backdrop and cs as the source. For example, multiply of
  // 255 by 128 gives 1 * 0.502, which is 128 as a byte, as in the hand-computed multiply row.
  const auto multiply = [](double b, double s) { return b * s; };
  const auto screen = [](double b, double s) { return b + s - b * s; };
  const auto hardLight = [&](double b, double s) {
    return s <= 0.5 ? multiply(b, 2 * s) : screen(b, 2 * s - 1);
  };
  switch (mode) {
  case BlendMode::Multiply:
    return multiply(cb, cs);
  case BlendMode::Screen:
    return screen(cb, cs);
  case BlendMode::Overlay:
    // Overlay is hard light with the two layers swapped, so the backdrop, not the source, chooses
    // between multiply and screen.
    return hardLight(cs, cb);
  case BlendMode::Darken:
    return std::min(cb, cs);
  case BlendMode::Lighten:
    return std::max(cb, cs);
  case BlendMode::ColorDodge:
    // A black backdrop stays 0 even under a white source; otherwise the ratio is capped, so cb 0.5
    // under cs 0.75 gives 0.5/0.25 = 2, capped to 1.
    return cb == 0 ? 0 : cs >= 1 ? 1 : std::min(1.0, cb / (1 - cs));
  case BlendMode::ColorBurn:
    // This mirrors dodge: a white backdrop stays 1, a black source gives 0, and otherwise 1 minus
    // a capped ratio.
    return cb >= 1 ? 1 : cs <= 0 ? 0 : 1 - std::min(1.0, (1 - cb) / cs);
  case BlendMode::HardLight:
    return hardLight(cb, cs);
  case BlendMode::SoftLight: {
    if (cs <= 0.5)
      return cb - (1 - 2 * cs) * cb * (1 - cb);
    // d is the backdrop curve used by the light half, a cubic below 0.25 and a square root above.
    const double d = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
    return cb + (2 * cs - 1) * (d - cb);
  }
  case BlendMode::Difference:
    return std::abs(cb - cs);
  case BlendMode::Exclusion:
    return cb + cs - 2 * cb * cs;
  default:
    // Normal reaches here, and so would any non-separable mode, but blend sends those to its own
    // branches first.
    return cs;
  }
}

double lum(Rgb c) {
  // The weights sum to 1, so a grey with all channels g has luminance g.
  return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}

// Moves each channel toward the luminance by a common factor, so the luminance stays the same. For
// example, {1.2, 0.5, 0.5} has l = 0.71, so r becomes 0.71 + 0.49*0.29/0.49 = 1.0 and g and b
// become about 0.586.
Rgb clipColor(Rgb c) {
  const double l = lum(c);
  const double n = std::min({c.r, c.g, c.b}), x = std::max({c.r, c.g, c.b});
  auto adjust = [&](double v) {
    if (n < 0)
      v = l + (v - l) * l / (l - n);
    if (x > 1)
      v = l + (v - l) * (1 - l) / (x - l);
    return v;
  };
  return {adjust(c.r), adjust(c.g), adjust(c.b)};
}

Rgb setLum(Rgb c, double l) {
  const double d = l - lum(c);
  // Shifting all three channels by the same d changes the luminance by exactly d, because the
  // weights sum to 1.
  return clipColor({c.r + d, c.g + d, c.b + d});
}

double sat(Rgb c) {
  return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

Rgb setSat(Rgb c, double s) {
  std::array<double*, 3> v = {&c.r, &c.g, &c.b};
  // Sorting pointers instead of values lets the smallest, middle and largest channel be written in
  // place, whatever their order in r, g, b.
  std::sort(v.begin(), v.end(), [](double* a, double* b) { return *a < *b; });
  double &mn = *v[0], &mid = *v[1], &mx = *v[2];
  if (mx > mn) {
    mid = (mid - mn) * s / (mx - mn);
    mx = s;
  } else {
    mid = mx = 0;
  }
  // The smallest channel is zeroed only after mid and mx have been worked out, because both
  // formulas read its old value. A flat grey has no spread, so all three channels end up 0.
  mn = 0;
  return c;
}

Rgb blend(BlendMode mode, Rgb cb, Rgb cs) {
  switch (mode) {
  case BlendMode::Hue:
    // The non-separable modes take hue, saturation and luminosity from different layers: for Hue,
    // the hue comes from the source, the saturation from the backdrop and the luminosity from the
    // backdrop.
    return setLum(setSat(cs, sat(cb)), lum(cb));
  case BlendMode::Saturation:
    return setLum(setSat(cb, sat(cs)), lum(cb));
  case BlendMode::Color:
    return setLum(cs, lum(cb));
  case BlendMode::Luminosity:
    return setLum(cb, lum(cs));
  default:
    return {separable(mode, cb.r, cs.r), separable(mode, cb.g, cs.g), separable(mode, cb.b, cs.b)};
  }
}

struct Premul {
  double r, g, b, a;
};

// Porter-Duff fractions (Fa, Fb) of the source and backdrop.
bool porterDuff(BlendMode mode, double as, double ab, double& fa, double& fb) {
  // Gives false, leaving fa and fb untouched, for any mode that is not a pure Porter-Duff
  // operator.
  switch (mode) {
  case BlendMode::Clear:
    fa = 0, fb = 0;
    return true;
  case BlendMode::Copy:
    fa = 1, fb = 0;
    return true;
  case BlendMode::SourceIn:
    fa = ab, fb = 0;
    return true;
  case BlendMode::SourceOut:
    fa = 1 - ab, fb = 0;
    return true;
  case BlendMode::SourceAtop:
    fa = ab, fb = 1 - as;
    return true;
  case BlendMode::DestinationOver:
    fa = 1 - ab, fb = 1;
    return true;
  case BlendMode::DestinationIn:
    fa = 0, fb = as;
    return true;
  case BlendMode::DestinationOut:
    fa = 0, fb = 1 - as;
    return true;
  case BlendMode::DestinationAtop:
    fa = 1 - ab, fb = as;
    return true;
  case BlendMode::Xor:
    fa = 1 - ab, fb = 1 - as;
    return true;
  default:
    return false;
  }
}

// The expected premultiplied result of `above` (source) composited over `below` (backdrop).
Rgba8 expectedComposite(BlendMode mode, Rgba8 below, Rgba8 above) {
  // Alpha is kept apart from the straight colour, and each is scaled from bytes to 0-1.
  const double ab = below.a / 255.0, as = above.a / 255.0;
  const Rgb cb{below.r / 255.0, below.g / 255.0, below.b / 255.0};
  const Rgb cs{above.r / 255.0, above.g / 255.0, above.b / 255.0};
  Premul out{};
  double fa = 0, fb = 0;
  if (mode == BlendMode::PlusLighter) {
    // The premultiplied channels and alphas are added and capped at 1: 200 + 100 is over 255, so
    // the plus-lighter row expects white.
    out = {std::min(1.0, cs.r * as + cb.r * ab), std::min(1.0, cs.g * as + cb.g * ab),
           std::min(1.0, cs.b * as + cb.b * ab), std::min(1.0, as + ab)};
  } else if (porterDuff(mode, as, ab, fa, fb)) {
    // The result is premultiplied: source-in with a backdrop at alpha 128 and opaque blue gives fa
    // = 0.502, so blue = 0.502 * 1 * 1, which is 128, and alpha is also 128, as in the
    // hand-computed row.
    out = {fa * as * cs.r + fb * ab * cb.r, fa * as * cs.g + fb * ab * cb.g,
           fa * as * cs.b + fb * ab * cb.b, fa * as + fb * ab};
  } else {
    // With Normal the mixed colour is the source itself, so the general formula reduces to
    // source-over.
    const Rgb mixed = mode == BlendMode::Normal ? cs : blend(mode, cb, cs);
    const auto channel = [&](double s, double b, double m) {
      // Three regions add up: source only, backdrop only, and the overlap, where the blended
      // colour m applies. An opaque source sets as = 1, which leaves (1 - ab)*s + ab*m.
      return as * (1 - ab) * s + ab * (1 - as) * b + as * ab * m;
    };
    out = {channel(cs.r, cb.r, mixed.r), channel(cs.g, cb.g, mixed.g), channel(cs.b, cb.b, mixed.b),
           as + ab - as * ab};
  }
  return {gfx::toByte(out.r), gfx::toByte(out.g), gfx::toByte(out.b), gfx::toByte(out.a)};
}

// --- Drawing under test.

RGBAColor toColor(Rgba8 c) {
  return rgba(c.r, c.g, c.b, c.a);
}

gfx::Bitmap fillOver(Rgba8 below, BlendMode mode, Rgba8 above) {
  // The backdrop is filled under the default mode before the mode is set, so only the second fill
  // is blended. Callers read pixel (1, 1), inside the 4 x 4 square.
  gfx::Graphics g = makeGraphics(4, 4);
  g.fillRect({0, 0, 4, 4}, toColor(below));
  g.setBlendMode(mode);
  g.fillRect({0, 0, 4, 4}, toColor(above));
  return pixelsOf(g);
}

// Colour pairs (not premultiplied): two opaque pairs and a semi-transparent one.
struct ColorPair {
  const char* name;
  Rgba8 below, above;
};

// Alphas 204 and 153 are 0.8 and 0.6, so the third pair exercises every term of the compositing
// formula.
const ColorPair kPairs[] = {
    {"Opaque", {200, 100, 40, 255}, {60, 150, 220, 255}},
    {"OpaqueDarkOverLight", {230, 220, 90, 255}, {20, 70, 160, 255}},
    {"SemiTransparent", {200, 100, 40, 204}, {60, 150, 220, 153}},
};

std::string modeName(BlendMode m) {
  static const char* names[] = {
      "Normal",     "Multiply",        "Screen",        "Overlay",        "Darken",
      "Lighten",    "ColorDodge",      "ColorBurn",     "SoftLight",      "HardLight",
      "Difference", "Exclusion",       "Hue",           "Saturation",     "Color",
      "Luminosity", "Clear",           "Copy",          "SourceIn",       "SourceOut",
      "SourceAtop", "DestinationOver", "DestinationIn", "DestinationOut", "DestinationAtop",
      "Xor",        "PlusDarker",      "PlusLighter"};
  // Indexed by the mode's number, so the 28 names must keep the enum's order: Normal is 0,
  // SourceIn 18, PlusDarker 26 and PlusLighter 27.
  return names[int(m)];
}

using FormulaCase = std::tuple<int, int>; // blend mode number, colour pair index

class BlendModeFormula : public ::testing::TestWithParam<FormulaCase> {};

// A tolerance of 2 per channel allows for rounding to bytes in both the renderer and the model.
TEST_P(BlendModeFormula, CentrePixelMatchesTheCompositingFormula) {
  const auto mode = static_cast<BlendMode>(std::get<0>(GetParam()));
  const ColorPair& pair = kPairs[std::get<1>(GetParam())];
  EXPECT_RGBA_NEAR(fillOver(pair.below, mode, pair.above), 1, 1,
                   expectedComposite(mode, pair.below, pair.above), 2);
}

// Plus-darker has its own hand-computed table below, so the formula table skips 26.
INSTANTIATE_TEST_SUITE_P(AllModes, BlendModeFormula,
                         ::testing::Combine(::testing::Range(0, 26), ::testing::Range(0, 3)),
                         [](const ::testing::TestParamInfo<FormulaCase>& param) {
                           // This builds test names such as "Multiply_Opaque" from the mode and
                           // pair names.
                           return modeName(static_cast<BlendMode>(std::get<0>(param.param))) + "_" +
                                  kPairs[std::get<1>(param.param)].name;
                         });
// 27 is PlusLighter, which expectedComposite models on its own branch, so this suite runs it
// against all three pairs.
INSTANTIATE_TEST_SUITE_P(PlusLighter, BlendModeFormula,
                         ::testing::Combine(::testing::Values(27), ::testing::Range(0, 3)),
                         [](const ::testing::TestParamInfo<FormulaCase>& param) {
                           return std::string("PlusLighter_") +
                                  kPairs[std::get<1>(param.param)].name;
                         });

// Hand-computed rows (colours not premultiplied; expected premultiplied).
struct BlendCase {
  // Describes the row; PrintTo shows it when the row's parameters are printed, and the failure
  // message repeats it.
  const char* rule;
  BlendMode mode;
  Rgba8 below, above, expected;
};

void PrintTo(const BlendCase& c, std::ostream* os) {
  *os << c.rule;
}

class BlendModeProbe : public ::testing::TestWithParam<BlendCase> {};

// These rows are checked more tightly than the formula table, to within 1 per channel.
TEST_P(BlendModeProbe, CentrePixel) {
  const BlendCase& c = GetParam();
  EXPECT_RGBA_NEAR(fillOver(c.below, c.mode, c.above), 1, 1, c.expected, 1) << c.rule;
}

// The plus-darker rows agree with max(0, 1 - ((Da - D) + (Sa - S))) on premultiplied values. For
// example, 200 + 100 - 255 = 45, and half-transparent black over 200 gives 1 - (0.216 + 0.502) =
// 0.282, which is 72.
INSTANTIATE_TEST_SUITE_P(
    HandComputed, BlendModeProbe,
    ::testing::Values(
        BlendCase{"normal covers",
                  BlendMode::Normal,
                  {255, 0, 0, 255},
                  {0, 0, 255, 255},
                  {0, 0, 255, 255}},
        BlendCase{"multiply",
                  BlendMode::Multiply,
                  {255, 128, 0, 255},
                  {128, 255, 255, 255},
                  {128, 128, 0, 255}},
        BlendCase{
            "screen", BlendMode::Screen, {255, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 255, 255}},
        BlendCase{"colour keeps the backdrop's luminosity",
                  BlendMode::Color,
                  {128, 128, 128, 255},
                  {128, 128, 128, 255},
                  {128, 128, 128, 255}},
        BlendCase{"source-in takes the backdrop's alpha",
                  BlendMode::SourceIn,
                  {255, 255, 255, 128},
                  {0, 0, 255, 255},
                  {0, 0, 128, 128}},
        BlendCase{"source-atop keeps the backdrop's alpha",
                  BlendMode::SourceAtop,
                  {255, 0, 0, 128},
                  {0, 0, 255, 255},
                  {0, 0, 128, 128}},
        BlendCase{"plus-darker opaque: D + S - 1",
                  BlendMode::PlusDarker,
                  {200, 100, 40, 255},
                  {100, 180, 250, 255},
                  {45, 25, 35, 255}},
        BlendCase{"plus-darker clamps at black",
                  BlendMode::PlusDarker,
                  {60, 60, 60, 255},
                  {100, 100, 100, 255},
                  {0, 0, 0, 255}},
        BlendCase{"plus-darker over nothing is the source",
                  BlendMode::PlusDarker,
                  {0, 0, 0, 0},
                  {100, 180, 250, 255},
                  {100, 180, 250, 255}},
        BlendCase{"plus-darker with half-transparent black darkens by half",
                  BlendMode::PlusDarker,
                  {200, 100, 40, 255},
                  {0, 0, 0, 128},
                  {72, 0, 0, 255}},
        BlendCase{"plus-darker with half-transparent white changes nothing",
                  BlendMode::PlusDarker,
                  {200, 100, 40, 255},
                  {255, 255, 255, 128},
                  {200, 100, 40, 255}},
        BlendCase{"plus-darker of two half-transparent layers",
                  BlendMode::PlusDarker,
                  {255, 255, 255, 128},
                  {0, 0, 0, 128},
                  {127, 127, 127, 255}},
        BlendCase{"plus-lighter clamps at white",
                  BlendMode::PlusLighter,
                  {200, 100, 40, 255},
                  {100, 180, 250, 255},
                  {255, 255, 255, 255}}),
    [](const ::testing::TestParamInfo<BlendCase>& param) {
      // The row index comes first because several rows share a mode, and the names must differ.
      std::string name = std::to_string(param.index) + "_" + modeName(param.param.mode);
      return name;
    });

// Plus-darker is composited outside cairo: it must stay inside the clip and the filled shape,
// and inside a group it must combine with the group's pixels, not the surface's.
TEST(PlusDarker, LeavesPixelsOutsideTheShapeAndClipUnchanged) {
  gfx::Graphics g = makeGraphics(8, 8);
  g.fillRect({0, 0, 8, 8}, rgba(200, 100, 40));
  // The clip keeps x below 6, and the shape covers x 4-7, so x 4-5 are blended and x 6-7 lie
  // outside the clip.
  g.clipToRect({0, 0, 6, 8});
  g.setBlendMode(BlendMode::PlusDarker);
  g.fillRect({4, 0, 4, 8}, rgba(100, 180, 250));
  const gfx::Bitmap b = pixelsOf(g);
  EXPECT_RGBA_NEAR(b, 2, 3, (Rgba8{200, 100, 40, 255}), 0); // left of the shape
  EXPECT_RGBA_NEAR(b, 5, 3, (Rgba8{45, 25, 35, 255}), 1);   // shape inside the clip
  EXPECT_RGBA_NEAR(b, 7, 3, (Rgba8{200, 100, 40, 255}), 0); // shape outside the clip
}

TEST(PlusDarker, InsideAGroupCombinesWithTheGroupsPixels) {
  gfx::Graphics g = makeGraphics(8, 8);
  g.fillRect({0, 0, 8, 8}, rgba(0, 0, 255));
  g.beginTransparencyGroup({2, 2, 4, 4});
  g.fillRect({0, 0, 8, 8}, rgba(200, 100, 40));
  g.setBlendMode(BlendMode::PlusDarker);
  g.fillRect({0, 0, 8, 8}, rgba(100, 180, 250));
  // Inside the group, plus-darker combines with the orange drawn in the group, giving (45, 25, 35)
  // rather than a result against the blue surface. Pixel (0, 0) lies outside the group rectangle,
  // so it stays blue even though every fill covers 8 x 8.
  g.endTransparencyGroup();
  const gfx::Bitmap b = pixelsOf(g);
  EXPECT_RGBA_NEAR(b, 4, 4, (Rgba8{45, 25, 35, 255}), 1);
  EXPECT_RGBA_NEAR(b, 0, 0, (Rgba8{0, 0, 255, 255}), 0);
}

TEST(BlendModeNumbers, OnlyZeroToTwentySevenAreModes) {
  // The result is optional-like: the numbers 0 to 27 map to modes, and -1 and 28 give an empty
  // result.
  EXPECT_EQ(gfx::blendModeFromNumber(0), BlendMode::Normal);
  EXPECT_EQ(gfx::blendModeFromNumber(18), BlendMode::SourceIn);
  EXPECT_EQ(gfx::blendModeFromNumber(27), BlendMode::PlusLighter);
  EXPECT_FALSE(gfx::blendModeFromNumber(-1));
  EXPECT_FALSE(gfx::blendModeFromNumber(28));
}

} // namespace

namespace {

// The clipped-layer compositing draws copies of the context back into it under these modes:
// a pixel copy must paint exactly what a snapshot bitmap paints.
TEST(PixelCopy, DrawsBackExactlyWhatTheSnapshotDraws) {
  for (const BlendMode mode :
       {BlendMode::Normal, BlendMode::Color, BlendMode::Multiply, BlendMode::SourceAtop}) {
    gfx::Graphics viaBitmap = makeGraphics(37, 23);
    gfx::Graphics viaCopy = makeGraphics(37, 23);
    // Both contexts get exactly the same drawing, so the snapshot and the pixel copy are taken
    // from identical pixels.
    for (gfx::Graphics* g : {&viaBitmap, &viaCopy}) {
      g->drawLinearGradient(rgba(250, 20, 90, 180), rgba(10, 200, 60, 50), {0, 0}, {37, 23});
      g->fillRect({5, 3, 20, 11}, rgba(30, 60, 240, 140));
    }
    const auto shot = viaBitmap.snapshot();
    const auto copy = viaCopy.copyPixels();
    ASSERT_TRUE(shot && copy);
    const gfx::Rect whole{0, 0, 37, 23};
    for (gfx::Graphics* g : {&viaBitmap, &viaCopy}) {
      // The left half is cleared and a translucent fill is laid on top, so the backdrop the
      // picture lands on differs from the picture itself.
      g->clearRect({0, 0, 18, 23});
      g->fillRect({12, 6, 20, 14}, rgba(240, 200, 20, 205));
      // The mode is set after these draws, so only the draw-back uses it.
      g->setBlendMode(mode);
    }
    viaBitmap.drawImage(*shot, whole);
    viaCopy.drawCopy(*copy, whole);
    const gfx::Bitmap a = pixelsOf(viaBitmap), b = pixelsOf(viaCopy);
    for (int y = 0; y < 23; ++y)
      ASSERT_TRUE(std::equal(a.row(y).begin(), a.row(y).end(), b.row(y).begin()))
          << modeName(mode) << ", row " << y;
  }
}

} // namespace
