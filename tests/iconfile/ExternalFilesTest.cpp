// Files written by independent tools (see tests/data/iconfile/make_fixtures.sh) read back as
// the pictures they were made from.
#include "IconTestSupport.h"
#include "iconfile/iconReader.h"

#include <gtest/gtest.h>

using namespace icontest;

namespace {

// One element the file must contain, in file order, with the picture it must decode to.
struct ExpectedElement {
  std::string identifier;
  int size;
  std::string source; // the PNG the element was made from
  int tolerance;      // JPEG 2000 may move a value slightly; -1: resampled by the tool, size only
  // The horizontal resolution the decoded picture must report, compared exactly.
  double dpi;
};

struct ExternalFile {
  std::string file;
  bool isICNS;
  std::vector<ExpectedElement> elements;
};

std::ostream& operator<<(std::ostream& out, const ExternalFile& f) {
  return out << f.file;
}

class ExternalFileRead : public ::testing::TestWithParam<ExternalFile> {};

// Reads the fixture and requires exactly the listed elements in order. For each one it checks the
// identifier, decoded width and dpi. Unless the tolerance is -1, it also compares every pixel with
// the source PNG.
TEST_P(ExternalFileRead, EveryElementMatchesItsSource) {
  const ExternalFile& f = GetParam();
  std::vector<std::string> errors;
  const auto reader = f.isICNS ? iconReader::readICNSFile(dataPath(f.file), errors)
                               : iconReader::readICOFile(dataPath(f.file), errors);
  // Shows the first error, if any, when the file is refused.
  ASSERT_TRUE(reader) << (errors.empty() ? "" : errors.front());
  ASSERT_EQ(reader->count(), f.elements.size());
  for (std::size_t i = 0; i < f.elements.size(); ++i) {
    const ExpectedElement& e = f.elements[i];
    SCOPED_TRACE(e.identifier);
    IconElement& element = *reader->elements[i];
    EXPECT_EQ(element.identifierText(), e.identifier);
    const IconPicturePtr picture = IconIO::pictureValue(element);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), e.size);
    EXPECT_EQ(picture->dpi.x, e.dpi);
    // A -1 tolerance checks only the identifier, size and dpi.
    if (e.tolerance < 0)
      continue;
    const IconPicturePtr source = loadPNG(e.source);
    EXPECT_TRUE(picturesMatch(picture.get(), source.get(), e.tolerance));
  }
}

// Each case names one fixture file and, in file order, every element it must hold. A tolerance of
// 0 requires exact pixels; 1 or 2 allows that much difference per value.
INSTANTIATE_TEST_SUITE_P(
    IndependentTools, ExternalFileRead,
    ::testing::Values(
        ExternalFile{"png2icns.icns",
                     true,
                     {{"is32", 16, "src-16.png", 1, 72},
                      {"il32", 32, "src-32.png", 1, 72},
                      {"ih32", 48, "src-48.png", 1, 72},
                      {"it32", 128, "src-128.png", 1, 72},
                      {"ic08", 256, "src-256.png", 2, 72}}},
        ExternalFile{"png2icns-1024.icns", true, {{"ic10", 1024, "src-1024.png", 2, 144}}},
        ExternalFile{"icotool-32bit.ico",
                     false,
                     {{"16", 16, "src-16.png", 1, 72},
                      {"32", 32, "src-32.png", 1, 72},
                      {"48", 48, "src-48.png", 1, 72},
                      {"256", 256, "src-256.png", 1, 72}}},
        ExternalFile{"icotool-8bit.ico",
                     false,
                     {{"16", 16, "pal-16.png", 0, 72}, {"32", 32, "pal-32.png", 0, 72}}},
        ExternalFile{"icotool-4bit.ico",
                     false,
                     {{"16", 16, "pal-16.png", 0, 72}, {"32", 32, "pal-32.png", 0, 72}}},
        ExternalFile{"icotool-1bit.ico",
                     false,
                     {{"16", 16, "mono-16.png", 0, 72}, {"32", 32, "mono-32.png", 0, 72}}},
        ExternalFile{"magick.ico",
                     false,
                     {{"16", 16, "src-16.png", 1, 72},
                      {"32", 32, "src-32.png", 1, 72},
                      {"48", 48, "src-48.png", 1, 72},
                      {"256", 256, "src-256.png", 1, 72}}},
        ExternalFile{
            "pillow.ico",
            false,
            {{"16", 16, "", -1, 72}, {"32", 32, "", -1, 72}, {"256", 256, "src-256.png", 0, 72}}},
        ExternalFile{"pillow.icns",
                     true,
                     {{"ic07", 128, "", -1, 72},
                      {"ic08", 256, "", -1, 72},
                      {"ic09", 512, "", -1, 72},
                      {"ic10", 1024, "src-1024.png", 0, 144},
                      {"ic11", 32, "", -1, 144},
                      {"ic12", 64, "", -1, 144},
                      {"ic13", 256, "", -1, 144},
                      {"ic14", 512, "", -1, 144}}}),
    [](const auto& param) {
      // Turns the file name into a test name: every character that is not a letter or digit
      // becomes '_', so "png2icns-1024.icns" becomes "png2icns_1024_icns".
      std::string name = param.param.file;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
          c = '_';
      return name;
    });

} // namespace
