/*
 * Drives image layers through the renderer: each test builds a RenderFixture, adds layer
 * dictionaries, renders to a bitmap and probes pixels, so what is checked is the drawn result of a
 * layer's settings. A user image layer gets its picture from an image container registered under
 * an ID that the layer dictionary names. Fixed image layers draw artwork and an optional mask from
 * the resource folder that TestArtwork sets for the test's duration. Several tests render twice
 * around one change (colourising, fill colour, mask use, layer scale) to show that the next render
 * picks the change up.
 */
#include "RenderFixture.h"

#include "model/IRApplicationPatcher.h"
#include "model/IRLayerFixedImage.h"
#include "model/IRUserImageLayer.h"
#include "picture/DKPicture.h"
#include "render/IRKeptGroups.h"
#include "render/IRRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Mode = IRKeys::renderingMode;

// A picture of one flat colour.
std::shared_ptr<DKPicture> flatPicture(int width, int height, gfx::Rgba8 color) {
  // Every pixel is set, so the picture is one flat colour, opaque when the colour's alpha is 255.
  auto bitmap = gfx::Bitmap::create(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap->setPixel(x, y, color);
  return DKPicture::initWithCGImageRef(*bitmap);
}

// Registers the picture under the image ID "img" and adds a type 3 layer that refers to it,
// setting the extra pairs after the three defaults. The result is null if the added layer is not
// an IRUserImageLayer, as dynamic_pointer_cast gives null then.
std::shared_ptr<IRUserImageLayer> addImage(RenderFixture& f, std::shared_ptr<DKPicture> picture,
                                           IRKeys::Pairs extra = {}) {
  auto container = std::make_shared<IRImageContainer>(Dictionary::make({{"ID", "img"}}), false);
  container->setNSImage(std::move(picture));
  f.images.set("img", container);
  DictionaryPtr d = Dictionary::make({{"ID", "image"}, {"type", 3}, {"imageID", "img"}});
  for (const auto& [key, v] : extra)
    d->set(key, v);
  return std::dynamic_pointer_cast<IRUserImageLayer>(f.add(d));
}

// Test artwork of this suite: a grey plate over the lower half, a mask blocking the upper
// half, and a green drop-here picture.
struct TestArtwork {
  // Scoped to the object's lifetime: tests that need the plate, the mask or the drop-here artwork
  // hold one as a local.
  TestArtwork() { DKPicture::setResourceFolder(SIGIL_TEST_DATA_DIR "/render/renderer-resources"); }
  ~TestArtwork() { DKPicture::setResourceFolder(""); }
};

// expectedBox is the content rect of the picture at scale 0.5 on a 1024 canvas, resizedTo is the
// rect set afterwards, and expectedScale is the layer scale that must result.
struct BoxCase {
  int pictureWidth, pictureHeight;
  IRRect expectedBox;
  IRRect resizedTo;
  double expectedScale;
};

class ImageBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ImageBox, PicturesFitTheirBoxAndResizingKeepsTheLimitingSide) {
  const BoxCase& c = GetParam();
  RenderFixture f;
  auto layer =
      addImage(f, flatPicture(c.pictureWidth, c.pictureHeight, {255, 0, 0, 255}), {{"scale", 0.5}});
  // Worked case: 200 x 100 at scale 0.5 gets a box 512 wide and, keeping 2:1, 256 high, centred at
  // (256, 384); the 100 x 200 picture swaps the sides to 256 x 512 at (384, 256).
  const gfx::Bitmap pixels = f.render(1024, 1024);
  EXPECT_EQ(IRRenderer::contentRect(*layer, 0, 0, 1024, 1024, *f.lastOptions->cache),
            c.expectedBox);
  const IRRect& b = c.expectedBox;
  // Pixels 2 inside two opposite corners must be red, and pixels 2 outside the left and the upper
  // edge must be clear.
  EXPECT_RGBA_NEAR(pixels, int(b.x) + 2, int(b.y) + 2, kRed, 1);
  EXPECT_RGBA_NEAR(pixels, int(b.x + b.width) - 2, int(b.y + b.height) - 2, kRed, 1);
  EXPECT_RGBA_NEAR(pixels, int(b.x) - 2, int(b.y) + 2, kClear, 0);
  EXPECT_RGBA_NEAR(pixels, int(b.x) + 2, int(b.y) - 2, kClear, 0);

  // Resizing to 300 x 150: for the wide picture the width of 300 limits and the scale becomes 300
  // / 1024; for the tall one the height of 150 limits, giving 150 / 1024.
  IRRenderer::setContentRect(*layer, c.resizedTo, {0, 0, 1024, 1024}, *f.lastOptions->cache);
  EXPECT_DOUBLE_EQ(layer->layerScale(), c.expectedScale);
}

INSTANTIATE_TEST_SUITE_P(
    Proportions, ImageBox,
    ::testing::Values(BoxCase{200, 100, {256, 384, 512, 256}, {0, 0, 300, 150}, 300.0 / 1024},
                      BoxCase{100, 200, {384, 256, 256, 512}, {0, 0, 300, 150}, 150.0 / 1024}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

TEST(UserImageLayer, ColourisingPaintsTheFillInThePicturesShape) {
  RenderFixture f;
  f.solid("white", rgba(255, 255, 255));
  auto bitmap = gfx::Bitmap::create(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 5; ++x) // black left half, transparent right half
      bitmap->setPixel(x, y, {0, 0, 0, 255});
  auto layer =
      addImage(f, DKPicture::initWithCGImageRef(*bitmap), {{"colorize", true}, {"fill", "white"}});
  const gfx::Bitmap pixels = f.render(100, 100);
  // Colourised, the opaque left half takes the white fill and the transparent right half stays
  // clear; with colourising off, the picture's own black shows.
  EXPECT_RGBA_NEAR(pixels, 25, 50, (gfx::Rgba8{255, 255, 255, 255}), 1);
  EXPECT_RGBA_NEAR(pixels, 75, 50, kClear, 0);

  layer->setColorize(false);
  EXPECT_RGBA_NEAR(f.render(100, 100), 25, 50, (gfx::Rgba8{0, 0, 0, 255}), 1);

  // The fill colour changes in place after a colourised render, so a tint kept from that render
  // would still be white; blue shows the tint is rebuilt from the current fill.
  layer->setColorize(true); // the tint follows a changed fill at once
  f.sheet.find("white")->get()->setPrimaryColor(RGBAColor{0, 0, 1, 1});
  EXPECT_RGBA_NEAR(f.render(100, 100), 25, 50, kBlue, 1);
}

// Whether every aligned 2 x 2 block of the bitmap holds one value.
bool inBlocksOfTwo(const gfx::Bitmap& b) {
  for (int y = 0; y + 1 < b.height(); y += 2)
    for (int x = 0; x + 1 < b.width(); x += 2) {
      const gfx::Rgba8 p = b.pixel(x, y);
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
        const gfx::Rgba8 q = b.pixel(x + dx, y + dy);
        if (q.r != p.r || q.g != p.g || q.b != p.b || q.a != p.a)
          return false;
      }
    }
  return true;
}

TEST(UserImageLayer, FastDrawingColourisesAtThePicturesSizeInPoints) {
  // A picture whose alpha changes from each pixel to the next, filling a 128-pixel icon.
  RenderFixture f;
  f.solid("white", rgba(255, 255, 255));
  auto bitmap = gfx::Bitmap::create(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // Alpha runs from 40 to 239 and changes by 7 per column and 13 per row: (0, 0) is 40, (1, 0)
      // is 47 and (0, 1) is 53. Neighbouring pixels therefore differ, so equal 2 x 2 blocks can
      // only come from a tint drawn at half the pixel count.
      const auto a = std::uint8_t(40 + (x * 7 + y * 13) % 200);
      bitmap->setPixel(x, y, {0, 0, 0, a});
    }
  addImage(f, DKPicture::initWithCGImageRef(*bitmap), {{"colorize", true}, {"fill", "white"}});
  const auto draw = [&](bool fast, double backingScale) {
    // Each call builds fresh options for a 128 x 128 editor render and changes only the speed flag
    // and the backing scale.
    auto options = f.options(128, 128, Mode::editor);
    options->optimizeForSpeed = fast;
    options->backingScale = backingScale;
    return RenderFixture::renderWith(*options, 128, 128);
  };
  // On a double-density screen a point is two pixels: the fast drawing's tint has 64 x 64
  // pixels, each over a 2 x 2 block; otherwise the tint has the screen's pixels.
  const gfx::Bitmap fast = draw(true, 2);
  EXPECT_TRUE(inBlocksOfTwo(fast));
  // White premultiplied by the picture's alpha has r = g = b = a, and no picture alpha is below
  // 40.
  const gfx::Rgba8 middle = fast.pixel(64, 64); // white at the picture's alpha
  EXPECT_GE(middle.a, 40);
  EXPECT_TRUE(middle.r == middle.a && middle.g == middle.a && middle.b == middle.a);
  // Either condition alone, exact drawing at scale 2 or fast drawing at scale 1, must keep the
  // per-pixel detail.
  EXPECT_FALSE(inBlocksOfTwo(draw(false, 2)));
  EXPECT_FALSE(inBlocksOfTwo(draw(true, 1)));
}

TEST(UserImageLayer, AKeptTintServesOnlyItsOwnLayerAtItsOwnSize) {
  // Two colourised layers of one striped picture, side by side at one size, in different
  // fills; a drag's frames keep the tint of the layer they draw (IRKeptTint) from one drawing
  // to the next.
  RenderFixture f;
  f.solid("white", rgba(255, 255, 255));
  f.solid("blue", rgba(0, 0, 255));
  auto bitmap = gfx::Bitmap::create(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      bitmap->setPixel(x, y, x % 4 < 2 ? gfx::Rgba8{0, 0, 0, 255} : gfx::Rgba8{0, 0, 0, 0});
  const auto left =
      addImage(f, DKPicture::initWithCGImageRef(*bitmap),
               {{"colorize", true}, {"fill", "white"}, {"scale", 0.4}, {"centerX", 0.25}});
  const auto right = f.add(Dictionary::make({{"ID", "image2"},
                                             {"type", 3},
                                             {"imageID", "img"},
                                             {"colorize", true},
                                             {"fill", "blue"},
                                             {"scale", 0.4},
                                             {"centerX", 0.75}}));
  // One IRKeptTint shared across draws: only draw(true) hands it to the renderer, so draw(false)
  // is the reference without it.
  const auto kept = std::make_shared<IRKeptTint>();
  const auto draw = [&](bool keeping) {
    auto options = f.options(200, 200, Mode::editor);
    if (keeping)
      options->keptTint = kept;
    return RenderFixture::renderWith(*options, 200, 200);
  };
  // Byte-for-byte equality, with no tolerance.
  const auto same = [](const gfx::Bitmap& a, const gfx::Bitmap& b) {
    return std::ranges::equal(a.bytes(), b.bytes());
  };
  // The right layer is not served the left one's tint (same picture, same size).
  EXPECT_TRUE(same(draw(true), draw(false)));

  // With the right layer hidden only the left layer draws, and its tint is the one that gets kept.
  right->setHidden(true);
  const gfx::Bitmap first = draw(true);
  EXPECT_TRUE(same(draw(true), first)) << "the kept tint drawn again";
  // The stale tint must not be reused: the result must match a fresh render and differ from the
  // first one.
  left->setLayerScale(0.3); // a step of a resize: the kept tint has the old size
  const gfx::Bitmap resized = draw(true);
  EXPECT_TRUE(same(resized, draw(false)));
  EXPECT_FALSE(same(resized, first));
}

TEST(UserImageLayer, AnEmptyLayerShowsTheDropHerePictureOnlyInTheEditor) {
  TestArtwork artwork;
  RenderFixture f;
  // A sharedLogo layer with no picture: the green drop-here artwork appears in editor mode only,
  // while preview and build leave the pixel clear.
  f.add(IRKeys::sharedLogo());
  EXPECT_RGBA_NEAR(f.render(64, 64, Mode::editor), 32, 32, kGreen, 1);
  EXPECT_RGBA_NEAR(f.render(64, 64, Mode::preview), 32, 32, kClear, 0);
  EXPECT_RGBA_NEAR(f.render(64, 64, Mode::build), 32, 32, kClear, 0);
}

TEST(FixedImageLayer, AnActiveMaskLetsLaterLayersPaintOnlyWhereItIsTransparent) {
  TestArtwork artwork;
  RenderFixture f;
  // The plate's active mask limits the layers added after it: the red image paints only where the
  // mask is transparent.
  f.add(IRKeys::newFixedImageLayer("Plate", "plate", {{"mask", "plateMask"}, {"useMask", true}}));
  addImage(f, flatPicture(4, 4, {255, 0, 0, 255}));
  const gfx::Bitmap masked = f.render(100, 100);
  EXPECT_RGBA_NEAR(masked, 50, 75, kRed, 1);   // lower half: the mask lets paint through
  EXPECT_RGBA_NEAR(masked, 50, 25, kClear, 0); // upper half: blocked

  // useMask is changed directly in the layer's dictionary, and the next render must read it, so
  // the red image then covers the upper half too.
  f.target->layer(0)->dictionaryValue()->set("useMask", false);
  EXPECT_RGBA_NEAR(f.render(100, 100), 50, 25, kRed, 1) << "without the mask the image covers all";
}

// The test mask has a drawing for 16 pixels that blocks the left half instead of the top.
TEST(FixedImageLayer, AMaskDrawnForSixteenPixelsIsUsedAtSixteenAndThirtyTwo) {
  TestArtwork artwork;
  for (const int size : {16, 32}) {
    SCOPED_TRACE(size);
    RenderFixture f;
    f.add(IRKeys::newFixedImageLayer("Plate", "plate", {{"mask", "plateMask"}, {"useMask", true}}));
    addImage(f, flatPicture(4, 4, {255, 0, 0, 255}));
    const gfx::Bitmap masked = f.render(size, size);
    // q is a quarter of the side, so the probes sit at the quadrant centres (4 and 12 at size 16).
    // The sized mask blocks the left half, so the plate's grey shows at the lower left and nothing
    // shows at the upper left.
    const int q = size / 4;
    EXPECT_RGBA_NEAR(masked, 3 * q, q, kRed, 1);
    EXPECT_RGBA_NEAR(masked, 3 * q, 3 * q, kRed, 1);
    EXPECT_RGBA_NEAR(masked, q, q, kClear, 0);
    EXPECT_RGBA_NEAR(masked, q, 3 * q, (gfx::Rgba8{128, 128, 128, 255}), 1);
  }
  RenderFixture f;
  f.add(IRKeys::newFixedImageLayer("Plate", "plate", {{"mask", "plateMask"}, {"useMask", true}}));
  addImage(f, flatPicture(4, 4, {255, 0, 0, 255}));
  // At 24, between the two drawn sizes, the full mask applies: red below and clear above.
  const gfx::Bitmap full = f.render(24, 24);
  EXPECT_RGBA_NEAR(full, 6, 18, kRed, 1) << "other sizes keep the full mask";
  EXPECT_RGBA_NEAR(full, 18, 6, kClear, 0);
}

TEST(FixedImageLayer, ArtworkFillsTheIconAreaAndMissingArtworkDrawsNothing) {
  TestArtwork artwork;
  RenderFixture f;
  f.add(IRKeys::newFixedImageLayer("Plate", "plate"));
  const gfx::Bitmap pixels = f.render(100, 100);
  EXPECT_RGBA_NEAR(pixels, 50, 75, (gfx::Rgba8{128, 128, 128, 255}), 1);
  EXPECT_RGBA_NEAR(pixels, 50, 25, kClear, 0);

  RenderFixture missing;
  // Artwork that cannot be found draws nothing and brings no mask, so the red plate added after it
  // shows in the upper area at (25, 10).
  missing.add(IRKeys::newFixedImageLayer("Nothing", "noSuchArtwork",
                                         {{"mask", "plateMask"}, {"useMask", true}}));
  missing.add(missing.plate("red"));
  missing.solid("red", rgba(255, 0, 0));
  EXPECT_RGBA_NEAR(missing.render(50, 50), 25, 10, kRed, 1) << "no artwork: no mask either";
}

TEST(DocumentRendering, RenderIconToPictureHasTheAreaSizeAndResolution) {
  IRDocument document;
  document.newFile();
  // A 256-unit area at 144 dpi: the picture must report 256 x 256 as its largest pixel size and
  // 144 dpi in both directions.
  auto options = IRRenderer::prepareOptions(document, Mode::build, {0, 0, 256, 256}, 144);
  const auto picture = IRRenderer::renderIconToPicture(*options);
  ASSERT_TRUE(picture) << picture.error().text();
  EXPECT_EQ((*picture)->maximumPixelSize(), (DKPixelSize{256, 256}));
  EXPECT_EQ((*picture)->resolution(), (gfx::ImageResolution{144, 144}));
}

} // namespace
