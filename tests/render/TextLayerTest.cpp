/*
 * Renders text layers through RenderFixture and checks both the text rectangle the renderer
 * records and the pixels it paints. label builds a layer dictionary, addLabel registers its red
 * fill and adds it to a fixture, and paintedBounds and inkPicture read the bitmap back by alpha.
 * textRect is only meaningful after a render, so each test renders first and then compares
 * rectangles, ink boxes or width ratios. The SmallLabel suite splits the ink into letters by blank
 * columns and probes each letter at the stems listed in kStems.
 */
#include "RenderFixture.h"

#include "model/IRTextLayer.h"
#include "render/IRRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

using Mode = IRKeys::renderingMode;

// A text layer of type 4 with fill "red" and scale 0.14. Entries in extra are set after make, so
// they overwrite these defaults or add keys.
DictionaryPtr label(const std::string& caption, IRKeys::Pairs extra = {}) {
  DictionaryPtr d = Dictionary::make(
      {{"ID", "t"}, {"type", 4}, {"caption", caption}, {"fill", "red"}, {"scale", 0.14}});
  for (const auto& [key, v] : extra)
    d->set(key, v);
  return d;
}

struct PaintedBounds {
  // The bounds start inverted so the first inked pixel sets all four edges. With no ink, right
  // stays -1, which the tests read as "nothing painted", and width() comes out negative.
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
  // Registers the solid fill that label's default "fill" names before adding the layer. The cast
  // yields null if add returns anything other than a text layer.
  f.solid("red", rgba(255, 0, 0));
  return std::dynamic_pointer_cast<IRTextLayer>(f.add(d));
}

TEST(TextLayer, SizeFollowsTheIconHeightAndCentreFollowsThePlacement) {
  RenderFixture f;
  auto text = addLabel(f, label("Hxg", {{"centerY", 0.83}}));
  const gfx::Bitmap pixels = f.render(1024, 1024, Mode::editor);
  const IRRect T = f.textRect(*text);
  // 0.14 x 1024 = 143.36: the line is a little taller than the font size.
  EXPECT_GT(T.height, 143.36 * 1.05);
  EXPECT_LT(T.height, 143.36 * 1.3);
  // The vertical centre of the rect is centerY × height = 0.83 × 1024 = 849.92, within half a
  // pixel. With centerX unset, the horizontal centre lands on 512.
  EXPECT_NEAR(T.y + T.height / 2, 0.83 * 1024, 0.51);
  EXPECT_NEAR(T.x + T.width / 2, 512, 0.01);
  const PaintedBounds painted = paintedBounds(pixels);
  // Painted ink may spill past the recorded rectangle by at most 2 pixels on each side.
  EXPECT_GE(painted.left, int(T.x) - 2);
  EXPECT_LE(painted.right, int(T.x + T.width) + 2);
  EXPECT_GE(painted.top, int(T.y) - 2);
  EXPECT_LE(painted.bottom, int(T.y + T.height) + 2);
  // Every painted pixel is the fill's red, and the glyphs cover a good part of their box.
  int covered = 0;
  for (int y = int(T.y); y < int(T.y + T.height); ++y)
    for (int x = int(T.x); x < int(T.x + T.width); ++x) {
      // Unpremultiplied, so that antialiased edge pixels still show pure red in their colour
      // channels whatever their alpha.
      const gfx::Rgba8 c = pixels.unpremultipliedPixel(x, y);
      if (c.a == 0)
        continue;
      ++covered;
      ASSERT_TRUE(c.r >= 254 && c.g <= 1 && c.b <= 1)
          << "x=" << x << " y=" << y << " is " << c << ", not the fill's red";
    }
  // More than 15% of the rectangle's area must carry some alpha.
  EXPECT_GT(covered, int(T.width * T.height * 0.15)) << "too little of the label is painted";
}

// area is the side of the square render in pixels, readability is the labelIncreaseReadability
// flag, and factor is the expected width ratio of the grown label to the plain one.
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
  // A run of W's makes the growth show directly as a width ratio. With readability on, the ratio
  // is 1.4 at areas 16 and 32, 1.2 at 48 and 1.0 from 64 up; with readability off it is 1.0 even
  // at 16.
  EXPECT_NEAR(readable.textRect(*grown).width / plain.textRect(*reference).width, c.factor, 0.01)
      << "area " << c.area;
}

INSTANTIATE_TEST_SUITE_P(
    Heights, Readability,
    ::testing::Values(ReadabilityCase{16, true, 1.4}, ReadabilityCase{32, true, 1.4},
                      ReadabilityCase{48, true, 1.2}, ReadabilityCase{64, true, 1.0},
                      ReadabilityCase{128, true, 1.0}, ReadabilityCase{16, false, 1.0}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

// --- Small labels without antialiasing keep every stem of every letter.

// Where a letter must have ink: columns of its own (its left or right edge for an upright
// stem, its middle, or the left or right half for a slanted one) and rows of the label's
// capitals (the top or bottom row, every row, or any row strictly inside or in the upper half).
enum class Column { Left, Right, Middle, LeftHalf, RightHalf };
enum class Rows { Top, Bottom, All, Inner, Upper };
// One place where a letter must have ink. The column choice is resolved against the letter's own
// column span, and the row choice against the rows of the whole label's ink.
struct StemProbe {
  Column column;
  Rows rows;
};

// Every letter of FILE, MIFF, VIM, PDF and TXT has an entry here; kStems.at throws for any other
// letter.
const std::map<char, std::vector<StemProbe>> kStems = {
    {'F', {{Column::Left, Rows::All}, {Column::Right, Rows::Top}}},
    {'I', {{Column::Left, Rows::All}}},
    {'L', {{Column::Left, Rows::All}, {Column::Right, Rows::Bottom}}},
    {'E', {{Column::Left, Rows::All}}},
    {'M', {{Column::Left, Rows::All}, {Column::Right, Rows::All}}},
    {'V',
     {{Column::LeftHalf, Rows::Top},
      {Column::RightHalf, Rows::Top},
      {Column::Middle, Rows::Bottom}}},
    {'P', {{Column::Left, Rows::All}, {Column::Right, Rows::Upper}}},
    {'D', {{Column::Left, Rows::All}, {Column::Right, Rows::Inner}}},
    {'T', {{Column::Middle, Rows::All}, {Column::Left, Rows::Top}, {Column::Right, Rows::Top}}},
    {'X',
     {{Column::LeftHalf, Rows::Top},
      {Column::RightHalf, Rows::Top},
      {Column::LeftHalf, Rows::Bottom},
      {Column::RightHalf, Rows::Bottom}}},
};

// An ASCII dump of rows top..bottom, with '#' where alpha is above 127. It is attached to failure
// messages so the failing letter can be seen.
std::string inkPicture(const gfx::Bitmap& b, int top, int bottom) {
  std::string out;
  for (int y = top; y <= bottom; ++y) {
    out += "\n  ";
    for (int x = 0; x < b.width(); ++x)
      out += b.pixel(x, y).a > 127 ? '#' : '.';
  }
  return out;
}

class SmallLabel : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

// The label of a document icon (capitals, readability on) at the sizes that draw it without
// antialiasing: each letter stands apart, in its own columns, and has ink where its stems are.
TEST_P(SmallLabel, EveryLetterKeepsInkInEachOfItsStems) {
  const auto [text, area] = GetParam();
  RenderFixture f;
  addLabel(f,
           label(text, {{"allCaps", true}, {"labelIncreaseReadability", true}, {"centerY", 0.5}}));
  // Rendered in the default mode rather than the editor mode, at areas of 16 to 48.
  const gfx::Bitmap pixels = f.render(area, area);
  const PaintedBounds ink = paintedBounds(pixels);
  ASSERT_GE(ink.right, 0) << "no ink at all";
  const int top = ink.top, bottom = ink.bottom;
  const std::string picture = inkPicture(pixels, top, bottom);

  // The label's size: capitals of DejaVu Sans are 0.729 of the font size (0.14 of the area
  // height, 1.4 times that up to 32 pixels, 1.2 times at 48).
  const double fontSize = area * 0.14 * (area <= 32 ? 1.4 : 1.2);
  EXPECT_NEAR(bottom - top + 1, 0.729 * fontSize, 1.25) << picture;
  // (left + right + 1) / 2 is the midpoint of the ink span counted in whole pixels, compared with
  // the centre of the area.
  EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, area / 2.0, 1.5) << "centred" << picture;

  std::vector<std::pair<int, int>> letters; // columns [left, right] of each letter
  // Each maximal run of columns with any ink in the label's rows becomes one [left, right] letter,
  // and a blank column ends a letter.
  for (int x = 0; x < area; ++x) {
    bool inked = false;
    for (int y = top; y <= bottom; ++y)
      inked = inked || pixels.pixel(x, y).a > 127;
    if (inked && (letters.empty() || letters.back().second != x - 1))
      letters.push_back({x, x});
    else if (inked)
      letters.back().second = x;
  }
  // An equal count means no two letters touch and no letter splits into pieces.
  ASSERT_EQ(letters.size(), std::string(text).size()) << "letters standing apart" << picture;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const auto [left, right] = letters[i];
    for (const StemProbe& p : kStems.at(text[i])) {
      std::vector<int> columns;
      // For an odd span both middles are the same column; for an even span they are the two centre
      // columns. For example, left 3 and right 6 give 4 and 5, while right 7 gives 5 and 5.
      // LeftHalf runs from left to firstHalf and RightHalf from secondHalf to right.
      const int firstHalf = (left + right) / 2, secondHalf = (left + right + 1) / 2;
      if (p.column == Column::Left)
        columns = {left};
      else if (p.column == Column::Right)
        columns = {right};
      else if (p.column == Column::Middle)
        columns = {firstHalf, secondHalf};
      else
        for (int x = p.column == Column::LeftHalf ? left : secondHalf;
             x <= (p.column == Column::LeftHalf ? firstHalf : right); ++x)
          columns.push_back(x);
      std::vector<int> rows;
      if (p.rows == Rows::Top)
        rows = {top};
      else if (p.rows == Rows::Bottom)
        rows = {bottom};
      else if (p.rows == Rows::All)
        for (int y = top; y <= bottom; ++y)
          rows.push_back(y);
      else if (p.rows == Rows::Inner)
        for (int y = top + 1; y < bottom; ++y)
          rows.push_back(y);
      else
        for (int y = top; y <= (top + bottom) / 2; ++y)
          rows.push_back(y);
      const auto inkAt = [&](int y) {
        return std::any_of(columns.begin(), columns.end(),
                           [&](int x) { return pixels.pixel(x, y).a > 127; });
      };
      // Top, Bottom and All need ink in every listed row, while Inner and Upper pass with ink in
      // any one row. Within a row, ink in any listed column is enough.
      const bool kept = p.rows == Rows::All || p.rows == Rows::Top || p.rows == Rows::Bottom
                            ? std::all_of(rows.begin(), rows.end(), inkAt)
                            : std::any_of(rows.begin(), rows.end(), inkAt);
      EXPECT_TRUE(kept) << "letter " << text[i] << " (columns " << left << "-" << right
                        << "), probe " << int(p.column) << "/" << int(p.rows) << picture;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DocumentLabels, SmallLabel,
                         ::testing::Combine(::testing::Values("FILE", "MIFF", "VIM", "PDF", "TXT"),
                                            ::testing::Values(16, 24, 32, 48)),
                         [](const auto& param) {
                           // Names each case by text and area, for example "FILE_16".
                           return std::string(std::get<0>(param.param)) + "_" +
                                  std::to_string(std::get<1>(param.param));
                         });

TEST(TextLayer, RotationTurnsTheLabelAboutItsCentre) {
  RenderFixture flat, turned;
  addLabel(flat, label("WWWWW", {{"scale", 0.1}}));
  addLabel(turned, label("WWWWW", {{"scale", 0.1}, {"rotation", 90.0}}));
  const PaintedBounds a = paintedBounds(flat.render(200, 200));
  const PaintedBounds b = paintedBounds(turned.render(200, 200));
  // Flat, five W's are more than twice as wide as tall. Turned by 90 degrees, the box swaps shape,
  // while its centre stays at the flat label's height and at the middle column, 100 of 200.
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
  // The shared text is stored in the fixture's labels under the layer's sharedID. It is drawn
  // instead of the layer's own caption "own".
  shared.labels->set("sharedLabel", "abc");
  upper.render(200, 200, Mode::editor);
  shared.render(200, 200, Mode::editor);
  // With allCaps, the shared "abc" measures as wide as a plain "ABC".
  EXPECT_NEAR(shared.textRect(*sharedLabel).width, upper.textRect(*reference).width, 0.01);
  EXPECT_EQ(shared.labels->value("sharedLabel"), Value("abc")) << "the stored text keeps its case";

  RenderFixture foreign;
  addLabel(foreign, label("Hello", {{"font", "HelveticaNeue-Bold"}}));
  // An unknown font name still paints text more than 20 pixels wide.
  EXPECT_GT(paintedBounds(foreign.render(200, 200)).width(), 20) << "unknown fonts fall back";
}

TEST(TextLayer, EmptyAndUnfilledLabelsStillReportARectangleInTheEditor) {
  RenderFixture f;
  auto text = addLabel(f, label(""));
  f.render(200, 200, Mode::editor);
  const IRRect editorRect = f.textRect(*text);
  // An empty caption still gets a rectangle spanning the full 200-pixel width from x 0, with a
  // positive height.
  EXPECT_EQ(editorRect.x, 0);
  EXPECT_EQ(editorRect.width, 200);
  EXPECT_GT(editorRect.height, 0);
  const auto build = f.options(100, 100, Mode::build);
  // The build render shares the editor render's cache, so it would overwrite the stored rectangle
  // if it recorded one.
  build->cache = f.lastOptions->cache;
  RenderFixture::renderWith(*build, 100, 100);
  EXPECT_EQ(f.textRect(*text), editorRect) << "only editor drawings record the rectangle";

  RenderFixture unfilled;
  auto invisible = addLabel(unfilled, label("Text", {{"fill", "missing"}}));
  const gfx::Bitmap pixels = unfilled.render(200, 200, Mode::editor);
  // A missing fill paints nothing (right stays -1), yet the editor still records a rectangle with
  // width.
  EXPECT_EQ(paintedBounds(pixels).right, -1);
  EXPECT_GT(unfilled.textRect(*invisible).width, 0);
  // contentRect, given the editor render's cache, returns the same rectangle textRect reports.
  EXPECT_EQ(IRRenderer::contentRect(*text, 0, 0, 1, 1, *f.lastOptions->cache), editorRect);
}

TEST(TextLayer, MovingALabelStopsAtTheEdges) {
  RenderFixture f;
  auto text = addLabel(f, label("x"));
  // A rect far left of the 200×200 frame clamps centerX to 0. The y centre is 40 + 20/2 = 50, and
  // 50/200 = 0.25.
  IRRenderer::setContentRect(*text, {-500, 40, 100, 20}, {0, 0, 200, 200}, IRRenderCache());
  EXPECT_EQ(text->centerX(), 0);
  EXPECT_DOUBLE_EQ(text->centerY(), 0.25);
  // Centres past the right edge (200) and the bottom edge (410) clamp both coordinates to 1.
  IRRenderer::setContentRect(*text, {150, 400, 100, 20}, {0, 0, 200, 200}, IRRenderCache());
  EXPECT_EQ(text->centerX(), 1);
  EXPECT_EQ(text->centerY(), 1);
}

} // namespace
