/*
 * Checks single-bitmap export: its default settings and supported formats, the per-format image
 * properties, the files it writes for each format and compression choice, and how it fails. Each
 * export test stores a settings dictionary on a demo document's exportBitmapSettings, calls
 * exportAsBitmapImage with a quantiser, and then inspects the written file. Part of that
 * inspection reads the file in-process and part runs Pillow in a separate Python process.
 */
#include "BuildTestSupport.h"
#include "engine/IRBitmapExport.h"
#include "engine/pngQuantiser.h"

#include <gtest/gtest.h>

namespace {

using namespace buildtest;

// Builds an export settings dictionary in the same shape as the defaults, with width, height and
// dpi given as text and compress as a bool; an empty width is passed below to test the zero-size
// failure.
DictionaryPtr settings(const char* format, const char* width, const char* height, const char* dpi,
                       bool compress) {
  return Dictionary::make({{"format", format},
                           {"width", width},
                           {"height", height},
                           {"dpi", dpi},
                           {"compress", compress}});
}

TEST(IRBitmapExport, FirstSettingsArePNG1024At72WithCompression) {
  // The defaults are read back as strings because width, height and dpi are stored as text, while
  // compress is read as a bool.
  const DictionaryPtr s = IRBitmapExport::defaultSettings();
  EXPECT_EQ(s->value("format").asString(), "public.png");
  EXPECT_EQ(s->value("width").asString(), "1024");
  EXPECT_EQ(s->value("height").asString(), "1024");
  EXPECT_EQ(s->value("dpi").asString(), "72");
  EXPECT_TRUE(s->value("compress").asBool());
  EXPECT_EQ(IRBitmapExport::supportedFormats(),
            (std::vector<std::string>{"public.png", "public.tiff"}));
}

TEST(IRBitmapExport, TIFFPropertiesCarryCompressionOnlyWhenAsked) {
  const auto on = IRBitmapExport::imageProperties("public.tiff", 144, true);
  const auto off = IRBitmapExport::imageProperties("public.tiff", 144, false);
  const auto tiffOn = on->value("{TIFF}").asDictionary();
  // 5 is the standard TIFF Compression tag value for LZW, matching the tiff_lzw that Pillow
  // reports for the compressed TIFF case below.
  EXPECT_EQ(tiffOn->value("Compression").asInteger(), 5);
  EXPECT_EQ(tiffOn->value("XResolution").asInteger(), 144);
  // Without compression, the Compression key must be absent, not set to another value.
  EXPECT_FALSE(off->value("{TIFF}").asDictionary()->hasKey("Compression"));
  // A format outside supportedFormats gives an empty result, tested through its boolean
  // conversion.
  EXPECT_FALSE(IRBitmapExport::imageProperties("public.jpeg", 72, true));
}

// One parameterised export row; a colourType of 0 skips the PNG layout check, which the TIFF rows
// rely on.
struct ExportCase {
  const char* format;
  bool compress;
  const char* fileName;
  int colourType;                // of a PNG: 3 quantised (palette), 6 full colour with alpha
  const char* pillowCompression; // TIFF only
};
class BitmapExport : public ::testing::TestWithParam<ExportCase> {};

TEST_P(BitmapExport, SavesAtTheSizeAndResolutionAndQuantisesOnlyCompressedPNG) {
  const ExportCase& c = GetParam();
  auto document = openDemo();
  document->selectTarget(appTarget(*document, "MACO"));
  // 300×200 at 144 dpi is neither square nor 72 dpi, so a swapped width and height or a dropped
  // resolution shows up in Pillow's output.
  document->exportBitmapSettings = settings(c.format, "300", "200", "144", c.compress);
  TempFolder out;
  const fs::path file = out / c.fileName;
  // Export fails unless a file is produced, so the checks below stop here if it is not.
  ASSERT_TRUE(IRBitmapExport::exportAsBitmapImage(*document, file, pngQuantiser()));
  if (c.colourType) {
    EXPECT_EQ(pngLayout(readFile(file)).colourType, c.colourType);
  }
  // Pillow prints the size tuple, the rounded horizontal dpi and the compression entry, which PNG
  // lacks and so prints as None.
  const std::string info = runTool(
      "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
      "print(im.size, round(im.info['dpi'][0]), im.info.get('compression'))\" " +
      quoted(file));
  EXPECT_EQ(info, std::string("(300, 200) 144 ") + c.pillowCompression + "\n");
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapExport,
                         ::testing::Values(ExportCase{"public.png", true, "a.png", 3, "None"},
                                           ExportCase{"public.png", false, "b.png", 6, "None"},
                                           ExportCase{"public.tiff", true, "c.tiff", 0, "tiff_lzw"},
                                           ExportCase{"public.tiff", false, "d.tiff", 0, "raw"}));

// A failure gives its cause; the editor says the fixed message over it.
TEST(IRBitmapExport, ASizeOfZeroOrAnUnwritablePlaceFailsWithItsCause) {
  auto document = openDemo();
  TempFolder out;
  const pngQuantiser none;
  // An empty width counts as a size of zero and must fail without writing a file.
  document->exportBitmapSettings = settings("public.png", "", "64", "72", false);
  EXPECT_FALSE(IRBitmapExport::exportAsBitmapImage(*document, out / "zero.png", none));
  document->exportBitmapSettings = settings("public.png", "64", "64", "72", false);
  // The parent folder "no" does not exist, so the write fails with an Io error instead of creating
  // the folder.
  const auto unwritable =
      IRBitmapExport::exportAsBitmapImage(*document, out / "no" / "x.png", none);
  ASSERT_FALSE(unwritable);
  EXPECT_EQ(unwritable.error().code, ErrorCode::Io);
  // The temporary folder must still be empty, so neither failure left a partial file behind.
  EXPECT_EQ(entries(out.path()), std::set<std::string>{});
  EXPECT_EQ(IRBitmapExport::unableToSaveMessage("x.png"),
            "Unable to save the image to \"x.png\".\n\nAt this in the program, it's unable to "
            "retrieve an error code or message. Please try again and try choosing a different "
            "location or file format.");
}

} // namespace
