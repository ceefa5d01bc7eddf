// Bitmaps and bitmap contexts: size caps, pixel access, cairo round trips, snapshots, the
// three context kinds and masks made from grey images.

#include "PixelProbe.h"
#include "gfx/BitmapEnlarge.h"

#include <algorithm>
#include <optional>

using gfx::Bitmap;
using gfx::BitmapKind;
using gfx::Graphics;
using gfx::PixelFormat;
using gfx::Rgba8;

namespace {

// One requested size and the error that both Bitmap::create and Graphics::create must report for
// it; an empty optional means both must succeed.
struct SizeCase {
  int width, height;
  std::optional<ErrorCode> error;
};

// GoogleTest finds this overload for the parameter type, so a failing case is named by its size,
// such as "16385 x 1", instead of a dump of raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.width << " x " << c.height;
}

class SizeCap : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeCap, BitmapsAndContextsRefuseBadSizes) {
  const SizeCase& c = GetParam();
  const Result<Bitmap> bitmap = Bitmap::create(c.width, c.height);
  const Result<Graphics> context = Graphics::create(c.width, c.height);
  // Each result must be ok exactly when no error is expected, and the ASSERT stops the test before
  // error() or operator-> is used on the wrong kind of result.
  ASSERT_EQ(bitmap.ok(), !c.error);
  ASSERT_EQ(context.ok(), !c.error);
  if (c.error) {
    EXPECT_EQ(bitmap.error().code, *c.error);
    EXPECT_EQ(context.error().code, *c.error);
  } else {
    EXPECT_EQ(bitmap->width(), c.width);
    // Rows of the default format hold 4 bytes per pixel with no padding, so a width of 3 gives a
    // stride of 12.
    EXPECT_EQ(bitmap->stride(), std::size_t(c.width) * 4);
    EXPECT_EQ(context->height(), c.height);
  }
}

// Zero or negative sides give BadLength, and 16385 on either side gives TooLarge, while 16384 by 1
// succeeds, so each side is capped at 16384 inclusive.
INSTANTIATE_TEST_SUITE_P(Sizes, SizeCap,
                         ::testing::Values(SizeCase{0, 5, ErrorCode::BadLength},
                                           SizeCase{5, -1, ErrorCode::BadLength},
                                           SizeCase{16385, 1, ErrorCode::TooLarge},
                                           SizeCase{1, 16385, ErrorCode::TooLarge},
                                           SizeCase{16384, 1, std::nullopt},
                                           SizeCase{3, 2, std::nullopt}));

struct UnpremultiplyCase {
  Rgba8 stored, expected;
};

void PrintTo(const UnpremultiplyCase& c, std::ostream* os) {
  *os << c.stored;
}

class Unpremultiply : public ::testing::TestWithParam<UnpremultiplyCase> {};

// The expected colour is each channel times 255 over alpha, rounded: 64*255/128 = 127.5 gives 128,
// and 1*255/2 gives 128 as well. Alpha 255 leaves the colour as stored, and alpha 0 must give
// zeros.
TEST_P(Unpremultiply, DividesColourByAlpha) {
  Bitmap b = *Bitmap::create(1, 1);
  b.setPixel(0, 0, GetParam().stored);
  EXPECT_EQ(b.unpremultipliedPixel(0, 0), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Pixels, Unpremultiply,
                         ::testing::Values(UnpremultiplyCase{{64, 32, 0, 128}, {128, 64, 0, 128}},
                                           UnpremultiplyCase{{10, 20, 30, 255}, {10, 20, 30, 255}},
                                           UnpremultiplyCase{{0, 0, 0, 0}, {0, 0, 0, 0}},
                                           UnpremultiplyCase{{1, 1, 1, 2}, {128, 128, 128, 2}}));

TEST(Bitmap, PixelOutsideThrows) {
  const Bitmap b = *Bitmap::create(2, 3);
  // Valid x runs from 0 to width-1, so x = 2 on a 2-wide bitmap is already outside, and row(3) is
  // outside a bitmap 3 rows high.
  EXPECT_THROW(b.pixel(2, 0), std::out_of_range);
  EXPECT_THROW(b.pixel(0, -1), std::out_of_range);
  EXPECT_THROW(b.row(3), std::out_of_range);
}

TEST(Bitmap, CairoSurfaceRoundTripIsExact) {
  for (const PixelFormat format : {PixelFormat::Rgba8Premultiplied, PixelFormat::Grey8}) {
    Bitmap b = *Bitmap::create(3, 2, format);
    unsigned char v = 7;
    // The sum wraps in unsigned char, giving a varied byte pattern in which no two neighbouring
    // bytes are equal.
    for (unsigned char& byte : b.bytes())
      byte = v += 37;
    if (format == PixelFormat::Rgba8Premultiplied) // keep every colour within its alpha
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
          const Rgba8 p = b.pixel(x, y);
          // Only the colour channels are lowered, to at most alpha; alpha keeps its byte, because
          // the comparison below is byte for byte.
          b.setPixel(x, y, {std::min(p.r, p.a), std::min(p.g, p.a), std::min(p.b, p.a), p.a});
        }
    const Result<gfx::CairoSurface> surface = b.toCairoSurface();
    ASSERT_TRUE(surface.ok());
    const Result<Bitmap> back = Bitmap::fromCairoSurface(surface->get(), format);
    ASSERT_TRUE(back.ok());
    // Both ranges are given in full, so a result of a different length also fails.
    EXPECT_TRUE(
        std::equal(b.bytes().begin(), b.bytes().end(), back->bytes().begin(), back->bytes().end()))
        << "format " << int(format);
  }
}

TEST(EnlargeBicubic, KeepsPremultipliedColourWithinAlphaAndTheEdgeColours) {
  // Clear, then opaque red: the filter overshoots near the edge, but no colour may exceed its
  // alpha and nothing may go below zero.
  auto b = gfx::Bitmap::create(4, 1);
  ASSERT_TRUE(b);
  b->setPixel(2, 0, {255, 0, 0, 255});
  b->setPixel(3, 0, {255, 0, 0, 255});
  // Source x = 0 and 1 are clear and x = 2 and 3 are opaque red, so row 1 of the 64 x 3 result
  // crosses a hard edge.
  const auto big = gfx::enlargeBicubic(*b, 64, 3);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->width(), 64);
  EXPECT_EQ(big->height(), 3);
  for (int x = 0; x < 64; ++x) {
    const gfx::Rgba8 p = big->pixel(x, 1);
    EXPECT_LE(p.r, p.a) << x;
    // Every source pixel has green 0, so green must stay exactly zero all along the row.
    EXPECT_EQ(p.g, 0) << x;
  }
  // The two ends must reproduce the edge colours exactly, with tolerance 0: clear at x = 0 and
  // opaque red at x = 63.
  EXPECT_RGBA_NEAR(*big, 0, 1, (gfx::Rgba8{0, 0, 0, 0}), 0);
  EXPECT_RGBA_NEAR(*big, 63, 1, (gfx::Rgba8{255, 0, 0, 255}), 0);
  const gfx::Rgba8 middle = big->pixel(32, 1);
  // With alpha strictly between 64 and 192, the centre of the row is partly covered rather than
  // matching either side.
  EXPECT_GT(middle.a, 64);
  EXPECT_LT(middle.a, 192) << "the edge is a gradation, not a step";
}

TEST(EnlargeBicubic, OnlyEnlargesAndKeepsGreyBitmapsGrey) {
  auto grey = gfx::Bitmap::create(3, 3, gfx::PixelFormat::Grey8);
  ASSERT_TRUE(grey);
  std::fill(grey->bytes().begin(), grey->bytes().end(), 200);
  const auto big = gfx::enlargeBicubic(*grey, 9, 9);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->format(), gfx::PixelFormat::Grey8);
  // Every source byte is 200, so any interpolated byte of the 9 x 9 result must also be 200.
  EXPECT_EQ(big->bytes()[40], 200) << "a flat picture stays flat";
  // A target narrower than the 3-wide source is refused, and so is a default-constructed bitmap
  // even with a valid target.
  EXPECT_EQ(gfx::enlargeBicubic(*grey, 2, 9).error().code, ErrorCode::BadLength);
  EXPECT_EQ(gfx::enlargeBicubic(gfx::Bitmap(), 4, 4).error().code, ErrorCode::BadLength);
}

TEST(Snapshot, CopiesThePixelsAtThatMoment) {
  Graphics g = makeGraphics(4, 4);
  g.fillRect({0, 0, 4, 4}, rgba(255, 0, 0));
  // The snapshot must keep the red even after the context is filled blue.
  const Bitmap before = pixelsOf(g);
  g.fillRect({0, 0, 4, 4}, rgba(0, 0, 255));
  EXPECT_RGBA_NEAR(before, 1, 1, (Rgba8{255, 0, 0, 255}), 0);
  EXPECT_RGBA_NEAR(pixelsOf(g), 1, 1, (Rgba8{0, 0, 255, 255}), 0);
}

TEST(Snapshot, DrawsBackUnchanged) {
  Graphics g = makeGraphics(4, 4);
  g.fillRect({0, 0, 2, 4}, rgba(255, 0, 0, 128));
  g.fillRect({2, 0, 2, 4}, rgba(0, 255, 0));
  const Bitmap picture = pixelsOf(g);
  Graphics other = makeGraphics(4, 4);
  // The snapshot has semi-transparent red on the left and opaque green on the right; drawn into a
  // fresh context of the same size, it must come back byte-identical, half-alpha columns included.
  other.drawImage(picture, {0, 0, 4, 4});
  const Bitmap copy = pixelsOf(other);
  EXPECT_TRUE(std::equal(picture.bytes().begin(), picture.bytes().end(), copy.bytes().begin(),
                         copy.bytes().end()));
}

TEST(BitmapContext, RgbWithoutAlphaStartsBlackAndStaysOpaque) {
  Graphics g = makeGraphics(4, 4, BitmapKind::Rgb);
  g.fillRect({0, 0, 2, 4}, rgba(255, 0, 0, 128));
  g.clearRect({2, 0, 2, 4});
  const Bitmap b = pixelsOf(g);
  // The Rgb kind starts as opaque black, so red at alpha 128 over it gives (128, 0, 0), and the
  // result stays opaque.
  EXPECT_RGBA_NEAR(b, 0, 0, (Rgba8{128, 0, 0, 255}), 1);
  // clearRect on this kind leaves opaque black, not transparency.
  EXPECT_RGBA_NEAR(b, 3, 0, (Rgba8{0, 0, 0, 255}), 0);
}

TEST(BitmapContext, GreyReducesColoursToLuminance) {
  Graphics g = makeGraphics(4, 4, BitmapKind::Grey);
  g.fillRect({0, 0, 2, 4}, rgba(255, 255, 255));
  g.fillRect({2, 0, 2, 4}, rgba(0, 255, 0));
  const Bitmap b = pixelsOf(g);
  ASSERT_EQ(b.format(), PixelFormat::Grey8);
  EXPECT_EQ(b.bytes()[0], 255);
  // The fourth byte of the first row lies in the green half: 0.7152 * 255 = 182.4, checked to
  // within 1.
  EXPECT_NEAR(b.bytes()[3], 182, 1); // 0.7152 of white
}

// The way artwork with transparency becomes a mask: white, the artwork, then difference
// with white inverts, so opaque dark artwork blocks and transparent areas let paint through.
TEST(ImageMask, FromAnInvertedGreyContextBlocksWhereArtworkWasOpaque) {
  Graphics grey = makeGraphics(8, 8, BitmapKind::Grey);
  grey.fillRect({0, 0, 8, 8}, rgba(255, 255, 255));
  grey.fillRect({0, 0, 4, 8}, rgba(0, 0, 0)); // opaque black artwork on the left
  grey.setBlendMode(gfx::BlendMode::Difference);
  // Difference with white turns the black left half into 255 and the white right half into 0, so
  // the checks below show that fromGrey blocks paint where the grey is 255 and lets it through
  // where it is 0.
  grey.fillRect({0, 0, 8, 8}, rgba(255, 255, 255));
  const Result<gfx::ImageMask> mask = gfx::ImageMask::fromGrey(pixelsOf(grey));
  ASSERT_TRUE(mask.ok());

  Graphics g = makeGraphics(8, 8);
  // The clip is set before the fill, so only the fill is masked.
  g.clipToMask(*mask, {0, 0, 8, 8});
  g.fillRect({0, 0, 8, 8}, rgba(0, 0, 255));
  const Bitmap b = pixelsOf(g);
  EXPECT_RGBA_NEAR(b, 1, 4, (Rgba8{0, 0, 0, 0}), 0);
  EXPECT_RGBA_NEAR(b, 6, 4, (Rgba8{0, 0, 255, 255}), 0);
}

TEST(ImageMask, OnlyGreyImagesMakeMasks) {
  // An RGBA bitmap, the default format, is refused with Unsupported rather than converted.
  const Result<gfx::ImageMask> mask = gfx::ImageMask::fromGrey(*Bitmap::create(2, 2));
  ASSERT_FALSE(mask.ok());
  EXPECT_EQ(mask.error().code, ErrorCode::Unsupported);
}

} // namespace
