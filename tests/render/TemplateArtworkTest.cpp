// The built-in artwork against the templates that use it.
#include "RenderFixture.h"

#include "model/IRLayerFixedImage.h"
#include "model/IRTargetStyle.h"
#include "picture/DKPicture.h"
#include "render/IRRenderer.h"
#include "render/pictureLookups.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Every (artwork, mask) pair and every artwork name the template layers use.
struct TemplateArtwork {
  // Every artwork name found on a fixed-image layer of any template, with duplicates merged by the
  // set.
  std::set<std::string> pictures;
  // Pairs of artwork and mask, recorded only when hasMask is true. An artwork used with two masks
  // gives two pairs.
  std::set<std::pair<std::string, std::string>> masked;
};

// Walks every style of every list in IRKeys::styles(). Only layers that cast to IRLayerFixedImage
// are kept; the cast yields null for all other layers.
TemplateArtwork templateArtwork() {
  TemplateArtwork out;
  for (const auto& [path, list] : IRKeys::styles())
    for (const auto& style : list)
      for (const auto& layer : style->layers())
        if (const auto fixed = std::dynamic_pointer_cast<IRLayerFixedImage>(layer)) {
          out.pictures.insert(fixed->imageName());
          if (fixed->hasMask())
            out.masked.insert({fixed->imageName(), fixed->maskname()});
        }
  return out;
}

TEST(TemplateArtwork, EveryNameTheTemplatesUseResolvesToAPicture) {
  const TemplateArtwork artwork = templateArtwork();
  // A floor of 19 distinct names keeps the loops below from passing on an empty or shrunken set.
  EXPECT_GE(artwork.pictures.size(), 19u);
  for (const std::string& name : artwork.pictures)
    EXPECT_NE(DKPicture::imageNamed(name), nullptr) << name;
  for (const auto& [picture, mask] : artwork.masked)
    EXPECT_NE(DKPicture::imageNamed(mask), nullptr) << mask;
  // The pictures of icons, targets and style buttons.
  for (const auto& icon : IRKeys::baseIcons()) {
    EXPECT_NE(recordPicture(*icon), nullptr) << icon->imageName();
    for (const auto& target : icon->allTargets())
      EXPECT_NE(recordPicture(*target), nullptr) << target->imageName();
  }
  for (const auto& [path, list] : IRKeys::styles())
    for (const auto& style : list)
      EXPECT_NE(recordPicture(*style), nullptr) << style->ID() << ": " << style->imageName();
  // A dictionary without imageName, and one naming a picture that does not exist, both record no
  // picture rather than failing.
  EXPECT_EQ(recordPicture(dictionaryWrapper({{"ID", "r"}})), nullptr) << "no image name";
  EXPECT_EQ(recordPicture(dictionaryWrapper({{"ID", "r"}, {"imageName", "NoSuchPicture"}})),
            nullptr);
  EXPECT_NE(DKPicture::imageNamed("UNFS"), nullptr);
  EXPECT_NE(DKPicture::initWithClassicIcon("APPL"), nullptr);
}

TEST(TemplateArtwork, EveryMaskHasTheSizeOfItsPicture) {
  for (const auto& [picture, mask] : templateArtwork().masked) {
    const auto p = DKPicture::imageNamed(picture);
    const auto m = DKPicture::imageNamed(mask);
    // ASSERT ends the test at the first pair that does not resolve, because the size checks below
    // would dereference null.
    ASSERT_TRUE(p && m) << picture << " / " << mask;
    // Pixel size, width and height must all match so that mask and artwork cover the same
    // rectangle when drawn.
    EXPECT_EQ(p->maximumPixelSize(), m->maximumPixelSize()) << picture << " / " << mask;
    EXPECT_EQ(p->width(), m->width());
    EXPECT_EQ(p->height(), m->height());
  }
}

// Draws the picture stretched into a size×size square on fresh graphics and returns the pixels.
// The test reads mask alpha from these at the render size.
gfx::Bitmap pictureAt(const DKPicture& picture, int size) {
  gfx::Graphics g = makeGraphics(size, size);
  picture.drawInRect(g, {0, 0, double(size), double(size)});
  return pixelsOf(g);
}

// A red image over each masked artwork: red wherever the mask is transparent, the artwork
// alone wherever the mask is opaque.
TEST(TemplateArtwork, AUserImageLandsOnlyWhereTheMaskLetsPaintThrough) {
  constexpr int kSize = 128;
  for (const auto& [picture, mask] : templateArtwork().masked) {
    SCOPED_TRACE(picture + " / " + mask);
    const gfx::Bitmap maskPixels = pictureAt(*DKPicture::imageNamed(mask), kSize);

    RenderFixture artworkOnly;
    artworkOnly.add(IRKeys::newFixedImageLayer("art", picture));
    // plain is the reference for pixels where the mask is opaque: the artwork drawn with no mask
    // and no user image.
    const gfx::Bitmap plain = artworkOnly.render(kSize, kSize);

    RenderFixture f;
    f.add(IRKeys::newFixedImageLayer("art", picture, {{"mask", mask}, {"useMask", true}}));
    auto container = std::make_shared<IRImageContainer>(Dictionary::make({{"ID", "img"}}), false);
    // A 4×4 opaque red bitmap serves as the user image. Wherever it reaches, a sample should read
    // kRed.
    auto red = gfx::Bitmap::create(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        red->setPixel(x, y, {255, 0, 0, 255});
    container->setNSImage(DKPicture::initWithCGImageRef(*red));
    f.images.set("img", container);
    f.add(Dictionary::make({{"ID", "image"}, {"type", 3}, {"imageID", "img"}}));
    const gfx::Bitmap masked = f.render(kSize, kSize);

    int through = 0, blocked = 0;
    // Samples every 5 pixels starting from 2 (2, 7, …, 127), which gives 26 × 26 = 676 points.
    // Partly covered mask pixels, with alpha 1 to 254, are checked for neither outcome.
    for (int y = 2; y < kSize; y += 5)
      for (int x = 2; x < kSize; x += 5) {
        const int coverage = maskPixels.pixel(x, y).a;
        if (coverage == 0) {
          ++through;
          EXPECT_RGBA_NEAR(masked, x, y, kRed, 2);
        } else if (coverage == 255) {
          ++blocked;
          EXPECT_RGBA_NEAR(masked, x, y, plain.pixel(x, y), 2);
        }
      }
    // More than 50 samples in each class keeps a mask that is all clear or all opaque from passing
    // trivially.
    EXPECT_GT(through, 50) << "the mask lets paint through somewhere";
    EXPECT_GT(blocked, 50) << "the mask blocks somewhere";
  }
}

TEST(FillSwatch, MenuIconIsTwelvePointsWithADoubleDensityRepresentation) {
  IRFiller fill("f", "f", IRKeys::fillType::solid, RGBAColor{1, 0, 0, 1});
  const auto icon = IRRenderer::menuIcon(fill);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width(), 12);
  EXPECT_EQ(icon->height(), 12);
  // A 12×12-point icon with a 24×24-pixel representation, that is, drawn at double density.
  EXPECT_EQ(icon->maximumPixelSize(), (DKPixelSize{24, 24}));
  const auto large = icon->pictureValue(24, 24);
  ASSERT_TRUE(large);
  // At 24×24, the centre (12, 12) is the fill's red, while the left edge in the same row is grey
  // 0x8E, not the fill.
  EXPECT_RGBA_NEAR(*large, 12, 12, kRed, 1);
  EXPECT_RGBA_NEAR(*large, 0, 12, (gfx::Rgba8{0x8E, 0x8E, 0x8E, 255}), 1);
}

} // namespace
