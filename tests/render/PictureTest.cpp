// Multi-resolution pictures: construction, artwork lookup by name and code, opening files,
// point sizes, representation lists and the logged diagnostics.

#include "PictureTestSupport.h"
#include "PixelProbe.h"
#include "support/CapturingSink.h"

#include <fstream>

using gfx::Bitmap;
using gfx::Rgba8;

namespace {

// Writes raw bytes to a file, replacing any contents. The tests use it to plant encoded files and
// deliberately broken ones for the opener.
void writeBytes(const std::filesystem::path& path, const gfx::ByteBuffer& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Turns a brace list into a size vector so expected sizes can be written inline in EXPECT_EQ.
std::vector<DKPixelSize> sizes(std::initializer_list<DKPixelSize> list) {
  return list;
}

// The 12-pixel bitmap sets the point size. The 24-pixel one is listed first among the available
// sizes, and its representation carries 144 dpi: twice the pixels over the same points is twice 72
// dpi.
TEST(PictureConstruction, NormalAndDoubleBitmapsMakeOnePictureOfTheNormalSize) {
  const Bitmap normal = solidBitmap(12, 12, {255, 0, 0, 255});
  const Bitmap doubled = solidBitmap(24, 24, {0, 255, 0, 255});
  DKPicture picture;
  picture.constructor(&normal, &doubled);
  ASSERT_TRUE(picture.isValid());
  EXPECT_EQ(picture.width(), 12.0f);
  EXPECT_EQ(picture.height(), 12.0f);
  EXPECT_EQ(picture.availableSizes(), sizes({{24, 24}, {12, 12}}));
  EXPECT_EQ(picture.representations().front().resolution(), (gfx::ImageResolution{144, 144}));
}

// With no normal bitmap, the double bitmap's pixel dimensions, 24 x 10, become the point size as
// they are, not halved.
TEST(PictureConstruction, OnlyADoubleBitmapTakesItsPixelSizeAsPointSize) {
  const Bitmap doubled = solidBitmap(24, 10, {0, 255, 0, 255});
  DKPicture picture;
  picture.constructor(nullptr, &doubled);
  EXPECT_EQ(picture.width(), 24.0f);
  EXPECT_EQ(picture.height(), 10.0f);
}

// Both constructors leave the picture invalid when given nothing, and each logs one line, in call
// order. An invalid picture yields no pixels.
TEST(PictureConstruction, MissingImagesAreLoggedAndLeaveThePictureInvalid) {
  CapturingSink sink;
  DKPicture fromNothing;
  fromNothing.constructor(nullptr, nullptr);
  DKPicture fromNil;
  fromNil.Constructor(nullptr);
  EXPECT_FALSE(fromNothing.isValid());
  EXPECT_FALSE(fromNil.isValid());
  EXPECT_FALSE(fromNil.pictureValue().has_value());
  EXPECT_EQ(sink.lines(), (std::vector<std::string>{
                              "DKPicture.constructor no Normal Resolution image.",
                              "DKPicture.Constructor was given an incorrect pointer of NIL"}));
}

// A bitmap picture takes its pixel size as its point size. A size-only picture is valid but has no
// representations, and it renders its 40 x 30 area fully transparent.
TEST(PictureConstruction, FromABitmapAndFromASize) {
  const DKPicturePtr fromBitmap = DKPicture::initWithCGImageRef(solidBitmap(7, 3, {1, 2, 3, 255}));
  ASSERT_TRUE(fromBitmap);
  EXPECT_EQ(fromBitmap->width(), 7.0f);
  EXPECT_EQ(fromBitmap->height(), 3.0f);
  const DKPicturePtr empty = DKPicture::initWithSize(40, 30);
  ASSERT_TRUE(empty && empty->isValid());
  EXPECT_EQ(empty->width(), 40.0f);
  EXPECT_TRUE(empty->availableSizes().empty());
  const auto pixels = empty->pictureValue();
  ASSERT_TRUE(pixels.has_value());
  EXPECT_RGBA_NEAR(*pixels, 20, 15, (Rgba8{0, 0, 0, 0}), 0);
}

// --- Artwork by name.

struct NameCase {
  // The name passed to imageNamed; found says whether a picture must come back.
  const char* name;
  bool found;
};

// Makes gtest print each case as its quoted name in failure output.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << '"' << c.name << '"';
}

class ArtworkName : public ::testing::TestWithParam<NameCase> {};

// ArtworkFolder points lookups at the test artwork for the scope of the test. Each result is
// judged only as found or not found.
TEST_P(ArtworkName, IsFoundOnlyInsideTheArtworkFolder) {
  ArtworkFolder folder;
  EXPECT_EQ(DKPicture::imageNamed(GetParam().name) != nullptr, GetParam().found);
}

// Accepted names are plain or carry an extension. Rejected names differ in case, are empty or
// missing, climb out with "..", are absolute or start with a dot, even where a file exists at the
// path they would reach.
INSTANTIATE_TEST_SUITE_P(
    Names, ArtworkName,
    ::testing::Values(NameCase{"UNFS", true}, NameCase{"UNFS.png", true},
                      NameCase{"UNFS.icns", true}, NameCase{"SidebariMac", true},
                      NameCase{"unfs", false}, // names are exact
                      NameCase{"missing", false}, NameCase{"", false},
                      NameCase{"../outside", false}, // tests/data/render/outside.svg exists
                      NameCase{"../outside.svg", false}, NameCase{"artwork/../../outside", false},
                      NameCase{"/etc/passwd", false}, NameCase{"..", false},
                      NameCase{".hidden", false}));

// A name with and without its extension must open the same artwork: the same 32-point width, the
// same sizes and identical 64 x 64 pixels.
TEST(ArtworkNamed, AnExtensionFindsTheSameArtwork) {
  ArtworkFolder folder;
  const DKPicturePtr plain = DKPicture::imageNamed("UNFS");
  const DKPicturePtr withExtension = DKPicture::imageNamed("UNFS.png");
  ASSERT_TRUE(plain && withExtension);
  EXPECT_EQ(plain->width(), 32.0f);
  EXPECT_EQ(withExtension->availableSizes(), plain->availableSizes());
  const auto a = plain->pictureValue(64, 64);
  const auto b = withExtension->pictureValue(64, 64);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(std::equal(a->bytes().begin(), a->bytes().end(), b->bytes().begin()));
}

// Names come back without extensions, one per artwork and in this order, although UNFS is
// reachable under several extensions.
TEST(ArtworkNamed, ListsEveryArtworkOnce) {
  ArtworkFolder folder;
  EXPECT_EQ(DKPicture::artworkNames(),
            (std::vector<std::string>{"SidebariMac", "UNFS", "fldr", "halfblack"}));
}

// Classic codes are found with or without surrounding single quotes. An unknown code gives null,
// and so does a code that climbs out of the folder.
TEST(ArtworkNamed, ClassicCodesWithAndWithoutQuotes) {
  ArtworkFolder folder;
  for (const char* code : {"fldr", "'fldr'"}) {
    const DKPicturePtr picture = DKPicture::initWithClassicIcon(code);
    ASSERT_TRUE(picture) << code;
    EXPECT_EQ(picture->width(), 64.0f);
    EXPECT_EQ(picture->height(), 48.0f);
  }
  EXPECT_EQ(DKPicture::initWithClassicIcon("'hdsk'"), nullptr);
  EXPECT_EQ(DKPicture::initWithClassicIcon("'../outside'"), nullptr);
}

// With no folder set explicitly, the resource folder comes from the environment variable, set here
// with overwrite. Unsetting it afterwards lets the folder fall back, so later tests see the
// default.
TEST(ArtworkNamed, TheEnvironmentNamesTheDefaultFolder) {
  const std::string data = std::string(SIGIL_TEST_DATA_DIR) + "/render";
  setenv("SIGILCRAFT_RESOURCES", data.c_str(), 1);
  EXPECT_EQ(DKPicture::resourceFolder(), data);
  EXPECT_TRUE(DKPicture::imageNamed("fldr"));
  unsetenv("SIGILCRAFT_RESOURCES");
  EXPECT_NE(DKPicture::resourceFolder(), data);
}

// --- Drawings for the pixel grid of small sizes.

// Artwork "pic" in a private folder: red at full size, a green drawing for 16 pixels and a
// blue one for 32 pixels whose top-left pixel is white.
class GridDrawings : public ::testing::Test {
protected:
  // Writes the 1024-point main artwork and the pixel-grid drawings in the 16 and 32 subfolders. It
  // then points the resource folder at the temporary folder.
  void SetUp() override {
    std::filesystem::create_directories(temp.path() / "artwork/16");
    std::filesystem::create_directories(temp.path() / "artwork/32");
    write("artwork/pic.svg", svgOf(1024, "#FF0000"));
    write("artwork/16/pic.svg", svgOf(16, "#00FF00"));
    write("artwork/32/pic.svg",
          svgOf(32, "#0000FF", "<rect width=\"1\" height=\"1\" fill=\"#FFF\"/>"));
    DKPicture::setResourceFolder(temp.path().string());
  }
  // Restores the default resource folder so later tests do not look in this temporary folder once
  // it is deleted.
  void TearDown() override { DKPicture::setResourceFolder({}); }

  // Builds a square SVG of the given side filled with one colour, with any extra markup placed
  // inside the root element after the fill.
  static std::string svgOf(int side, const char* colour, const std::string& more = {}) {
    const std::string n = std::to_string(side);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n + "\" height=\"" + n +
           "\" viewBox=\"0 0 " + n + " " + n + "\"><rect width=\"" + n + "\" height=\"" + n +
           "\" fill=\"" + colour + "\"/>" + more + "</svg>";
  }
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before any lookup reads it.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(temp.path() / name) << text;
  }

  TempFolder temp;
};

// The main artwork comes first in the sizes and sets both the point width and the maximum pixel
// size. The 16 and 32 grid drawings follow it.
TEST_F(GridDrawings, AreRepresentationsAfterTheArtworkItself) {
  const DKPicturePtr picture = DKPicture::imageNamed("pic");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 1024.0f);
  EXPECT_EQ(picture->availableSizes(), sizes({{1024, 1024}, {16, 16}, {32, 32}}));
  EXPECT_EQ(picture->maximumPixelSize(), (DKPixelSize{1024, 1024}));
}

// A grid drawing is used only for a square request of exactly its size or, for the 32 drawing,
// exactly twice it. Every other size shows the red main artwork, including 24, 48, 8 and the
// non-square 32 x 16.
TEST_F(GridDrawings, ShowAtTheirOwnSizeAndDoubledAtTwiceIt) {
  const DKPicturePtr picture = DKPicture::imageNamed("pic");
  ASSERT_TRUE(picture);
  const Rgba8 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
      white{255, 255, 255, 255};
  struct Case {
    int width, height;
    Rgba8 centre;
  };
  // 32 x 32 shows the blue 32 drawing rather than the 16 drawing doubled, so an exact match wins
  // over doubling.
  for (const Case& c : {Case{16, 16, green}, Case{32, 32, blue}, Case{64, 64, blue},
                        Case{24, 24, red}, Case{48, 48, red}, Case{128, 128, red}, Case{8, 8, red},
                        Case{32, 16, red}, Case{16, 32, red}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const auto pixels = picture->pictureValue(c.width, c.height);
    ASSERT_TRUE(pixels);
    EXPECT_RGBA_NEAR(*pixels, c.width / 2, c.height / 2, c.centre, 1);
  }
  // Doubled, each pixel of the 32 drawing is a crisp 2 x 2 block.
  const auto doubled = picture->pictureValue(64, 64);
  ASSERT_TRUE(doubled);
  // Pixel (1,1) lies in the white 2 x 2 block made from the drawing's top-left pixel. Pixels (2,2)
  // and (2,0) lie just outside it, proving the doubling is not smoothed.
  EXPECT_RGBA_NEAR(*doubled, 1, 1, white, 1);
  EXPECT_RGBA_NEAR(*doubled, 2, 2, blue, 1);
  EXPECT_RGBA_NEAR(*doubled, 2, 0, blue, 1);
}

TEST_F(GridDrawings, FollowTheDevicePixelsOfTheDestination) {
  const DKPicturePtr picture = DKPicture::imageNamed("pic");
  ASSERT_TRUE(picture);
  // 16 points on a double-density context are 32 device pixels.
  auto g = gfx::Graphics::create(32, 32);
  ASSERT_TRUE(g);
  g->scale(2, 2);
  picture->drawInRect(*g, {0, 0, 16, 16});
  // After the draw, 32 x 32 device pixels count as served by a grid drawing, while 24 x 24, with
  // no drawing of that size or half of it, does not.
  EXPECT_TRUE(picture->drawsForPixelGrid(32, 32));
  EXPECT_FALSE(picture->drawsForPixelGrid(24, 24));
  EXPECT_RGBA_NEAR(pixelsOf(*g), 16, 16, (Rgba8{0, 0, 255, 255}), 1);
}

// The 16 folder holds a drawing that is 20 pixels. It is rejected with a log line naming its full
// path, and the picture keeps only the main artwork.
TEST_F(GridDrawings, ADrawingOfTheWrongSizeIsLoggedAndLeftOut) {
  write("artwork/odd.svg", svgOf(1024, "#FF0000"));
  write("artwork/16/odd.svg", svgOf(20, "#00FF00"));
  CapturingSink sink;
  const DKPicturePtr picture = DKPicture::imageNamed("odd");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->availableSizes(), sizes({{1024, 1024}}));
  EXPECT_EQ(sink.lines(), (std::vector<std::string>{"DKPicture.imageNamed \"" +
                                                    (temp.path() / "artwork/16/odd.svg").string() +
                                                    "\" is not a drawing of 16 pixels."}));
}

// The requested file name's extension is dropped and the artwork found by its base name, here with
// a single 20 x 10 representation.
TEST(CoreTypesIcon, FindsArtworkByTheFileNameWithoutExtension) {
  ArtworkFolder folder;
  const DKPicturePtr picture = DKPicture::coreTypesIcon("SidebariMac.icns");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->availableSizes(), sizes({{20, 10}}));
}

// A missing file logs its full expected path, and a resource folder without an artwork folder logs
// a separate message. Both return null, and the default folder is restored before the log is
// checked.
TEST(CoreTypesIcon, LogsAMissingFileAndAMissingFolder) {
  CapturingSink sink;
  {
    ArtworkFolder folder;
    EXPECT_EQ(DKPicture::coreTypesIcon("Nothing.icns"), nullptr);
  }
  TempFolder empty; // has no artwork folder
  DKPicture::setResourceFolder(empty.path().string());
  EXPECT_EQ(DKPicture::coreTypesIcon("SidebariMac.icns"), nullptr);
  DKPicture::setResourceFolder({});
  EXPECT_EQ(sink.lines(), (std::vector<std::string>{
                              "DKPicture.coreTypesIcon \"" + std::string(SIGIL_TEST_DATA_DIR) +
                                  "/render/artwork/Nothing.icns\" was not found.",
                              "DKPicture.coreTypesIcon Core Types resources were not "
                              "found."}));
}

// --- Opening files.

TEST(OpenFile, PNGPointSizeFollowsItsResolution) {
  // 256 x 128 pixels at 144 dpi are 128 x 64 points (pixels times 72 over dpi), while the maximum
  // pixel size stays at the pixel count.
  TempFolder temp;
  const auto path = temp.path() / "retina.png";
  writeBytes(path, *gfx::encodePNG(randomBitmap(256, 128, 3), {.dpi = {144, 144}}));
  const DKPicturePtr picture = DKPicture::open(path.string());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 128.0f);
  EXPECT_EQ(picture->height(), 64.0f);
  EXPECT_EQ(picture->maximumPixelSize(), (DKPixelSize{256, 128}));
  EXPECT_EQ(picture->resolution(), (gfx::ImageResolution{144, 144}));
}

// Each TIFF page becomes one representation, in file order, and the first page sets the point
// size.
TEST(OpenFile, EveryTIFFPageIsARepresentation) {
  TempFolder temp;
  const auto path = temp.path() / "pages.tiff";
  const std::vector<Bitmap> pages = {randomBitmap(16, 16, 1), randomBitmap(32, 32, 2)};
  writeBytes(path, *gfx::encodeTIFF(pages));
  const DKPicturePtr picture = DKPicture::open(path.string());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->availableSizes(), sizes({{16, 16}, {32, 32}}));
  EXPECT_EQ(picture->width(), 16.0f);
}

// An SVG opens as exactly one vector representation sized at its 16 points. Text named as PNG, a
// missing path, a folder and a truncated SVG all give null.
TEST(OpenFile, SVGStaysAVectorAndOtherFilesAreRefused) {
  const DKPicturePtr svg = DKPicture::open(renderDataPath("artwork/halfblack.svg"));
  ASSERT_TRUE(svg);
  ASSERT_EQ(svg->representations().size(), 1u);
  EXPECT_TRUE(svg->representations().front().isVector());
  EXPECT_EQ(svg->availableSizes(), sizes({{16, 16}}));

  TempFolder temp;
  writeBytes(temp.path() / "text.png", {'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(DKPicture::open((temp.path() / "text.png").string()), nullptr);
  EXPECT_EQ(DKPicture::open((temp.path() / "absent.png").string()), nullptr);
  EXPECT_EQ(DKPicture::open(temp.path().string()), nullptr); // a folder
  writeBytes(temp.path() / "broken.svg", {'<', 's', 'v', 'g', ' '});
  EXPECT_EQ(DKPicture::open((temp.path() / "broken.svg").string()), nullptr);
}

// Once an opener is registered for the format, it receives the file's bytes and path, and its
// picture is returned. Clearing it with nullptr brings back the throw.
TEST(OpenFile, RegisteredOpenersReadTheirFormats) {
  TempFolder temp;
  const auto path = temp.path() / "icon.icns";
  writeBytes(path, {'i', 'c', 'n', 's', 0, 0, 0, 8});
  // A program that forgot installCoreServices must not take an icon file for a broken one.
  EXPECT_THROW(DKPicture::open(path.string()), std::logic_error);
  std::string seenPath;
  DKPicture::registerOpener(gfx::ImageFormat::icns,
                            [&](std::span<const std::uint8_t> bytes, const std::string& p) {
                              seenPath = p;
                              auto picture = std::make_shared<DKPicture>();
                              Bitmap a = solidBitmap(16, 16, {1, 1, 1, 255});
                              Bitmap b = solidBitmap(32, 32, {2, 2, 2, 255});
                              picture->constructor(&a, &b);
                              // The opener returns a picture only for the 8 bytes written above,
                              // so success also shows the whole file reached it.
                              return bytes.size() == 8 ? picture : nullptr;
                            });
  const DKPicturePtr picture = DKPicture::open(path.string());
  // Cleared straight after the call, because the lambda refers to locals of this test.
  DKPicture::registerOpener(gfx::ImageFormat::icns, nullptr);
  ASSERT_TRUE(picture);
  EXPECT_EQ(seenPath, path.string());
  EXPECT_EQ(picture->availableSizes().size(), 2u);
  EXPECT_THROW(DKPicture::open(path.string()), std::logic_error) << "the opener was removed";
}

// --- Geometry.

struct ScaleCase {
  DKPixelSize from, box, expected;
};

class ScaleToSize : public ::testing::TestWithParam<ScaleCase> {};

// scaleToSize sets the point size to the largest that fits the box with the same aspect ratio,
// enlarging as well as shrinking.
TEST_P(ScaleToSize, FitsInsideTheBoxKeepingProportions) {
  const ScaleCase& c = GetParam();
  const DKPicturePtr picture = DKPicture::initWithSize(c.from.width, c.from.height);
  picture->scaleToSize(c.box.width, c.box.height);
  EXPECT_EQ(picture->width(), float(c.expected.width));
  EXPECT_EQ(picture->height(), float(c.expected.height));
}

// 200 x 50 in 100 x 100 scales by 1/2 to 100 x 25. 10 x 10 in 30 x 20 is limited by the height, a
// factor of 2, giving 20 x 20. 16 x 16 grows to 512, and a zero size stays zero.
INSTANTIATE_TEST_SUITE_P(Cases, ScaleToSize,
                         ::testing::Values(ScaleCase{{200, 50}, {100, 100}, {100, 25}},
                                           ScaleCase{{50, 200}, {100, 100}, {25, 100}},
                                           ScaleCase{{10, 10}, {30, 20}, {20, 20}},
                                           ScaleCase{{16, 16}, {512, 512}, {512, 512}},
                                           ScaleCase{{0, 0}, {10, 10}, {0, 0}}));

struct MaxSizeCase {
  std::vector<DKPixelSize> reps;
  DKPixelSize expected;
};

class MaximumPixelSize : public ::testing::TestWithParam<MaxSizeCase> {};

// A representation replaces the running maximum only when it is larger in both width and height.
// So in the second case 16 x 32 does not displace 32 x 16, and with no representations the result
// is 0 x 0.
TEST_P(MaximumPixelSize, TakesTheLastSizeLargerOnBothSides) {
  auto image = std::make_shared<DKPicture::Image>();
  for (const DKPixelSize& s : GetParam().reps)
    image->reps.push_back(DKPictureRep::bitmap(solidBitmap(s.width, s.height, {0, 0, 0, 255})));
  DKPicture picture;
  picture.Constructor(image);
  EXPECT_EQ(picture.maximumPixelSize(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaximumPixelSize,
                         ::testing::Values(MaxSizeCase{{{16, 16}, {32, 32}, {32, 16}}, {32, 32}},
                                           MaxSizeCase{{{32, 16}, {16, 32}}, {32, 16}},
                                           MaxSizeCase{{{16, 32}, {32, 64}, {64, 16}}, {32, 64}},
                                           MaxSizeCase{{}, {0, 0}}));

// Point size is pixels times the base resolution over the picture's resolution. 256 pixels at 144
// dpi give 128 points, and 100 pixels at 72 dpi stay 100. After the resolution changes to 300, the
// result is whole points.
TEST(PointSize, WholePointsAtABaseResolution) {
  const DKPicturePtr picture =
      DKPicture::initWithCGImageRef(solidBitmap(256, 100, {0, 0, 0, 255}), {144, 72});
  EXPECT_EQ(DensityKit4::pointWidth(*picture, 72), 128);
  EXPECT_EQ(DensityKit4::pointHeight(*picture, 72), 100);
  picture->setResolution(gfx::ImageResolution{300, 300});
  EXPECT_EQ(DensityKit4::pointWidth(*picture, 72), 61); // 256 / (300 / 72) = 61.44
}

} // namespace
