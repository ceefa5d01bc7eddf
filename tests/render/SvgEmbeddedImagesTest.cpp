// Pictures embedded in SVG as data URLs: their declared sizes are checked before the SVG
// library decodes them, so a small file cannot make us decode a gigantic bitmap.
#include "picture/SvgEmbeddedImages.h"
#include "codec/ImageCodec.h"
#include "gfx/Bitmap.h"
#include "picture/DKPicture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Standard base64: every 3 input bytes become 4 digits. A final group of 1 byte ends in "==", and
// a final group of 2 bytes ends in one "=".
std::string base64(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Bytes past the end count as zero, so the last group's bits can still be formed.
    const unsigned b0 = bytes[i], b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0,
                   b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    const unsigned bits = (b0 << 16) | (b1 << 8) | b2;
    out += digits[(bits >> 18) & 63];
    out += digits[(bits >> 12) & 63];
    // With one trailing byte, i + 1 is not below the size, so the third and fourth digits become
    // '='.
    out += i + 1 < bytes.size() ? digits[(bits >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[bits & 63] : '=';
  }
  return out;
}

std::string percentEncoded(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Room for '%', two hex digits and the terminating null.
  char hex[4];
  for (const std::uint8_t b : bytes) {
    // Every byte is escaped, letters too, as '%' and two upper-case hex digits.
    std::snprintf(hex, sizeof hex, "%%%02X", b);
    out += hex;
  }
  return out;
}

// A real 4 x 4 red PNG.
std::vector<std::uint8_t> redPNG() {
  auto bitmap = gfx::Bitmap::create(4, 4).value();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      bitmap.setPixel(x, y, {255, 0, 0, 255});
  return gfx::encodePNG(bitmap).value();
}

// Only the signature and the header chunk: a PNG that declares its size and holds nothing.
std::vector<std::uint8_t> pngHeader(std::uint32_t width, std::uint32_t height) {
  // PNG signature, then the first chunk's length 13 and its type IHDR; width and height follow,
  // each as 4 big-endian bytes.
  std::vector<std::uint8_t> b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (const std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8)
      b.push_back(std::uint8_t(v >> shift));
  // Bit depth 8 and colour type 6, then three zero method bytes, then four zero bytes that close
  // the chunk. No image data follows.
  b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return b;
}

// A JPEG whose frame header declares the size, after an application segment.
std::vector<std::uint8_t> jpegHeader(std::uint16_t width, std::uint16_t height) {
  // Start of image, then an APP0 segment of length 4 that a reader must skip, then a baseline
  // frame header with precision 8 and the height before the width, each big-endian.
  return {0xFF,
          0xD8,
          0xFF,
          0xE0,
          0,
          4,
          'J',
          'F',
          0xFF,
          0xC0,
          0,
          11,
          8,
          std::uint8_t(height >> 8),
          std::uint8_t(height),
          std::uint8_t(width >> 8),
          std::uint8_t(width),
          3,
          1,
          0x11,
          0};
}

std::string svgWith(const std::vector<std::string>& urls) {
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg' "
                     "xmlns:xlink='http://www.w3.org/1999/xlink' width='8' height='8'>";
  for (const std::string& url : urls)
    text += "<image width='8' height='8' xlink:href='" + url + "'/>";
  return text + "</svg>";
}

std::string pngURL(const std::vector<std::uint8_t>& png) {
  return "data:image/png;base64," + base64(png);
}

struct EmbeddedCase {
  const char* name;
  std::string svg;
  bool accepted;
  // Compared exactly with the refusal's message, so its wording and numbers matter.
  std::string message; // of the refusal
};

class SvgEmbedded : public ::testing::TestWithParam<EmbeddedCase> {};

TEST_P(SvgEmbedded, DeclaredSizesAreCheckedBeforeDecoding) {
  const EmbeddedCase& c = GetParam();
  // A view over the SVG text's bytes, with no copy.
  const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(c.svg.data()),
                                            c.svg.size()};
  const auto checked = svgEmbeddedImages::checkEmbeddedImages(bytes);
  ASSERT_EQ(checked.ok(), c.accepted);
  if (!c.accepted) {
    EXPECT_EQ(checked.error().message, c.message);
    // A refused SVG must also fail to open, so the check stands in front of decoding.
    EXPECT_EQ(DKPicture::openData(bytes, "hostile.svg"), nullptr);
  }
}

// notAPicture is accepted because only picture data is checked. In tooManyPixelsInAll, each 5000 x
// 5000 picture is under 16384 a side, but 2 × 25000000 = 50000000 pixels exceeds the 40000000
// allowed in all.
INSTANTIATE_TEST_SUITE_P(
    Embedded, SvgEmbedded,
    ::testing::Values(
        EmbeddedCase{"smallPNG", svgWith({pngURL(redPNG())}), true, ""},
        EmbeddedCase{"percentEncodedPNG", svgWith({"data:image/png," + percentEncoded(redPNG())}),
                     true, ""},
        EmbeddedCase{"notAPicture", svgWith({"data:text/plain;base64,aGVsbG8="}), true, ""},
        EmbeddedCase{"hugePNG", svgWith({pngURL(pngHeader(30000, 30000))}), false,
                     "an embedded picture of 30000 x 30000 pixels (at most 16384 a side)"},
        EmbeddedCase{"tallJPEG",
                     svgWith({"data:image/jpeg;base64," + base64(jpegHeader(100, 20000))}), false,
                     "an embedded picture of 100 x 20000 pixels (at most 16384 a side)"},
        EmbeddedCase{"unreadableFormat", svgWith({"data:image/bmp;base64,Qk0AAAAA"}), false,
                     "an embedded picture whose size cannot be read (image/bmp;base64)"},
        EmbeddedCase{"tooManyPixelsInAll",
                     svgWith({pngURL(pngHeader(5000, 5000)), pngURL(pngHeader(5000, 5000))}), false,
                     "embedded pictures of more than 40000000 pixels in all"},
        EmbeddedCase{"hugePNGInsideAnEmbeddedSVG",
                     svgWith({"data:image/svg+xml;base64," + base64([] {
                                // The check looks inside an SVG embedded as a data URL, and the
                                // refusal names the inner picture.
                                const std::string inner =
                                    svgWith({pngURL(pngHeader(30000, 30000))});
                                return std::vector<std::uint8_t>(inner.begin(), inner.end());
                              }())}),
                     false, "an embedded picture of 30000 x 30000 pixels (at most 16384 a side)"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SvgEmbedded, AnAcceptedPictureStillDraws) {
  const std::string svg = svgWith({pngURL(redPNG())});
  const auto picture = DKPicture::openData(
      {reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()}, "logo.svg");
  ASSERT_TRUE(picture);
  // The red PNG fills the 8 x 8 canvas, so the middle pixel (4, 4) must be opaque red.
  const auto pixels = picture->representations().front().render(8, 8);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->pixel(4, 4), (gfx::Rgba8{255, 0, 0, 255}));
}

} // namespace
