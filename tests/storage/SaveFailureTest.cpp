// Saving reports what it could not write, down to the quick-look pictures: the document itself
// is saved, and the pictures that failed are a warning.
#include "StorageFixture.h"

#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "storage/IRDocumentStorage.h"
#include "support/CapturingSink.h"

#include <limits>

namespace {

using SaveFailure = StorageFixture;

TEST_F(SaveFailure, AQuickLookPictureThatCouldNotBeDrawnIsAWarningOfASavedDocument) {
  IRDocument document;
  document.newFile();
  // A label whose placement is not a number makes cairo stop drawing half way.
  const auto target = document.icons().front()->target(0);
  target->appendLayer(IRKeys::correctLayerOfType(
      Dictionary::make({{"ID", "broken"},
                        {"type", 4},
                        {"caption", "A"},
                        {"centerX", std::numeric_limits<double>::quiet_NaN()}}),
      target));
  CapturingSink sink;
  const auto saved = IRDocumentStorage::save(document, folder / "Broken.sigilcraft", false);
  ASSERT_TRUE(saved) << saved.error().text();
  ASSERT_EQ(saved->warnings.size(), 1u);
  EXPECT_EQ(saved->warnings[0].rfind("The preview pictures could not be written: ", 0), 0u)
      << saved->warnings[0];
  EXPECT_FALSE(document.isChanged());
  const auto lines = sink.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(
      lines.back().rfind("IRDocumentStorage.save unable to write the quick-look pictures: ", 0), 0u)
      << lines.back();
  EXPECT_TRUE(fs::exists(folder / "Broken.sigilcraft" / "mainData.plist"))
      << "the document itself is written first";
}

} // namespace
