/*
 * Checks how IRDocumentStorage saves, opens and restores whole documents, starting from a fresh
 * document the fixture makes for each test. renderAll draws every target of every icon into 64 by
 * 64 bitmaps, and firstDifference compares two of them byte by byte. Together they show that a
 * save and reopen changes no pixel. Further tests edit the stored mainData.plist by hand to check
 * how missing icon kinds and fills are read. Others cover saving to a second place, failed writes,
 * documents from a newer build, and the auto-save record of an untitled document.
 */
#include "StorageFixture.h"

#include <fstream>

#include "gfx/graphics.h"
#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "picture/DKPicture.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"
#include "storage/IRDocumentStorage.h"
#include "storage/applicationIdentity.h"
#include "storage/documentPackage.h"
#include "support/CapturingSink.h"

#include <algorithm>

namespace {

// Every target of every icon rendered at 64 pixels, in order.
std::vector<gfx::Bitmap> renderAll(IRDocument& document) {
  // Options are prepared per target, in build mode, for a 64 by 64 area at 72, and the target is
  // set before each one is drawn.
  std::vector<gfx::Bitmap> out;
  for (const auto& icon : document.icons())
    for (const auto& target : icon->allTargets()) {
      auto options =
          IRRenderer::prepareOptions(document, IRKeys::renderingMode::build, {0, 0, 64, 64}, 72);
      options->target = target;
      auto graphics = std::move(gfx::Graphics::create(64, 64).value());
      IRRenderer::drawIcon(graphics, *options);
      out.push_back(graphics.snapshot().value());
    }
  return out;
}

size_t firstDifference(const gfx::Bitmap& a, const gfx::Bitmap& b) {
  const auto x = a.bytes(), y = b.bytes();
  // std::mismatch gives the first differing position. When all bytes match it is the end of a, so
  // the result equals a's length, which is what the round-trip test expects.
  return size_t(std::mismatch(x.begin(), x.end(), y.begin(), y.end()).first - x.begin());
}

struct DocumentStorage : StorageFixture {
  IRDocument document;
  void SetUp() override {
    StorageFixture::SetUp();
    // newFile gives each test a new, unsaved document to change and save.
    document.newFile();
  }
  fs::path mainData(const fs::path& package) { return package / "mainData.plist"; }
};

TEST_F(DocumentStorage, SavedAndReopenedEveryTargetRendersPixelIdentical) {
  ASSERT_TRUE(IRDocumentStorage::chooseImageFile(
      document, "sharedLogo", writePNG("logo.png", {200, 40, 40, 255}, 32), nullptr));
  document.sharedLabelSettings->set("sharedLabel", "Round trip");
  document.styleSheet.find("solidWhite")->get()->setPrimaryColor(RGBAColor{0.2, 0.6, 0.9, 1});
  const std::vector<gfx::Bitmap> before = renderAll(document);
  ASSERT_FALSE(before.empty());
  const fs::path file = folder / "Design.sigilcraft";
  ASSERT_TRUE(IRDocumentStorage::save(document, file, false));
  // A full save writes the information files, the main dictionary, both preview pictures and the
  // chosen logo under its stored name.
  for (const char* entry :
       {"Info.plist", "PkgInfo", "Sigilcraft document.txt", "mainData.plist",
        "QuickLook/Thumbnail.jpeg", "QuickLook/Preview.jpeg", "sharedLogo-001.png"})
    EXPECT_TRUE(fs::exists(file / entry)) << entry;

  IRDocument reopened;
  ASSERT_TRUE(IRDocumentStorage::openFile(reopened, file));
  const std::vector<gfx::Bitmap> after = renderAll(reopened);
  ASSERT_EQ(after.size(), before.size());
  // Equal images give firstDifference the full byte count; otherwise the message reports where
  // they first differ.
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(firstDifference(before[i], after[i]), before[i].bytes().size())
        << "target " << i << " differs at byte " << firstDifference(before[i], after[i]);

  // Reading and writing again gives the same file: nothing is lost or invented.
  ASSERT_TRUE(IRDocumentStorage::save(reopened, folder / "Again.sigilcraft", false));
  EXPECT_EQ(readText(mainData(folder / "Again.sigilcraft")), readText(mainData(file)));
}

TEST_F(DocumentStorage, MissingIconKindsAreCompletedFromTheTemplates) {
  const fs::path file = folder / "Two.sigilcraft";
  ASSERT_TRUE(IRDocumentStorage::save(document, file, true));
  auto main = documentPackage::readDictionary(mainData(file), "test");
  // Only the first two stored icons are kept, and they are swapped.
  const DictionaryArray all = *main->value("icons").asArray();
  main->set("icons", DictionaryArray{all[1], all[0]}); // folder, application
  ASSERT_TRUE(documentPackage::writeDictionary(*main, mainData(file), "test"));

  IRDocument reopened;
  ASSERT_TRUE(IRDocumentStorage::openFile(reopened, file));
  std::vector<std::int64_t> types;
  for (const auto& icon : reopened.icons())
    types.push_back(std::int64_t(icon->type()));
  // The two stored icons come first in their stored order, as types 1 and 0, and the four missing
  // kinds follow as 2, 3, 5, 4.
  EXPECT_EQ(types, (std::vector<std::int64_t>{1, 0, 2, 3, 5, 4}));
  EXPECT_EQ(reopened.icons()[0]->ID(), all[1]->value("ID").asString());
  std::set<std::string> ids;
  for (const auto& icon : reopened.icons())
    ids.insert(icon->ID());
  EXPECT_EQ(ids.size(), 6u) << "completed icons get new IDs";
  for (const auto& base : IRKeys::baseIcons())
    EXPECT_FALSE(ids.count(base->ID()));
  // After opening, the first icon and its first target are the current ones.
  EXPECT_EQ(reopened.currentIcon(), reopened.icons()[0]);
  EXPECT_EQ(reopened.currentTarget(), reopened.icons()[0]->target(0));
}

TEST_F(DocumentStorage, FillTableIsKeyedByEachFillsIDWhateverTheOrder) {
  const fs::path file = folder / "Fills.sigilcraft";
  ASSERT_TRUE(IRDocumentStorage::save(document, file, true));
  auto main = documentPackage::readDictionary(mainData(file), "test");
  DictionaryArray fills = *main->value("styleSheet").asArray();
  std::reverse(fills.begin(), fills.end());
  // The fill without an ID is left out, so the reopened sheet holds one fewer. With n stored
  // fills, fills.size() is n + 1, and n are expected.
  fills.push_back(Dictionary::make({{"name", "no ID"}}));
  main->set("styleSheet", fills);
  ASSERT_TRUE(documentPackage::writeDictionary(*main, mainData(file), "test"));
  IRDocument reopened;
  ASSERT_TRUE(IRDocumentStorage::openFile(reopened, file));
  EXPECT_EQ(reopened.styleSheet.size(), fills.size() - 1);
  for (const auto& [id, fill] : reopened.styleSheet)
    EXPECT_EQ(fill->ID(), id);
}

TEST_F(DocumentStorage, SavingToASecondPlaceLeavesTheFirstUntouched) {
  ASSERT_TRUE(IRDocumentStorage::chooseImageFile(document, "sharedLogo",
                                                 writePNG("a.png", {0, 0, 255, 255}), nullptr));
  const fs::path first = folder / "First.sigilcraft", second = folder / "Second.sigilcraft";
  ASSERT_TRUE(IRDocumentStorage::save(document, first, false));
  const std::string firstMain = readText(mainData(first));
  document.sharedLabelSettings->set("sharedLabel", "Changed");
  ASSERT_TRUE(IRDocumentStorage::save(document, second, false));
  EXPECT_EQ(readText(mainData(first)), firstMain);
  EXPECT_TRUE(fs::exists(second / "sharedLogo-001.png")) << "images travel with the document";
  document.sharedLabelSettings->set("sharedLabel", "Later");
  // After a save to another place, the document's package is the new one, so the following save
  // writes there and the first package stays as it was.
  ASSERT_EQ(document.docPkg->packageFile(), second) << "the document continues at its new place";
  ASSERT_TRUE(IRDocumentStorage::save(document, document.docPkg->packageFile(), false));
  EXPECT_EQ(readText(mainData(first)), firstMain);
  EXPECT_NE(readText(mainData(second)).find("Later"), std::string::npos);
}

// The document is safe once its dictionary is written: pictures that cannot be written besides
// it make a warning, not a failed save.
TEST_F(DocumentStorage, PreviewPicturesThatCannotBeWrittenAreAWarningOfASavedDocument) {
  const fs::path file = folder / "Previews.sigilcraft";
  ASSERT_TRUE(IRDocumentStorage::save(document, file, false));
  // A plain file where the preview folder belongs makes writing the preview pictures fail.
  fs::remove_all(file / "QuickLook");
  { std::ofstream(file / "QuickLook") << "a file where the folder belongs"; }
  document.sharedLabelSettings->set("sharedLabel", "Kept");
  document.setChanged(true);
  const auto saved = IRDocumentStorage::save(document, file, false);
  ASSERT_TRUE(saved) << saved.error().text();
  ASSERT_EQ(saved->warnings.size(), 1u);
  EXPECT_NE(saved->warnings[0].find("preview pictures"), std::string::npos) << saved->warnings[0];
  // The dictionary was written, so the save counts as done: the change flag is cleared and the new
  // label is stored.
  EXPECT_FALSE(document.isChanged());
  EXPECT_NE(readText(mainData(file)).find("Kept"), std::string::npos);
}

// A place where no package can be made is said in the user's words.
TEST_F(DocumentStorage, APlaceWithoutRoomForAPackageIsAPlacementError) {
  // No folder can be made under /proc, so package creation fails and is reported as a placement
  // error with a fixed message.
  const auto saved = IRDocumentStorage::save(document, "/proc/no-such-place/Doc.sigilcraft", false);
  ASSERT_FALSE(saved);
  EXPECT_TRUE(IRDocumentStorage::isPlacementError(saved.error()));
  EXPECT_EQ(saved.error().message, "Unable to save the document here, please try elsewhere.");
}

TEST_F(DocumentStorage, AValueThatCannotBeStoredFailsTheSave) {
  const fs::path file = folder / "Bad.sigilcraft";
  ASSERT_TRUE(IRDocumentStorage::save(document, file, false));
  const std::string good = readText(mainData(file));
  document.sharedLabelSettings->set("sharedLabel", Value());
  document.setChanged(true);
  CapturingSink sink;
  // The failed conversion is logged first. It leaves the saved dictionary as it was and keeps the
  // document marked changed.
  EXPECT_FALSE(IRDocumentStorage::save(document, file, false));
  ASSERT_FALSE(sink.lines().empty());
  EXPECT_EQ(sink.lines()[0],
            "IRDocumentStorage.save failed to convert the dictionary to a NSDictionary.");
  EXPECT_EQ(readText(mainData(file)), good);
  EXPECT_TRUE(document.isChanged());
}

TEST_F(DocumentStorage, ANewerBuildIsAskedAboutAndCancelOpensNothing) {
  const fs::path file = folder / "Newer.sigilcraft";
  const applicationIdentity saved = applicationIdentity::current();
  // The document is saved as if by a build number 100 higher, with version text 9.9. The real
  // identity is put back before opening.
  applicationIdentity::current().buildNumber = saved.buildNumber + 100;
  applicationIdentity::current().versionText = "9.9";
  ASSERT_TRUE(IRDocumentStorage::save(document, file, false));
  applicationIdentity::current() = saved;

  std::vector<std::string> asked;
  bool answer = false;
  IRDocument reopened;
  // The callback records the question and explanation it is shown and returns whatever answer
  // holds at that moment.
  const auto openAnyway = [&](const std::string& message, const std::string& explanation) {
    asked = {message, explanation};
    return answer;
  };
  const auto declined = IRDocumentStorage::openFile(reopened, file, openAnyway);
  ASSERT_FALSE(declined);
  // Declining gives a Cancelled error and leaves the document empty.
  EXPECT_EQ(declined.error().code, ErrorCode::Cancelled) << "the user chose: nothing to tell";
  EXPECT_TRUE(reopened.icons().empty());
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(
      asked[0],
      "The document \"Newer.sigilcraft\" was created with a newer version of \"Sigilcraft\".");
  EXPECT_EQ(asked[1], "Version 9.9 of Sigilcraft was used to create this document, it may not be "
                      "compatible with version " +
                          saved.versionText +
                          ". Please use the newer version to edit this document.");
  answer = true;
  // With answer set to true, the same package opens with all six icons.
  EXPECT_TRUE(IRDocumentStorage::openFile(reopened, file, openAnyway));
  EXPECT_EQ(reopened.icons().size(), 6u);
}

TEST_F(DocumentStorage, AnUntitledDocumentAutoSavesAndComesBackChanged) {
  document.sharedLabelSettings->set("sharedLabel", "Unsaved work");
  // For an untitled document, storeData writes a temporary package under the data home's Auto Save
  // folder. It returns a record that names the package by temporaryDocumentID.
  const DictionaryPtr record = IRDocumentStorage::storeData(document);
  ASSERT_TRUE(record);
  const std::string id = record->value("temporaryDocumentID").toString("");
  const fs::path temporary = testDataHome() / "Sigilcraft" / "Auto Save" / (id + ".sigilcraft");
  EXPECT_TRUE(fs::exists(mainData(temporary))) << temporary;

  IRDocument restored;
  // restoreData reads the temporary package back and marks the document as changed.
  IRDocumentStorage::restoreData(restored, record);
  EXPECT_TRUE(restored.isChanged());
  EXPECT_EQ(restored.sharedLabelSettings->value("sharedLabel"), Value("Unsaved work"));
  EXPECT_EQ(restored.temporaryDocumentID, id);

  // A real save moves the temporary package to the trash and clears its ID and the change flag.
  // After that, storeData gives no record.
  ASSERT_TRUE(IRDocumentStorage::save(restored, folder / "Kept.sigilcraft", false));
  EXPECT_FALSE(fs::exists(temporary)) << "the temporary package goes to the trash";
  EXPECT_TRUE(fs::exists(testDataHome() / "Trash" / "files" / (id + ".sigilcraft")));
  EXPECT_TRUE(restored.temporaryDocumentID.empty());
  EXPECT_FALSE(restored.isChanged());
  EXPECT_FALSE(IRDocumentStorage::storeData(restored))
      << "a document with a file has no restoration record";
}

// line is the expected start of the last log line; the missing case ends with text this check does
// not fix.
struct RestoreCase {
  const char* name;
  DictionaryPtr record;
  std::string line;
};

class RestoreRecords : public StorageFixture, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreRecords, BadRecordsAreLoggedAndOpenNothing) {
  IRDocument document;
  CapturingSink sink;
  IRDocumentStorage::restoreData(document, GetParam().record);
  ASSERT_FALSE(sink.lines().empty());
  EXPECT_EQ(sink.lines().back().substr(0, GetParam().line.size()), GetParam().line);
  EXPECT_TRUE(document.icons().empty());
  EXPECT_FALSE(document.isChanged());
}

// The cases cover a null record, a record without the ID, an ID holding path parts, and an ID
// whose package does not exist.
INSTANTIATE_TEST_SUITE_P(
    Records, RestoreRecords,
    ::testing::Values(
        RestoreCase{"none", nullptr, "IRDocumentStorage.restoreData no DATA!"},
        RestoreCase{"noID", Dictionary::make(),
                    "IRDocumentStorage.restoreData temporary document ID is nil"},
        RestoreCase{
            "pathInID", Dictionary::make({{"temporaryDocumentID", "../../x"}}),
            "IRDocumentStorage.restoreData the temporary document ID is not a plain file name"},
        RestoreCase{"missing", Dictionary::make({{"temporaryDocumentID", "GONE"}}),
                    "IRDocumentStorage.restoreData unable to reload the temporary data file: "}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
