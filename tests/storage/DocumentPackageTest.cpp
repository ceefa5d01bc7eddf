/*
 * Checks documentPackage, the folder that holds a document's files. The tests cover creating it
 * with its information files and rewriting those files only when the information changes. They
 * also cover opening, dictionary writes that keep the old file whole on failure, copying, moving
 * to the trash, and the naming rules. IdentityOverride changes the process-wide application
 * identity for one test and restores it at scope exit, so package contents can be checked against
 * known signatures.
 */
#include "StorageFixture.h"

#include "storage/applicationIdentity.h"
#include "storage/documentPackage.h"
#include "support/CapturingSink.h"

namespace {

// Runs a test as an application with another identity and puts the real one back.
struct IdentityOverride {
  // This member is initialised before the constructor body runs, so it holds the identity as it
  // was before the override.
  applicationIdentity saved = applicationIdentity::current();
  explicit IdentityOverride(const std::string& signature, const std::string& web = "") {
    applicationIdentity::current().bundleSignature = signature;
    applicationIdentity::current().productWebAddress = web;
  }
  ~IdentityOverride() { applicationIdentity::current() = saved; }
};

using DocumentPackage = StorageFixture;

TEST_F(DocumentPackage, CreateWritesInfoPkgInfoAndTheTypeTextFile) {
  IdentityOverride identity("SGCR", "https://example.org/sigilcraft");
  const auto package = documentPackage::create(folder / "Design.sigilcraft", nullptr);
  ASSERT_TRUE(package);
  const auto info = package->packageInfo();
  ASSERT_TRUE(info);
  const applicationIdentity& app = applicationIdentity::current();
  EXPECT_EQ(info->value("documentDisplayType"), Value("Sigilcraft document"));
  EXPECT_EQ(info->value("CFBundlePackageType"), Value("SGCD"));
  EXPECT_EQ(info->value("CFBundleInfoDictionaryVersion"), Value(6.0));
  // The build number is compared after a trip through float, which is the precision it is stored
  // with.
  EXPECT_EQ(info->value("creatorApplicationBuild"), Value(double(float(app.buildNumber))));
  EXPECT_EQ(info->value("creatorApplicationDisplayVersion"), Value(app.versionText));
  EXPECT_EQ(info->value("creatorApplicationName"), Value("Sigilcraft"));
  EXPECT_EQ(info->value("CFBundleSignature"), Value("SGCR"));
  // PkgInfo is the four-character package type followed by the signature.
  EXPECT_EQ(readText(package->child("PkgInfo")), "SGCDSGCR");
  // The type text file holds a line with the application name and version text, then the product
  // web address on a second line.
  EXPECT_EQ(readText(package->child("Sigilcraft document.txt")),
            "Made with Sigilcraft " + app.versionText + "\nhttps://example.org/sigilcraft");
}

TEST_F(DocumentPackage, WithoutASignaturePkgInfoIsPaddedWithQuestionMarks) {
  IdentityOverride identity("");
  const auto package = documentPackage::create(folder / "A.sigilcraft", nullptr);
  ASSERT_TRUE(package);
  // A missing signature is written as four question marks, and the signature key is left out of
  // the information.
  EXPECT_EQ(readText(package->child("PkgInfo")), "SGCD????");
  EXPECT_FALSE(package->packageInfo()->hasKey("CFBundleSignature"));
}

TEST_F(DocumentPackage, WritingTheSameInformationAgainLeavesTheExistingFilesAlone) {
  const auto package = documentPackage::create(folder / "A.sigilcraft", nullptr);
  ASSERT_TRUE(package);
  writeText(package->child("PkgInfo"), "marker");
  writeText(package->child("Sigilcraft document.txt"), "marker");
  // Setting unchanged information must not rewrite either file, so both markers survive.
  ASSERT_TRUE(package->setPackageInfo(package->packageInfo()));
  EXPECT_EQ(readText(package->child("PkgInfo")), "marker");
  EXPECT_EQ(readText(package->child("Sigilcraft document.txt")), "marker");

  IdentityOverride identity("NEWS");
  // Given nullptr, the information follows the current identity, which now differs, so PkgInfo is
  // rewritten with the new signature.
  ASSERT_TRUE(package->setPackageInfo(nullptr));
  EXPECT_EQ(readText(package->child("PkgInfo")), "SGCDNEWS");
}

TEST_F(DocumentPackage, OpenTakesFoldersOnly) {
  writeText(folder / "plain.sigilcraft", "x");
  EXPECT_FALSE(documentPackage::open(folder / "plain.sigilcraft"));
  EXPECT_FALSE(documentPackage::open(folder / "missing.sigilcraft"));
  fs::create_directory(folder / "empty.sigilcraft");
  const auto package = documentPackage::open(folder / "empty.sigilcraft");
  ASSERT_TRUE(package);
  // With no mainData.plist present, readDictionary gives an empty result.
  EXPECT_FALSE(documentPackage::readDictionary(package->child("mainData.plist"), "test"));
  EXPECT_TRUE(fs::is_empty(folder / "empty.sigilcraft")) << "open must create nothing";
}

TEST_F(DocumentPackage, CreateFailsWhereNoFolderCanBe) {
  writeText(folder / "file", "x");
  EXPECT_FALSE(documentPackage::create(folder / "file", nullptr));
  // create fails when a plain file already has the name, and when a parent folder is missing.
  EXPECT_FALSE(documentPackage::create(folder / "no" / "such" / "A.sigilcraft", nullptr));
}

TEST_F(DocumentPackage, AFailedWriteLogsAndLeavesTheOldFileWhole) {
  const fs::path file = folder / "mainData.plist";
  ASSERT_TRUE(documentPackage::writeDictionary(*Dictionary::make({{"v", 1}}), file, "caller"));
  const std::string before = readText(file);
  CapturingSink sink;
  // A null Value cannot be stored, so the write fails. The error's subject is the file, the first
  // log line names the caller, and the old contents remain.
  const auto unstorable =
      documentPackage::writeDictionary(*Dictionary::make({{"v", Value()}}), file, "caller");
  ASSERT_FALSE(unstorable);
  EXPECT_EQ(unstorable.error().subject, file.string()) << "the error names the file";
  ASSERT_FALSE(sink.lines().empty());
  EXPECT_EQ(sink.lines()[0], "caller failed to convert the dictionary to a NSDictionary.");
  EXPECT_EQ(readText(file), before);

  // A folder where the file goes makes the final rename fail, for root as for anyone.
  fs::create_directories(folder / "taken.plist" / "inside");
  CapturingSink sink2;
  // The directory holds an entry, so it cannot be replaced. Two lines are logged, the second with
  // the system's error text for the path.
  EXPECT_FALSE(documentPackage::writeDictionary(*Dictionary::make({{"v", 1}}),
                                                folder / "taken.plist", "caller"));
  EXPECT_EQ(sink2.lines(),
            (std::vector<std::string>{"caller failed to write the dictionary to disk.",
                                      "caller " + (folder / "taken.plist").string() +
                                          ": Is a directory"}));
  EXPECT_TRUE(fs::is_directory(folder / "taken.plist" / "inside"));
  // No temporary files are left beside the document.
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(DocumentPackage, CopyToCopiesEverythingAndRefusesItsOwnInside) {
  const auto package = documentPackage::create(folder / "A.sigilcraft", nullptr);
  fs::create_directory(package->child("QuickLook"));
  writeText(package->child("QuickLook") / "Preview.jpeg", "jpeg");
  writeText(package->child("sharedLogo-001.png"), "png");
  // This link is dangling, to check that copyTo recreates links rather than following them.
  fs::create_symlink("/nonexistent/target", package->child("link"));

  const auto copy = package->copyTo(folder / "B.sigilcraft");
  ASSERT_TRUE(copy);
  EXPECT_EQ(readText(copy->child("QuickLook") / "Preview.jpeg"), "jpeg");
  EXPECT_EQ(readText(copy->child("sharedLogo-001.png")), "png");
  EXPECT_EQ(fs::read_symlink(copy->child("link")), "/nonexistent/target");
  EXPECT_EQ(readText(copy->child("PkgInfo")), readText(package->child("PkgInfo")));

  // A copy into the package's own folder is refused.
  EXPECT_FALSE(package->copyTo(package->child("Inner.sigilcraft")));
}

TEST_F(DocumentPackage, DeletePackageMovesTheWholePackageToTheTrash) {
  testDataHome();
  const auto package = documentPackage::create(folder / "Doomed.sigilcraft", nullptr);
  ASSERT_TRUE(package);
  writeText(package->child("sharedLogo-001.png"), "png");
  const auto trashed = package->deletePackage();
  ASSERT_TRUE(trashed) << (trashed ? "" : trashed.error().text());
  EXPECT_FALSE(fs::exists(folder / "Doomed.sigilcraft"));
  // The trash may rename a second "Doomed.sigilcraft"; find the one holding our image.
  bool found = false;
  for (const auto& entry : fs::directory_iterator(testDataHome() / "Trash" / "files"))
    if (entry.path().filename().string().rfind("Doomed", 0) == 0 &&
        fs::exists(entry.path() / "sharedLogo-001.png"))
      found = true;
  EXPECT_TRUE(found);
}

TEST(DocumentNames, TheDocumentExtensionIsHiddenAndAddedWhenLeftOut) {
  struct Case {
    const char* path;
    const char* shown;
    const char* saved;
  };
  // Only the document extension is hidden from the shown name. Any other extension, or none, gets
  // the document extension added for saving. A path that already ends with it is kept as given,
  // even with a trailing slash.
  for (const Case& c : {Case{"/a/Logo.sigilcraft", "Logo", "/a/Logo.sigilcraft"},
                        Case{"/a/Logo.sigilcraft/", "Logo", "/a/Logo.sigilcraft/"},
                        Case{"/a/Logo", "Logo", "/a/Logo.sigilcraft"},
                        Case{"/a/Logo.v2", "Logo.v2", "/a/Logo.v2.sigilcraft"},
                        Case{"/a/app.icns", "app.icns", "/a/app.icns.sigilcraft"}}) {
    EXPECT_EQ(documentPackage::displayName(c.path), c.shown) << c.path;
    EXPECT_EQ(documentPackage::withDocumentExtension(c.path).string(), c.saved) << c.path;
  }
}

} // namespace
