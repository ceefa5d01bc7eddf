/*
 * Opens whole icon files through DKPicture and checks what the picture offers: the list of pixel
 * sizes, its logical width derived from the resolution, and that dark-appearance images are not
 * counted as sizes. It also checks that a JPEG 2000 element is measured from its header without
 * decoding it. The deferred representation, once drawn, must match a direct decode.
 */
#include "IconTestSupport.h"
#include "iconfile/IconDecodeBudget.h"
#include "iconfile/JPEG2000Decoder.h"
#include "iconfile/iconReader.h"
#include "picture/DKPicture.h"

#include <gtest/gtest.h>

using namespace icontest;

namespace {

// Each file's images become the picture's pixel sizes. The .icns width of 16 equals its smallest
// listed size.
TEST(IconPictureOpener, OpenReadsEverySizeOfIconFiles) {
  const DKPicturePtr icns = DKPicture::open(dataPath("png2icns.icns"));
  ASSERT_TRUE(icns && icns->isValid());
  EXPECT_EQ(icns->availableSizes(),
            (std::vector<DKPixelSize>{{16, 16}, {32, 32}, {48, 48}, {128, 128}, {256, 256}}));
  EXPECT_EQ(icns->width(), 16.0f);

  const DKPicturePtr ico = DKPicture::open(dataPath("icotool-32bit.ico"));
  ASSERT_TRUE(ico);
  EXPECT_EQ(ico->maximumPixelSize(), (DKPixelSize{256, 256}));
  EXPECT_EQ(ico->availableSizes().size(), 4u);

  const DKPicturePtr retina = DKPicture::open(dataPath("png2icns-1024.icns"));
  ASSERT_TRUE(retina);
  // 1024 pixels at 144 dpi are 1024 × 72 / 144 = 512 points wide.
  EXPECT_EQ(retina->width(), 512.0f) << "1024 pixels at 144 dpi";
  // The dark-appearance set holds other pictures of the same sizes: not representations.
  const DKPicturePtr withDark = DKPicture::open(dataPath("dark-set.icns"));
  ASSERT_TRUE(withDark);
  EXPECT_EQ(withDark->availableSizes(), (std::vector<DKPixelSize>{{16, 16}}));
}

// The JPEG 2000 bytes sit in the pngData field. jpeg2000Size and declaredPixels read only the
// header, giving 1024 × 1024 = 1,048,576 pixels. Cutting the data to 40 bytes leaves too little
// header, so no size is found.
TEST(IconPictureOpener, AJPEG2000ElementIsMeasuredFromItsHeaderAndDecodedWhenDrawn) {
  std::vector<std::string> errors;
  const auto reader = iconReader::readICNSFile(dataPath("png2icns-1024.icns"), errors);
  ASSERT_TRUE(reader && reader->count() == 1);
  const IconElement& element = *reader->elements.front();
  ASSERT_TRUE(element.pngData && isJPEG2000Data(*element.pngData));
  EXPECT_EQ(jpeg2000Size(*element.pngData), (IconSize{1024, 1024}));
  EXPECT_EQ(IconDecodeBudget::declaredPixels(element), 1024u * 1024u) << "before decoding";
  EXPECT_FALSE(jpeg2000Size(std::span(*element.pngData).first(40))) << "a cut-off header";

  const DKPicturePtr picture = DKPicture::open(dataPath("png2icns-1024.icns"));
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->representations().size(), 1u);
  // The representation is deferred: it decodes only when pictureValue draws it. The drawing is
  // then compared with a direct decode at three sample points.
  EXPECT_TRUE(picture->representations().front().isDeferred());
  std::string failure;
  const auto decoded = decodeJPEG2000(*element.pngData, failure);
  ASSERT_TRUE(decoded) << failure;
  const std::optional<gfx::Bitmap> drawn = picture->pictureValue(1024, 1024);
  ASSERT_TRUE(drawn);
  for (const auto& [x, y] : {std::pair{0, 0}, {512, 512}, {1000, 300}})
    EXPECT_EQ(drawn->pixel(x, y), decoded->bitmap.pixel(x, y)) << x << ", " << y;
}

} // namespace
