#include "RenderFixture.h"

#include "model/IRTextLayer.h"
#include "render/IRRenderer.h"

#include <gtest/gtest.h>

namespace {

using Mode = IRKeys::renderingMode;

DictionaryPtr label(const std::string& caption, IRKeys::Pairs extra = {}) {
  DictionaryPtr d = Dictionary::make(
      {{"ID", "t"}, {"type", 4}, {"caption", caption}, {"fill", "red"}, {"scale", 0.14}});
  for (const auto& [key, v] : extra)
    d->set(key, v);
  return d;
}

struct PaintedBounds {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

PaintedBounds paintedBounds(const gfx::Bitmap& b) {
  PaintedBounds p;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      if (b.pixel(x, y).a > 64) {
        p.left = std::min(p.left, x);
        p.right = std::max(p.right, x);
        p.top = std::min(p.top, y);
        p.bottom = std::max(p.bottom, y);
      }
  return p;
}

std::shared_ptr<IRTextLayer> addLabel(RenderFixture& f, const DictionaryPtr& d) {
  f.solid("red", rgba(255, 0, 0));
  return std::dynamic_pointer_cast<IRTextLayer>(f.add(d));
}

TEST(TextLayer, SizeFollowsTheIconHeightAndCentreFollowsThePlacement) {
  RenderFixture f;
  auto text = addLabel(f, label("Hxg", {{"centerY", 0.83}}));
  const gfx::Bitmap pixels = f.render(1024, 1024, Mode::editor);
  const IRRect T = text->calcRect;
  // 0.14 x 1024 = 143.36: the line is a little taller than the font size.
  EXPECT_GT(T.height, 143.36 * 1.05);
  EXPECT_LT(T.height, 143.36 * 1.3);
  EXPECT_NEAR(T.y + T.height / 2, 0.83 * 1024, 0.51);
  EXPECT_NEAR(T.x + T.width / 2, 512, 0.01);
  const PaintedBounds painted = paintedBounds(pixels);
  EXPECT_GE(painted.left, int(T.x) - 2);
  EXPECT_LE(painted.right, int(T.x + T.width) + 2);
  EXPECT_GE(painted.top, int(T.y) - 2);
  EXPECT_LE(painted.bottom, int(T.y + T.height) + 2);
  // Every painted pixel is the fill's red, and the glyphs cover a good part of their box.
  int covered = 0;
  for (int y = int(T.y); y < int(T.y + T.height); ++y)
    for (int x = int(T.x); x < int(T.x + T.width); ++x) {
      const gfx::Rgba8 c = pixels.unpremultipliedPixel(x, y);
      if (c.a == 0)
        continue;
      ++covered;
      ASSERT_TRUE(c.r >= 254 && c.g <= 1 && c.b <= 1)
          << "x=" << x << " y=" << y << " is " << c << ", not the fill's red";
    }
  EXPECT_GT(covered, int(T.width * T.height * 0.15)) << "too little of the label is painted";
}

struct ReadabilityCase {
  int area;
  bool readability;
  double factor;
};

class Readability : public ::testing::TestWithParam<ReadabilityCase> {};

TEST_P(Readability, SmallLabelsGrowByTheReadabilityFactor) {
  const ReadabilityCase& c = GetParam();
  RenderFixture plain, readable;
  auto reference = addLabel(plain, label("WWWWWWWW", {{"scale", 0.14}}));
  auto grown = addLabel(
      readable, label("WWWWWWWW", {{"scale", 0.14}, {"labelIncreaseReadability", c.readability}}));
  plain.render(c.area, c.area, Mode::editor);
  readable.render(c.area, c.area, Mode::editor);
  EXPECT_NEAR(grown->calcRect.width / reference->calcRect.width, c.factor, 0.01)
      << "area " << c.area;
}

INSTANTIATE_TEST_SUITE_P(
    Heights, Readability,
    ::testing::Values(ReadabilityCase{16, true, 1.4}, ReadabilityCase{32, true, 1.4},
                      ReadabilityCase{48, true, 1.2}, ReadabilityCase{64, true, 1.0},
                      ReadabilityCase{128, true, 1.0}, ReadabilityCase{16, false, 1.0}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

TEST(TextLayer, RotationTurnsTheLabelAboutItsCentre) {
  RenderFixture flat, turned;
  addLabel(flat, label("WWWWW", {{"scale", 0.1}}));
  addLabel(turned, label("WWWWW", {{"scale", 0.1}, {"rotation", 90.0}}));
  const PaintedBounds a = paintedBounds(flat.render(200, 200));
  const PaintedBounds b = paintedBounds(turned.render(200, 200));
  EXPECT_GT(a.width(), a.height() * 2);
  EXPECT_GT(b.height(), b.width() * 2);
  EXPECT_NEAR((b.top + b.bottom) / 2.0, (a.top + a.bottom) / 2.0, 3);
  EXPECT_NEAR((b.left + b.right) / 2.0, 100, 3);
}

TEST(TextLayer, SharedTextAllCapsAndFallbackFonts) {
  RenderFixture upper, shared;
  auto reference = addLabel(upper, label("ABC"));
  auto sharedLabel =
      addLabel(shared, label("own", {{"sharedID", "sharedLabel"}, {"allCaps", true}}));
  shared.labels->set("sharedLabel", "abc");
  upper.render(200, 200, Mode::editor);
  shared.render(200, 200, Mode::editor);
  EXPECT_NEAR(sharedLabel->calcRect.width, reference->calcRect.width, 0.01);
  EXPECT_EQ(shared.labels->value("sharedLabel"), Value("abc")) << "the stored text keeps its case";

  RenderFixture foreign;
  addLabel(foreign, label("Hello", {{"font", "HelveticaNeue-Bold"}}));
  EXPECT_GT(paintedBounds(foreign.render(200, 200)).width(), 20) << "unknown fonts fall back";
}

TEST(TextLayer, EmptyAndUnfilledLabelsStillReportARectangleInTheEditor) {
  RenderFixture f;
  auto text = addLabel(f, label(""));
  f.render(200, 200, Mode::editor);
  EXPECT_EQ(text->calcRect.x, 0);
  EXPECT_EQ(text->calcRect.width, 200);
  EXPECT_GT(text->calcRect.height, 0);
  const IRRect editorRect = text->calcRect;
  f.render(100, 100, Mode::build);
  EXPECT_EQ(text->calcRect, editorRect) << "only editor drawings record the rectangle";

  RenderFixture unfilled;
  auto invisible = addLabel(unfilled, label("Text", {{"fill", "missing"}}));
  const gfx::Bitmap pixels = unfilled.render(200, 200, Mode::editor);
  EXPECT_EQ(paintedBounds(pixels).right, -1);
  EXPECT_GT(invisible->calcRect.width, 0);
  EXPECT_EQ(IRRenderer::contentRect(*text, 0, 0, 1, 1), editorRect);
}

TEST(TextLayer, MovingALabelStopsAtTheEdges) {
  RenderFixture f;
  auto text = addLabel(f, label("x"));
  IRRenderer::setContentRect(*text, {-500, 40, 100, 20}, {0, 0, 200, 200});
  EXPECT_EQ(text->centerX(), 0);
  EXPECT_DOUBLE_EQ(text->centerY(), 0.25);
  IRRenderer::setContentRect(*text, {150, 400, 100, 20}, {0, 0, 200, 200});
  EXPECT_EQ(text->centerX(), 1);
  EXPECT_EQ(text->centerY(), 1);
}

} // namespace
