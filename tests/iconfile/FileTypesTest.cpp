/*
 * Tests the icon file-type table and type detection. The table is checked for a fixed record order
 * and for its identifiers and extension rules. typeIdentifierForFile is checked on real and
 * hand-written files to show that a file's leading bytes win over its name, and that the extension
 * is the fallback. iconReader::readFile is checked to pick its decoder from the identifier it is
 * given, and to fill an Alert with the reason when a read fails.
 */
#include "IconTestSupport.h"
#include "iconfile/iconFileTypes.h"
#include "iconfile/iconReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace icontest;

namespace {

namespace fs = std::filesystem;

TEST(IconFileTypes, RecordsInDeclarationOrder) {
  std::vector<std::string> names, utis;
  for (const FileTypeRecord& r : iconFileTypes::all()) {
    names.push_back(r.name);
    utis.push_back(r.UTI);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"iconset", "icns", "Png", "ImageXTiff", "sigilcraft", "Any",
                                      "anyImage", "CustomIconSet", "WindowsIconFile"}));
  EXPECT_EQ(utis[1], "com.apple.icns");
  EXPECT_EQ(utis[8], "com.microsoft.ico");
  EXPECT_EQ(iconFileTypes::sigilcraft().UTI, "org.sigilcraft.sigilcraftDocument");
  EXPECT_TRUE(iconFileTypes::sigilcraft().exported);
  EXPECT_EQ(iconFileTypes::sigilcraft().typeCode, "SGCD");
  EXPECT_EQ(iconFileTypes::anyImage().conformsTo, "public.image");
  EXPECT_EQ(iconFileTypes::iconset().displayName, "Iconset");
  // Record positions are fixed: index 3 (TIFF) lists two extensions in this order, index 7 accepts
  // an extension written in capitals, and index 5 ("Any") matches no extension at all, not even
  // ".any".
  EXPECT_EQ(iconFileTypes::all()[3].extensionList(), (std::vector<std::string>{"tif", "tiff"}));
  EXPECT_TRUE(iconFileTypes::all()[7].matchesExtension("My.SIGILCRAFTSET"));
  EXPECT_FALSE(iconFileTypes::all()[5].matchesExtension("anything.any"));
}

TEST(IconFileTypes, ContentComesBeforeExtension) {
  std::string pattern = (fs::temp_directory_path() / "sigil-filetypes-XXXXXX").string();
  // mkdtemp overwrites the XXXXXX in place, so afterwards pattern holds the name of the new
  // directory; the ASSERT stops the test before anything is written if creation fails.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern; // private to this run
  fs::create_directories(dir / "App.iconset");
  // The ofstream is a temporary that closes at the end of its statement, so the file is complete
  // on disk before its path is handed to detection.
  const auto write = [&](const char* name, Bytes bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return (dir / name).string();
  };
  // An empty expected identifier means nothing matched. Content wins over the name: ICNS magic in
  // a .bin file and an ICO header in a .png file. With no usable data (the empty .ico, the missing
  // .icns, the directory) the name decides, and "scan.TIFF" shows that letter case is ignored.
  const struct {
    std::string file;
    std::string uti;
  } cases[] = {
      {dataPath("png2icns.icns"), "com.apple.icns"},
      {write("upper.bin", {'I', 'C', 'N', 'S', 0, 0, 0, 8}), "com.apple.icns"},
      {write("icon.png", {0, 0, 1, 0, 0, 0}), "com.microsoft.ico"},
      {dataPath("src-16.png"), "public.png"},
      {write("empty.ico", {}), "com.microsoft.ico"},
      {write("notes.txt", {'h', 'i'}), ""},
      {write("scan.TIFF", {'x'}), "public.tiff"},
      {(dir / "App.iconset").string(), "com.apple.iconset"},
      {(dir / "missing.icns").string(), "com.apple.icns"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(iconFileTypes::typeIdentifierForFile(c.file), c.uti) << c.file;
  fs::remove_all(dir);
}

TEST(IconReaderReadFile, DispatchesByTypeAndExplainsFailures) {
  iconReader::Alert alert;
  const auto icns = iconReader::readFile(dataPath("png2icns.icns"), "com.apple.icns", &alert);
  ASSERT_TRUE(icns);
  EXPECT_EQ(icns->originalFormat, "com.apple.icns");
  EXPECT_EQ(icns->count(), 5u);
  const auto ico = iconReader::readFile(dataPath("magick.ico"), "com.microsoft.ico");
  ASSERT_TRUE(ico);
  EXPECT_EQ(ico->originalFormat, "com.microsoft.ico");

  // ICO data read as ICNS fails, and the alert names the file by its last path component only.
  EXPECT_FALSE(iconReader::readFile(dataPath("magick.ico"), "com.apple.icns", &alert));
  EXPECT_EQ(alert.message, "The file \"magick.ico\" cannot be opened.");
  EXPECT_EQ(alert.informativeText, "The file data is not ICNS data.");
  EXPECT_EQ(alert.buttonCaption, "Darn");

  EXPECT_FALSE(iconReader::readFile(dataPath("src-16.png"), "public.png", &alert));
  // A PNG identifier is refused without any informative text, because readFile only opens icon
  // files.
  EXPECT_EQ(alert.informativeText, "") << "a PNG is not an icon file";

  // A file that does not exist is reported with the access-rights text, not with a "not found"
  // message.
  EXPECT_FALSE(iconReader::readFile(dataPath("nothing-here.ico"), "com.microsoft.ico", &alert));
  EXPECT_EQ(alert.informativeText, "Sigilcraft doesn't have the access rights to read this "
                                   "file. Please try opening it again.");
}

} // namespace
