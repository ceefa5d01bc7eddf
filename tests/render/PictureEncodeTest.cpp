// Encoding pictures with resolution and format options, the unknown-type failure, and atomic
// saving.

#include "PictureTestSupport.h"
#include "PixelProbe.h"
#include "picture/DensityKit4.h"
#include "support/CapturingSink.h"

#include <tiffio.h>

#include <sys/stat.h>

using gfx::Bitmap;

namespace {

// Opens the written TIFF read-only with libtiff. The caller checks the result for null and must
// close it with TIFFClose.
TIFF* openTIFF(const std::filesystem::path& path) {
  return TIFFOpen(path.c_str(), "r");
}

// A single bitmap tagged 144 dpi, encoded as PNG, must come back with that resolution and its own
// 20-pixel width. The density travels in the file's metadata, not by resampling.
TEST(GetData, A144DpiPictureAsPNGStores144Dpi) {
  const DKPicturePtr picture = DKPicture::initWithCGImageRef(randomBitmap(20, 20, 1), {144, 144});
  const auto data = DensityKit4::GetDataWithOptions(*picture, "public.png", nullptr);
  ASSERT_TRUE(data.has_value());
  const auto decoded = gfx::decodePNG(*data);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->dpi, (gfx::ImageResolution{144, 144}));
  EXPECT_EQ(decoded->bitmap.width(), 20);
}

// With a 12-pixel and a 24-pixel representation, the encoder writes the 24-pixel green one. It
// tags it 144 dpi, because 24 pixels over a 12-point picture is twice 72 dpi.
TEST(GetData, TheLargestRepresentationIsEncodedAtItsResolution) {
  const Bitmap normal = solidBitmap(12, 12, {255, 0, 0, 255});
  const Bitmap doubled = solidBitmap(24, 24, {0, 255, 0, 255});
  DKPicture picture;
  picture.constructor(&normal, &doubled);
  const auto decoded = gfx::decodePNG(*DensityKit4::GetDataWithOptions(picture, "public.png", {}));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->bitmap.width(), 24);
  EXPECT_EQ(decoded->dpi, (gfx::ImageResolution{144, 144}));
  EXPECT_RGBA_NEAR(decoded->bitmap, 3, 3, (gfx::Rgba8{0, 255, 0, 255}), 0);
}

// Each case encodes the same 300 dpi bitmap as TIFF with different options. It then reads back the
// compression tag, the X resolution and the software tag.
TEST(GetData, TIFFOptionsChooseCompressionAndMetadata) {
  TempFolder temp;
  const DKPicturePtr picture = DKPicture::initWithCGImageRef(randomBitmap(9, 9, 2), {300, 300});
  struct Case {
    DictionaryPtr options;
    std::uint16_t compression;
    const char* software;
  };
  // No options mean no compression and no software tag. The compression value 5 must give LZW both
  // nested under "{TIFF}" and at the top level. The last case adds software metadata without
  // asking for compression.
  const Case cases[] = {
      {nullptr, COMPRESSION_NONE, nullptr},
      {Dictionary::make({{"{TIFF}", Dictionary::make({{"Compression", 5}})}}), COMPRESSION_LZW,
       nullptr},
      {Dictionary::make({{"Compression", 5}}), COMPRESSION_LZW, nullptr},
      {Dictionary::make({{"{TIFF}", Dictionary::make({{"Software", "Sigilcraft 1.0"},
                                                      {"HostComputer", "Linux"}})}}),
       COMPRESSION_NONE, "Sigilcraft 1.0"},
  };
  for (const Case& c : cases) {
    const auto data = DensityKit4::GetDataWithOptions(*picture, "public.tiff", c.options);
    ASSERT_TRUE(data.has_value());
    // Every case overwrites the same file. The inner block closes the stream so the bytes are
    // flushed before libtiff opens it.
    const auto path = temp.path() / "out.tiff";
    {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
    }
    TIFF* tif = openTIFF(path);
    ASSERT_NE(tif, nullptr);
    std::uint16_t compression = 0;
    float xres = 0;
    char* software = nullptr;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
    // TIFFGetField returns 1 only when the tag is present, so a missing software tag is told apart
    // from a present one.
    const bool hasSoftware = TIFFGetField(tif, TIFFTAG_SOFTWARE, &software) == 1;
    EXPECT_EQ(compression, c.compression);
    EXPECT_FLOAT_EQ(xres, 300);
    EXPECT_EQ(hasSoftware, c.software != nullptr);
    // The string is compared only when the tag exists, since software stays null otherwise.
    if (c.software && hasSoftware) {
      EXPECT_STREQ(software, c.software);
    }
    TIFFClose(tif);
  }
}

// For the same 64 x 64 picture, quality 0.1 must give less than half the bytes of quality 1.0.
TEST(GetData, JPEGQualityComesFromTheOptions) {
  const DKPicturePtr picture = DKPicture::initWithCGImageRef(randomBitmap(64, 64, 3, true));
  const auto quality = [](double q) {
    return Dictionary::make({{"kCGImageDestinationLossyCompressionQuality", q}});
  };
  const auto low = DensityKit4::GetDataWithOptions(*picture, "public.jpeg", quality(0.1));
  const auto high = DensityKit4::GetDataWithOptions(*picture, "public.jpeg", quality(1.0));
  ASSERT_TRUE(low && high);
  EXPECT_LT(low->size() * 2, high->size());
}

// A type with no encoder yields no data, one message to the user handler and one log line. The
// previous handler is restored right after the call because the installed lambda refers to the
// local vector.
TEST(GetData, AnUnknownTypeIsLoggedAndToldToTheUser) {
  CapturingSink sink;
  std::vector<std::string> told;
  const auto previous =
      DensityKit4::setUserMessageHandler([&](const std::string& text) { told.push_back(text); });
  const DKPicturePtr picture = DKPicture::initWithCGImageRef(randomBitmap(4, 4, 4));
  const auto data = DensityKit4::GetDataWithOptions(*picture, "public.heic", nullptr);
  DensityKit4::setUserMessageHandler(previous);
  EXPECT_FALSE(data.has_value());
  EXPECT_EQ(told, (std::vector<std::string>{
                      "Image Exporter failed to initalize\n\nThe reason was logged to the system "
                      "log, which can be read with \"Console\". format:\"public.heic\"."}));
  EXPECT_EQ(sink.lines(), (std::vector<std::string>{"DensityKit4.GetDataWithOptions no encoder "
                                                    "for the type \"public.heic\""}));
}

// Both a default-constructed picture and a size-only picture with no representations give no data,
// whether the options are null or empty.
TEST(GetData, InvalidPicturesGiveNothing) {
  EXPECT_FALSE(DensityKit4::GetDataWithOptions(DKPicture(), "public.png", nullptr));
  EXPECT_FALSE(DensityKit4::GetDataWithOptions(*DKPicture::initWithSize(8, 8), "public.png", {}));
}

// The target already exists with mode 0640 before the save. Afterwards it must hold the new PNG,
// keep 0640, and be the only entry in the folder, so no temporary file is left beside it.
TEST(Save, ReplacesTheFileAndLeavesNoTemporaryFiles) {
  TempFolder temp;
  const auto path = temp.path() / "icon.png";
  {
    std::ofstream old(path);
    old << "old contents";
  }
  ::chmod(path.c_str(), 0640);
  const Bitmap pixels = randomBitmap(6, 5, 5);
  ASSERT_TRUE(DensityKit4::saveWithOptions(*DKPicture::initWithCGImageRef(pixels), path.string(),
                                           "public.png", nullptr));
  const auto decoded = gfx::decodePNG(readFileBytes(path.string()));
  ASSERT_TRUE(decoded.ok());
  // The decoded pixels must equal the source bytes one for one, so the PNG round trip loses
  // nothing for this bitmap.
  EXPECT_TRUE(std::equal(decoded->bitmap.bytes().begin(), decoded->bitmap.bytes().end(),
                         pixels.bytes().begin()));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "an existing file keeps its permissions";
  // Exactly one folder entry means nothing but icon.png remains after the save.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
}

// The parent folder does not exist, so the write fails. The log line carries the system error text
// after the method name.
TEST(Save, AWriteFailureIsLoggedAndReturnsFalse) {
  CapturingSink sink;
  TempFolder temp;
  const auto path = temp.path() / "no such folder" / "icon.png";
  EXPECT_FALSE(DensityKit4::saveWithOptions(*DKPicture::initWithCGImageRef(randomBitmap(2, 2, 6)),
                                            path.string(), "public.png", nullptr));
  EXPECT_EQ(sink.lines(),
            (std::vector<std::string>{"DensityKit4.saveWithOptions No such file or directory"}));
}

// An unknown type fails before anything is written, so no file appears at the target path.
TEST(Save, AnUnknownTypeWritesNothing) {
  TempFolder temp;
  CapturingSink sink;
  const auto path = temp.path() / "icon.heic";
  EXPECT_FALSE(DensityKit4::saveWithOptions(*DKPicture::initWithCGImageRef(randomBitmap(2, 2, 7)),
                                            path.string(), "public.heic", nullptr));
  EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
