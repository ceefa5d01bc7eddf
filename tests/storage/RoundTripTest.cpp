// Save and reopen keeps every part of a document: a document with every part changed from a
// new one comes back with the same main dictionary, and an independent reader (Python's
// plistlib) finds each part in mainData.plist.
#include "StorageFixture.h"

#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"
#include "storage/IRDocumentStorage.h"
#include "storage/PropertyList.h"

#include <algorithm>
#include <cstdio>

namespace {

using RoundTrip = StorageFixture;

// Every part of a new document changed: the selected style (which keeps the user's version
// of the one left in localStyles), a local style, export options, the background, the
// editor's size, the bitmap export settings, the overview, a fill, shared texts and an image.
void changeEveryPart(IRDocument& document, const fs::path& logo) {
  // Starts from a new document, so each change below differs from what a new document holds.
  document.newFile();
  const auto styles = document.availableStyles();
  // Selecting the second available style needs at least two.
  ASSERT_GE(styles.size(), 2u);
  document.selectStyle(*styles[1]);
  document.localStyles->set("myStyle", Dictionary::make({{"ID", "myStyle"}, {"name", "Mine"}}));
  // One export option with one element at 144 dpi; the Python reader below prints "export Custom
  // 144" from it.
  document.currentTarget()->setValue(
      "exportOptions",
      DictionaryArray{Dictionary::make(
          {{"fileName", "Custom"},
           {"format", "public.png"},
           {"fileType", "public.folder"},
           {"elements", DictionaryArray{Dictionary::make(
                            {{"ID", "a.png"}, {"width", 20}, {"height", 20}, {"dpi", 144}})}}})});
  document.backgroundName = "backgroundDark";
  document.editorSize = 777;
  document.exportBitmapSettings = Dictionary::make({{"format", "public.tiff"},
                                                    {"width", 300},
                                                    {"height", 200},
                                                    {"dpi", 96},
                                                    {"compress", true}});
  document.overview = Dictionary::make({{"zoom", 2.5}});
  // A radial-gradient fill from red to blue, added to the style sheet under "myFill".
  document.styleSheet.set(
      "myFill", std::make_shared<IRFiller>("Mine", "myFill", IRKeys::fillType::radialGradient,
                                           RGBAColor{1, 0, 0, 1}, RGBAColor{0, 0, 1, 1}, 45));
  document.sharedLabelSettings->set("sharedLabel", "Round Trip");
  document.sharedLabelSettings->set("sharedFileType", "RTT");
  // The first choice is stored as "sharedLogo-001.png", the name the Python reader expects.
  ASSERT_TRUE(IRDocumentStorage::chooseImageFile(document, "sharedLogo", logo, nullptr));
}

// Renders the main dictionary as XML text, or as the failure message, so a mismatch shows readable
// text instead of stopping the test.
std::string xmlOf(const IRDocument& document) {
  const auto xml = plist::toXML(*IRDocumentStorage::mainDictionary(document));
  return xml ? *xml : "unstorable: " + xml.error().message;
}

TEST_F(RoundTrip, EveryPartChangedComesBackWhole) {
  IRDocument document;
  changeEveryPart(document, writePNG("logo.png", {10, 200, 30, 255}, 16));
  const fs::path package = folder / "Every.sigilcraft";
  ASSERT_TRUE(IRDocumentStorage::save(document, package, false));

  IRDocument reopened;
  ASSERT_TRUE(IRDocumentStorage::openFile(reopened, package));
  // Comparing the XML of both documents covers every key of the main dictionary and its order at
  // once.
  EXPECT_EQ(xmlOf(reopened), xmlOf(document));
  EXPECT_EQ(reopened.backgroundName, "backgroundDark");
  EXPECT_EQ(reopened.editorSize, 777);
  EXPECT_TRUE(reopened.localStyles->hasKey("myStyle"));
  EXPECT_EQ(reopened.localStyles->size(), document.localStyles->size());
  ASSERT_TRUE(reopened.exportBitmapSettings);
  EXPECT_EQ(reopened.exportBitmapSettings->value("format"), Value("public.tiff"));
  ASSERT_TRUE(reopened.imageStore.find("sharedLogo"));
  // The image's picture must load from the reopened package, not only its record.
  EXPECT_TRUE((*reopened.imageStore.find("sharedLogo"))->NSImage());
}

// The parts as Python's own property-list reader finds them, one per line.
constexpr const char* kReadWithPlistlib = R"PY(
import plistlib, sys
d = plistlib.load(open(sys.argv[1], 'rb'))
t = d['icons'][0]['targets'][0]
print('background', d['backgroundName'])
print('editorSize', d['editorSize'])
print('localStyles', ' '.join(sorted(d['localStyles'])))
print('bitmap', d['exportBitmapSettings']['format'], d['exportBitmapSettings']['width'])
print('overview', d['overview']['zoom'])
print('export', t['exportOptions'][0]['fileName'], t['exportOptions'][0]['elements'][0]['dpi'])
print('label', d['sharedLabelSettings']['sharedLabel'])
print('fill', [f['ID'] for f in d['styleSheet'] if f['ID'] == 'myFill'][0])
print('image', d['imageStore'][0]['bundleFileName'])
)PY";

TEST_F(RoundTrip, AnIndependentReaderFindsEveryPart) {
  IRDocument document;
  changeEveryPart(document, writePNG("logo.png", {10, 200, 30, 255}, 16));
  const fs::path package = folder / "Every.sigilcraft";
  ASSERT_TRUE(IRDocumentStorage::save(document, package, false));
  const fs::path script = folder / "read.py";
  writeText(script, kReadWithPlistlib);
  // Both paths are put in single quotes for the shell that popen starts.
  const std::string command =
      "/usr/bin/python3 '" + script.string() + "' '" + (package / "mainData.plist").string() + "'";
  std::string output;
  // If the pipe cannot be started, the output stays empty and the final comparison fails.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    // Reads until fread returns 0, so output longer than the buffer is kept whole.
    while (const size_t n = fread(buffer, 1, sizeof buffer, pipe))
      output.append(buffer, n);
    // A non-zero exit from the script fails the test and shows what it printed.
    ASSERT_EQ(pclose(pipe), 0) << output;
  }
  // The expected local style IDs are taken from the document and sorted, matching the script's
  // `sorted()`.
  std::vector<std::string> ids;
  for (const auto& [id, style] : *document.localStyles)
    ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  std::string styles;
  for (const std::string& id : ids)
    styles += (styles.empty() ? "" : " ") + id;
  // "777.0" shows that the editor size is stored as a real, while the bitmap width of 300 stays an
  // integer.
  EXPECT_EQ(output, "background backgroundDark\n"
                    "editorSize 777.0\n"
                    "localStyles " +
                        styles +
                        "\n"
                        "bitmap public.tiff 300\n"
                        "overview 2.5\n"
                        "export Custom 144\n"
                        "label Round Trip\n"
                        "fill myFill\n"
                        "image sharedLogo-001.png\n");
}

} // namespace
