// Faults a build must not have: drawing differently while the editor draws fast, writing a
// picture whose drawing failed, and losing the reason a folder could not be made.
#include "BuildEngineTestSupport.h"
#include "engine/BuildEngine.h"
#include "gfx/graphics.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"
#include "model/IRTextLayer.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <map>
#include <thread>

namespace {

using namespace buildtest;

// Every file below the folder (relative path -> bytes).
std::map<std::string, std::vector<std::uint8_t>> filesBelow(const fs::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = readFile(entry.path());
  return files;
}

TEST(BuildFaults, TheBytesBuiltDoNotDependOnTheEditorsFastDrawing) {
  // The built-in application icon with the macOS circle, whose shapes cast shadows.
  IRDocument document;
  document.newFile();
  for (const auto& style : document.availableStyles())
    if (style->ID() == "macCircle")
      document.selectStyle(*style);
  const std::vector targets{document.currentTarget(), document.icons().front()->targetViaID("iOS")};
  TempFolder plain, whileDragging;
  Build first;
  first.run(document, targets, plain.path());

  // The editor keeps drawing the fast way, as during a drag, while the second build runs.
  Build second;
  ASSERT_TRUE(second.generator->start(document, targets, whileDragging.path(), false));
  auto editor =
      IRRenderer::prepareOptions(document, IRKeys::renderingMode::editor, {0, 0, 128, 128}, 72);
  editor->optimizeForSpeed = true;
  editor->scalingMode = 1;
  int drawings = 0;
  while (second.generator->isRunning()) {
    auto graphics = gfx::Graphics::create(128, 128);
    IRRenderer::drawIcon(*graphics, *editor);
    editor->flushRunVariables();
    ++drawings;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  second.generator->wait();
  second.centre.timerFired();
  EXPECT_GT(drawings, 0);
  const auto expected = filesBelow(plain.path());
  ASSERT_EQ(expected.size(), 13u);
  EXPECT_TRUE(filesBelow(whileDragging.path()) == expected)
      << "a build during a drag wrote other bytes";
}

TEST(BuildFaults, AnElementWhoseDrawingFailedIsAnErrorAndNoImage) {
  auto document = openDemo();
  const auto target = appTarget(*document, "Wind");
  // A label whose placement is not a number makes cairo stop drawing half way.
  auto label = IRKeys::correctLayerOfType(
      Dictionary::make({{"ID", "broken"},
                        {"type", 4},
                        {"caption", "A"},
                        {"centerX", std::numeric_limits<double>::quiet_NaN()}}),
      target);
  target->appendLayer(label);
  TempFolder out;
  Build build;
  build.run(*document, {target}, out.path());
  const auto errors = build.generator->errors();
  ASSERT_FALSE(errors.empty()) << "the failed drawings were written as icons";
  for (const std::string& line : errors)
    EXPECT_NE(line.find("the image could not be rendered"), std::string::npos) << line;
  EXPECT_TRUE(elementIDs(out / "Windows App icon.ico").empty())
      << "a failed drawing was written as an image";
}

TEST(BuildFaults, AFolderThatCannotBeMadeIsReportedOnceWithItsCause) {
  auto document = openDemo();
  TempFolder out;
  writeText(out / "iOS App Icon", "a file where the PNG set's folder goes");
  Build build;
  build.run(*document, {appTarget(*document, "iOS")}, out.path());
  EXPECT_EQ(build.generator->errors(),
            std::vector<std::string>{"Not created \"iOS App Icon\": File exists"});
  EXPECT_TRUE(build.generator->createdItems().empty());
  EXPECT_EQ(readText(out / "iOS App Icon"), "a file where the PNG set's folder goes");
}

} // namespace
