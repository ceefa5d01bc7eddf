#include "IconTestSupport.h"
#include "picture/DKPicture.h"

#include <gtest/gtest.h>

using namespace icontest;

namespace {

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
  EXPECT_EQ(retina->width(), 512.0f) << "1024 pixels at 144 dpi";
}

} // namespace
