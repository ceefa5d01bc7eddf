/*
 * Tests choosing and pasting pictures into a document's image store through IRDocumentStorage, and
 * undoing those changes. The fixture saves a new document into a package in the test's private
 * folder, so stored images land there and can be checked on disk. `logo()` fetches the
 * "sharedLogo" record, and `logoColour()` samples the centre of its current picture. The cases
 * cover: numbered file names and undo/redo; the source reference surviving a save; pasting;
 * non-picture files becoming LZW TIFF pages; IDs that are not file names; files that give no
 * picture; and the temporary package of a never-saved document.
 */
#include "StorageFixture.h"

#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "picture/DKPicture.h"
#include "storage/CVBookmark.h"
#include "storage/IRDocumentStorage.h"
#include "storage/documentPackage.h"
#include "storage/imageStorage.h"
#include "support/CapturingSink.h"

#include <cairo-pdf.h>
#include <tiffio.h>

namespace {

struct ImageContainer : StorageFixture {
  IRDocument document;
  fs::path package;
  void SetUp() override {
    StorageFixture::SetUp();
    document.newFile();
    package = folder / "Images.sigilcraft";
    // Saving once here makes `package` the document's package, so each test can look for stored
    // image files inside it.
    ASSERT_TRUE(IRDocumentStorage::save(document, package, false));
  }
  // The result of `find` is dereferenced directly, so every caller relies on a "sharedLogo" record
  // being present after `newFile()`.
  std::shared_ptr<IRImageContainer> logo() { return *document.imageStore.find("sharedLogo"); }
  // The colour of the logo's picture at its centre.
  gfx::Rgba8 logoColour() {
    const auto picture = logo()->NSImage();
    // With no picture (for example after undoing every choice) the colour is a default-constructed
    // Rgba8, which matches none of the three test colours.
    if (!picture)
      return {};
    const auto bitmap = picture->pictureValue().value();
    // The centre is used because it lies inside the solid PNGs and also inside the derived pages
    // whose edges may differ.
    return bitmap.pixel(bitmap.width() / 2, bitmap.height() / 2);
  }
};

// Opaque, pure and distinct colours, so the centre pixel alone tells which choice is current.
const gfx::Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

TEST_F(ImageContainer, ThreeImagesAreCountedAndUndoRedoSwapsThem) {
  const gfx::Rgba8 colours[] = {kRed, kGreen, kBlue};
  double now = 1000;
  // The undo clock is replaced by `now`, so the test decides how far apart the choices fall in
  // time: here at 1000, 2000 and 3000.
  document.undo->ticks = [&now] { return now; };
  for (int i = 0; i < 3; ++i, now += 1000) // choices far apart: three undo steps
    ASSERT_TRUE(IRDocumentStorage::chooseImageFile(
        document, "sharedLogo", writePNG("logo" + std::to_string(i) + ".png", colours[i]),
        nullptr));
  // Each choice is stored under the next number; none overwrites an earlier file, which is what
  // lets undo bring one back.
  for (const char* name : {"sharedLogo-001.png", "sharedLogo-002.png", "sharedLogo-003.png"})
    EXPECT_TRUE(fs::exists(package / name)) << name;
  // The count is the number the next stored file will take: three choices starting from 1 leave it
  // at 4.
  EXPECT_EQ(logo()->imageCount(), 4);
  // The record's name is the name of the chosen source file, here the last one, "logo2.png".
  EXPECT_EQ(logo()->name(), "logo2.png");
  EXPECT_EQ(logoColour(), kBlue);

  // One undo returns to the second choice, with both its stored file name and its picture.
  document.undo->performUndo();
  EXPECT_EQ(logo()->bundleFileName(), "sharedLogo-002.png");
  EXPECT_EQ(logoColour(), kGreen);
  // Two more undos step back past the first choice, to the state before any image was chosen.
  document.undo->performUndo();
  document.undo->performUndo();
  EXPECT_FALSE(logo()->value("bundleFileName").isString()) << "the first image undone: none";
  EXPECT_FALSE(logo()->NSImage());
  // Redo walks forward through the same three steps in order: red, then green, then blue.
  document.undo->performRedo();
  EXPECT_EQ(logoColour(), kRed);
  document.undo->performRedo();
  document.undo->performRedo();
  EXPECT_EQ(logo()->bundleFileName(), "sharedLogo-003.png");
  EXPECT_EQ(logoColour(), kBlue);
  EXPECT_EQ(logo()->imageCount(), 4) << "undo never reuses a stored name";
}

// The chosen source is kept as a bookmark in the record; after saving and reopening, it still
// resolves to the same path and is not stale.
TEST_F(ImageContainer, TheSourceFileIsReferencedAndTheReferenceSurvivesSaving) {
  const fs::path source = writePNG("source.png", kRed);
  ASSERT_TRUE(IRDocumentStorage::chooseImageFile(document, "sharedLogo", source, nullptr));
  ASSERT_TRUE(IRDocumentStorage::save(document, package, false));
  IRDocument reopened;
  ASSERT_TRUE(IRDocumentStorage::openFile(reopened, package));
  const auto bookmark = imageStorage::bookmark(**reopened.imageStore.find("sharedLogo"));
  ASSERT_TRUE(bookmark);
  EXPECT_EQ(bookmark->path(), source.string());
  EXPECT_FALSE(bookmark->isStale());
}

// A record made by hand with a count of 2, so the numbers given to the pasted image can be traced.
TEST_F(ImageContainer, PastingCountsAndNamesThePastedImage) {
  auto record = std::make_shared<IRImageContainer>(
      Dictionary::make({{"ID", "sharedBadge"}, {"count", 2}}), false);
  document.imageStore.set("sharedBadge", record);
  const auto picture = DKPicture::open(writePNG("paste.png", kGreen).string());
  ASSERT_TRUE(IRDocumentStorage::pasteImage(document, "sharedBadge", picture, nullptr));
  // The pasted picture is stored as TIFF under the current count: 2 gives "-002".
  EXPECT_EQ(record->bundleFileName(), "sharedBadge-002.tiff");
  // The name uses the count after it has been advanced: 2 becomes 3, giving "Pasted image-3".
  EXPECT_EQ(record->name(), "Pasted image-3");
  // A pasted image has no source file, so no bookmark string is stored.
  EXPECT_FALSE(record->value("bookmark").isString());
  const auto stored = DKPicture::open((package / "sharedBadge-002.tiff").string());
  ASSERT_TRUE(stored);
  // (4, 4) lies inside the default 8×8 PNG that was pasted.
  EXPECT_EQ(stored->pictureValue()->pixel(4, 4), kGreen);
  // A null picture stands for an empty clipboard: the paste fails, and the check below shows it
  // takes no number (the count stays 3).
  EXPECT_FALSE(IRDocumentStorage::pasteImage(document, "sharedBadge", nullptr, nullptr))
      << "empty clipboard";
  EXPECT_EQ(record->imageCount(), 3);
}

// Returns the file's TIFF compression tag, or -1 when libtiff cannot open the file.
int tiffCompression(const fs::path& file) {
  TIFF* tiff = TIFFOpen(file.c_str(), "r");
  if (!tiff)
    return -1;
  std::uint16_t compression = 0;
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFClose(tiff);
  return compression;
}

// One kind of non-picture file: `make` writes it, and `centre` is the expected colour at the
// middle of the page derived from it.
struct DerivedCase {
  const char* name;
  const char* fileName;
  void (*make)(const fs::path& file);
  gfx::Rgba8 centre; // the derived page's centre pixel
};

// A parameterised suite on top of the ImageContainer fixture, so every case starts with a saved
// package.
class DerivedPictures : public ImageContainer, public ::testing::WithParamInterface<DerivedCase> {};

// Whatever the file, the stored copy is "-001.tiff" compressed with LZW, the record keeps the
// source file's name, and the derived bitmap is at most 1024 pixels on its longer side.
TEST_P(DerivedPictures, AFileThatIsNoPictureIsStoredAsAnLZWTIFFPage) {
  const fs::path file = folder / GetParam().fileName;
  GetParam().make(file);
  const auto record = IRDocumentStorage::chooseImageFile(document, "sharedLogo", file, nullptr);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->bundleFileName(), "sharedLogo-001.tiff");
  EXPECT_EQ(record->name(), GetParam().fileName);
  EXPECT_EQ(tiffCompression(package / "sharedLogo-001.tiff"), COMPRESSION_LZW);
  const auto bitmap = record->NSImage()->pictureValue().value();
  EXPECT_LE(std::max(bitmap.width(), bitmap.height()), 1024);
  EXPECT_EQ(bitmap.pixel(bitmap.width() / 2, bitmap.height() / 2), GetParam().centre);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DerivedPictures,
    ::testing::Values(DerivedCase{"pdfFirstPage",
                                  "page.pdf",
                                  [](const fs::path& f) {
                                    // A 200×100 PDF whose first page is red and whose second page
                                    // is blue; the expected red centre shows that only the first
                                    // page is used.
                                    cairo_surface_t* s =
                                        cairo_pdf_surface_create(f.c_str(), 200, 100);
                                    cairo_t* cr = cairo_create(s);
                                    cairo_set_source_rgb(cr, 1, 0, 0);
                                    cairo_paint(cr);
                                    // Ends page one, so the blue fill below lands on a second
                                    // page.
                                    cairo_show_page(cr);
                                    cairo_set_source_rgb(cr, 0, 0, 1);
                                    cairo_paint(cr);
                                    cairo_destroy(cr);
                                    cairo_surface_destroy(s);
                                  },
                                  {255, 0, 0, 255}},
                      DerivedCase{"textLines",
                                  "notes.txt",
                                  [](const fs::path& f) {
                                    // Plain text lines: the expected centre is white, so the text
                                    // does not reach the middle of the page.
                                    StorageFixture::writeText(f, "line one\nline two\n");
                                  },
                                  {255, 255, 255, 255}},
                      DerivedCase{"otherFile",
                                  "archive.bin",
                                  [](const fs::path& f) {
                                    // Three raw bytes that are neither picture nor text still give
                                    // a page, white at the centre.
                                    StorageFixture::writeText(f, std::string("\0\1\2", 3));
                                  },
                                  {255, 255, 255, 255}}),
    [](const auto& param) { return std::string(param.param.name); });

// "../escape" would resolve from inside the package to folder/escape-001.png. The check below
// shows nothing is written there, and the choice is refused with a logged reason.
TEST_F(ImageContainer, AnImageIDThatIsNoFileNameIsNeverUsedAsAPath) {
  CapturingSink sink;
  EXPECT_FALSE(
      IRDocumentStorage::chooseImageFile(document, "../escape", writePNG("x.png", kRed), nullptr));
  EXPECT_FALSE(fs::exists(folder / "escape-001.png"));
  ASSERT_FALSE(sink.lines().empty());
  EXPECT_EQ(sink.lines().back(),
            "imageStorage.setImageFile the image ID cannot name a file: \"../escape\"");
}

TEST_F(ImageContainer, AFileThatGivesNoPictureChangesNothing) {
  // A first, successful choice gives the record a state that the failing choice must leave
  // untouched.
  ASSERT_TRUE(
      IRDocumentStorage::chooseImageFile(document, "sharedLogo", writePNG("a.png", kRed), nullptr));
  const auto before = logo()->dictionaryValue()->keys();
  EXPECT_FALSE(
      IRDocumentStorage::chooseImageFile(document, "sharedLogo", folder / "missing.png", nullptr));
  // Comparing the key list shows the failed choice added no keys (for example no bookmark) and
  // left the count and picture as they were.
  EXPECT_EQ(logo()->dictionaryValue()->keys(), before);
  EXPECT_EQ(logo()->bundleFileName(), "sharedLogo-001.png");
  EXPECT_EQ(logo()->imageCount(), 2);
  EXPECT_EQ(logoColour(), kRed);
}

// A file that claims to be a picture (by its first bytes or its extension) but does not decode
// gives no page: it is refused with the reader's reason, and the image stays as it was.
TEST_F(ImageContainer, APictureFileThatDoesNotDecodeIsRefusedWithTheReadersReason) {
  // A red image is chosen first so that each refused file can be checked against a known current
  // state.
  ASSERT_TRUE(
      IRDocumentStorage::chooseImageFile(document, "sharedLogo", writePNG("a.png", kRed), nullptr));
  // Half of a real PNG makes the first case: its header is sound, but its data stops early.
  const std::string png = StorageFixture::readText(folder / "a.png");
  const std::pair<const char*, std::string> cases[] = {
      {"cut.png", png.substr(0, png.size() / 2)},
      {"cut.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)},
      {"cut.tiff", std::string("II*\0\x08\0\0\0\x30\0", 10)},
      {"photo.png", "this text only carries a picture's name"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    StorageFixture::writeText(folder / name, bytes);
    // Examination alone refuses each file, and its error message carries the reader's reason after
    // a fixed prefix.
    const auto examined = imageStorage::examinePictureFile(folder / name);
    ASSERT_FALSE(examined);
    EXPECT_NE(examined.error().message.find("The picture cannot be read: "), std::string::npos)
        << examined.error().message;
    EXPECT_FALSE(
        IRDocumentStorage::chooseImageFile(document, "sharedLogo", folder / name, nullptr));
    EXPECT_EQ(logo()->bundleFileName(), "sharedLogo-001.png");
    EXPECT_EQ(logoColour(), kRed);
  }
  // For contrast, plain text is judged a document page and a complete PNG a picture, so the
  // refusals above come from failed decoding, not from the extension.
  StorageFixture::writeText(folder / "notes.txt", "a note\n");
  EXPECT_EQ(imageStorage::examinePictureFile(folder / "notes.txt").value(),
            imageStorage::chosenPicture::documentPage);
  EXPECT_EQ(imageStorage::examinePictureFile(folder / "a.png").value(),
            imageStorage::chosenPicture::picture);
}

// A document that was never saved has no package yet, so choosing an image must create one at the
// document's temporary file.
TEST_F(ImageContainer, ChoosingAnImageInANeverSavedDocumentMakesTheTemporaryPackage) {
  IRDocument fresh;
  fresh.newFile();
  const auto layer = fresh.currentTarget()->layer(0);
  // The layer passed to the choice is hidden first, so the test can see the choice reveal it.
  layer->setHidden(true);
  ASSERT_TRUE(
      IRDocumentStorage::chooseImageFile(fresh, "sharedLogo", writePNG("a.png", kRed), layer));
  ASSERT_TRUE(fresh.docPkg);
  EXPECT_EQ(fresh.docPkg->packageFile(), IRDocumentStorage::temporaryFile(fresh));
  EXPECT_TRUE(fs::exists(fresh.docPkg->child("sharedLogo-001.png")));
  EXPECT_FALSE(layer->hidden());
  // A single undo re-hides the layer without undoing the image.
  fresh.undo->performUndo();
  EXPECT_TRUE(layer->hidden()) << "showing the layer is its own undo step";
}

} // namespace
