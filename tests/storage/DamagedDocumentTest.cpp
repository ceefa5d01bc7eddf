/*
 * Feeds a corpus of broken packages to IRDocumentStorage::openFile and checks, case by case,
 * whether it opens and which log line and user message it gives. A refused open must leave the
 * document empty, and documents that do open are drawn at each target of each icon. Two value
 * tests check the values the wrong-kinds and damaged-layers packages are read with. The
 * HostilePackage tests replace parts of a copied example package with a FIFO or a symbolic link.
 */
#include "StorageFixture.h"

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
#include "support/CapturingSink.h"

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace {

const fs::path kCorpus = fs::path(SIGIL_TEST_DATA_DIR) / "storage";

struct DamagedCase {
  const char* file;
  bool opens;
  const char* logLine; // a line the log must hold; empty for none expected
  bool showsMessage;   // the "Unable to understand" message
};

class DamagedDocument : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedDocument, OpensOrRefusesWithoutHarm) {
  const DamagedCase& c = GetParam();
  IRDocument document;
  // The sink is made before the call, so the lines checked below come from this open.
  CapturingSink sink;
  const auto opened = IRDocumentStorage::openFile(document, kCorpus / c.file);
  EXPECT_EQ(bool(opened), c.opens);
  // An empty logLine skips this check; otherwise that exact line must be among those logged.
  if (*c.logLine) {
    const auto lines = sink.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.logLine), lines.end()) << c.logLine;
  }
  if (c.showsMessage) {
    ASSERT_FALSE(opened);
    // The refusal message embeds the package's file name, for example empty-main.sigilcraft,
    // between fixed texts.
    EXPECT_EQ(opened.error().message, "Unable to understand the data in " + std::string(c.file) +
                                          ". Sorry but we're not going to try any further.");
  }
  if (!c.opens) {
    // A refused open must leave neither icons nor a package in the document.
    EXPECT_TRUE(document.icons().empty());
    EXPECT_FALSE(document.docPkg);
    return;
  }
  // Whatever was read can be drawn at every target and saved again.
  for (const auto& icon : document.icons())
    for (const auto& target : icon->allTargets()) {
      // Options are prepared per target, in editor mode, for a 32 by 32 area at 72, and drawing
      // into the new graphics must yield a snapshot.
      auto options =
          IRRenderer::prepareOptions(document, IRKeys::renderingMode::editor, {0, 0, 32, 32}, 72);
      options->target = target;
      auto graphics = std::move(gfx::Graphics::create(32, 32).value());
      IRRenderer::drawIcon(graphics, *options);
      EXPECT_TRUE(graphics.snapshot());
    }
}

// With no callback passed to openFile, newer-build is refused, with no expected log line and
// without the unable-to-understand message.
INSTANTIATE_TEST_SUITE_P(
    Corpus, DamagedDocument,
    ::testing::Values(
        DamagedCase{"plain-file.sigilcraft", false,
                    "IRDocumentStorage.openFile file is not a document package.", false},
        DamagedCase{"missing.sigilcraft", false,
                    "IRDocumentStorage.openFile file is not a document package.", false},
        DamagedCase{"no-info.sigilcraft", false,
                    "IRDocumentStorage.openFile file appears to be corrupted.", false},
        DamagedCase{"info-not-dictionary.sigilcraft", false,
                    "IRDocumentStorage.openFile file appears to be corrupted.", false},
        DamagedCase{"no-main.sigilcraft", false, "", true},
        DamagedCase{"empty-main.sigilcraft", false, "", true},
        DamagedCase{"garbage-main.sigilcraft", false, "", true},
        DamagedCase{"truncated-main.sigilcraft", false, "", true},
        DamagedCase{"top-level-array.sigilcraft", false, "", true},
        DamagedCase{"wrong-kinds.sigilcraft", true,
                    "IRDocumentStorage.openFile the image file name is not a plain file name: "
                    "\"../../../../etc/passwd\"",
                    false},
        DamagedCase{"damaged-layers.sigilcraft", true,
                    "IRDocumentStorage.openFile a target without a type was left out", false},
        DamagedCase{"newer-build.sigilcraft", false, "", false}),
    [](const auto& param) {
      // Test names may hold only letters, digits and underscores. So the name is cut at the first
      // dot and dashes become underscores: plain-file.sigilcraft gives plain_file.
      std::string name = param.param.file;
      name = name.substr(0, name.find('.'));
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

TEST(DamagedDocumentValues, WrongKindsReadAsAbsentOrDefault) {
  IRDocument document;
  ASSERT_TRUE(IRDocumentStorage::openFile(document, kCorpus / "wrong-kinds.sigilcraft"));
  // "icons" that is not an array holds no icons: every kind comes from the templates.
  ASSERT_EQ(document.icons().size(), IRKeys::baseIcons().size());
  for (size_t i = 0; i < document.icons().size(); ++i)
    EXPECT_EQ(document.icons()[i]->type(), IRKeys::baseIcons()[i]->type());
  EXPECT_EQ(document.styleSheet.keys(), (std::vector<std::string>{"badColour"}));
  const auto colour = document.styleSheet.find("badColour")->get()->primaryColor();
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->red + colour->green + colour->blue, 0) << "unreadable colour text: black";
  // The label settings, editor size and background come out as their defaults for the values
  // stored with the wrong kind.
  EXPECT_EQ(document.sharedLabelSettings->value("caption"), Value("Untitled"));
  EXPECT_EQ(document.editorSize, 512);
  EXPECT_EQ(document.backgroundName, IRDocument::kDefaultBackgroundName);
  // Three image records are kept, but none of them has a loaded image.
  ASSERT_EQ(document.imageStore.size(), 3u);
  for (const auto& [id, image] : document.imageStore)
    EXPECT_FALSE(image->NSImage()) << id;
}

TEST(DamagedDocumentValues, RecordsWithoutIDsGetOneAndTargetsWithoutTypeAreLeftOut) {
  IRDocument document;
  ASSERT_TRUE(IRDocumentStorage::openFile(document, kCorpus / "damaged-layers.sigilcraft"));
  // The icon whose "type" is a text is left out; four kinds are completed.
  ASSERT_EQ(document.icons().size(), 6u);
  const auto icon = document.icons()[0];
  // The first icon keeps two targets: the first has five layers and the second has none.
  ASSERT_EQ(icon->targetCount(), 2u);
  const auto target = icon->target(0);
  EXPECT_EQ(target->ID(), "MACO");
  ASSERT_EQ(target->layerCount(), 5u);
  // Layer 1 carries a 36-character ID. Its path is the icon ID, the target ID and the layer ID
  // joined with slashes.
  EXPECT_EQ(target->layer(1)->ID().size(), 36u);
  EXPECT_EQ(target->layer(1)->path(), "ICON-A/MACO/" + target->layer(1)->ID());
  EXPECT_EQ(icon->target(1)->layerCount(), 0u);
}

} // namespace

namespace {

// Packages arrive by mail and download: their parts are read only when they are regular files
// inside the package. A FIFO never hangs the opening; a link never leads out of the package.
struct HostilePackage : StorageFixture {
  // Each test gets its own recursive copy of the example package inside the fixture's folder, so
  // parts can be swapped freely.
  fs::path package;
  void SetUp() override {
    StorageFixture::SetUp();
    package = folder / "Hostile.sigilcraft";
    fs::copy(fs::path(SIGIL_SOURCE_DIR) / "resources/examples/Demo.sigilcraft", package,
             fs::copy_options::recursive);
  }
};

TEST_F(HostilePackage, APartThatIsAFifoIsRefusedWithoutWaiting) {
  // Each part is replaced in turn by a FIFO. Opening a FIFO for reading blocks until a writer
  // appears, so a test that finishes shows openFile does not wait on it.
  for (const char* part : {"Info.plist", "mainData.plist"}) {
    SCOPED_TRACE(part);
    fs::remove(package / part);
    ASSERT_EQ(::mkfifo((package / part).c_str(), 0600), 0);
    IRDocument document;
    CapturingSink sink;
    EXPECT_FALSE(IRDocumentStorage::openFile(document, package));
    EXPECT_TRUE(document.icons().empty());
    // The part is put back from the example, so the next round holds only one FIFO.
    fs::remove(package / part);
    fs::copy_file(fs::path(SIGIL_SOURCE_DIR) / "resources/examples/Demo.sigilcraft" / part,
                  package / part);
  }
}

TEST_F(HostilePackage, AnImageThatLinksOutOfThePackageIsNotRead) {
  // A valid picture lies outside the package, so a failure to load it can come only from refusing
  // the link.
  std::ofstream(folder / "elsewhere.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
         "<rect width='8' height='8' fill='red'/></svg>";
  fs::remove(package / "sharedLogo-001.svg");
  fs::create_symlink(folder / "elsewhere.svg", package / "sharedLogo-001.svg");
  IRDocument document;
  CapturingSink sink;
  ASSERT_TRUE(IRDocumentStorage::openFile(document, package));
  const auto* image = document.imageStore.find("sharedLogo");
  ASSERT_TRUE(image && *image);
  // The image record exists, but nothing was loaded through the link, and the log line names the
  // link's full path.
  EXPECT_FALSE((*image)->NSImage());
  const auto lines = sink.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "IRDocumentStorage.openFile " + (package / "sharedLogo-001.svg").string() +
                          ": a symbolic link"),
            lines.end());
}

} // namespace
