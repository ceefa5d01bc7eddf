// The gallery's sheet of every style at small sizes.
#include "cli/commands.h"
#include "codec/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(GallerySmallSizes, OneCellPerStyleOnLightAndDarkWithEachIconDrawn) {
  std::string pattern = (fs::temp_directory_path() / "sigil-gallery-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  std::ostringstream out, err;
  const int status = runCommandLine({"gallery", "-o", folder.string()}, out, err);
  ASSERT_EQ(status, 0) << err.str();
  EXPECT_NE(out.str().find("small.png"), std::string::npos) << out.str();

  std::ifstream in(folder / "small.png", std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  fs::remove_all(folder);
  const auto sheet = gfx::decodePNG(bytes);
  ASSERT_TRUE(sheet) << "small.png is a PNG";
  const gfx::Bitmap& b = sheet->bitmap;
  // 51 styles, six to a row: nine rows of cells 316 wide, 152 high plus captions.
  EXPECT_EQ(b.width(), 6 * 316 + 32);
  EXPECT_EQ(b.height(), 9 * (152 + 40 + 16) + 32);

  // The first cell (the blank macOS style: the logo alone), 300 pixels wide and centred in its
  // column, starts at (24, 16): a white strip, then a dark one 150 pixels to the right, each
  // with the 16, 32 and 64 pixel icons 6 pixels from the top, 8 pixels apart, bottoms aligned.
  const int left = 16 + (316 - 300) / 2, top = 16;
  const auto at = [&b](int x, int y) { return b.unpremultipliedPixel(x, y); };
  EXPECT_EQ(at(left + 2, top + 2).r, 255) << "light strip";
  EXPECT_LT(at(left + 150 + 2, top + 2).r, 40) << "dark strip";
  for (const int strip : {0, 150}) {
    const gfx::Rgba8 background = at(left + strip + 2, top + 2);
    const struct {
      int left, size;
    } icons[] = {{6, 16}, {6 + 16 + 8, 32}, {6 + 16 + 8 + 32 + 8, 64}};
    for (const auto& icon : icons) {
      // The top petal of the example logo, a third of the way down.
      const gfx::Rgba8 petal =
          at(left + strip + icon.left + icon.size / 2, top + 6 + 64 - icon.size * 2 / 3);
      EXPECT_TRUE(petal.r != background.r || petal.g != background.g || petal.b != background.b)
          << "the " << icon.size << " pixel icon is drawn on strip " << strip;
    }
  }
}

} // namespace
