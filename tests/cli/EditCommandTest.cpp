// `edit` reaches what the editor can change: styles, export options, names, layers. What it
// refuses changes nothing.
#include "CommandRun.h"

#include "engine/IRExportOptions.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "storage/IRDocumentStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// The same logo that `new --logo` turns into the document each test starts from.
const std::string kLogo = SIGIL_SOURCE_DIR "/resources/examples/logo.svg";

// Read in binary mode so that the saved plist can be compared byte for byte before and after an
// edit.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted, because directory_iterator gives no fixed order.
std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class EditCommand : public ::testing::Test {
protected:
  // Every test edits a new document made from the logo. If `new` fails, the assertion stops the
  // test before it starts.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sigil-editcli-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    doc = (folder / "Edited.sigilcraft").string();
    ASSERT_EQ(run({"new", doc, "--logo", kLogo}).status, 0);
  }
  void TearDown() override { fs::remove_all(folder); }

  // The saved document, opened afresh, and its first icon's target of that ID.
  std::shared_ptr<IRTargetDescription> reopenedTarget(const std::string& id) {
    // Kept as a member so a test can read the whole reopened document as well as the target, as
    // the rename check does.
    reopened = std::make_unique<IRDocument>();
    EXPECT_TRUE(IRDocumentStorage::openFile(*reopened, doc));
    // Only the first icon is searched, matching on the stored "ID". nullptr means that icon has no
    // such target.
    for (const auto& target : reopened->icons().front()->allTargets())
      if (target->value("ID").toString("") == id)
        return target;
    return nullptr;
  }

  fs::path folder;
  std::string doc;
  std::unique_ptr<IRDocument> reopened;
};

TEST_F(EditCommand, StyleAndNameAreSavedAndBuilt) {
  // The target is given as "macos" but looked up as its stored ID MACO.
  const Outcome r = run({"edit", doc, "--icon", "application", "--target", "macos", "--style",
                         "macCircle", "--rename", "Renamed"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto target = reopenedTarget("MACO");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->lastSelectedStyleID(), "macCircle");
  EXPECT_EQ(reopened->icons().front()->name(), "Renamed");
  const Outcome shown = run({"info", doc});
  // info shows the new name with the icon's kind in parentheses, and the style under the target.
  EXPECT_NE(shown.out.find("  Renamed (application)\n    macOS [MACO]: style macCircle"),
            std::string::npos)
      << shown.out;
}

// An .iconset of chosen sizes under another name, as the macOS panel makes it; the build
// writes exactly those files.
TEST_F(EditCommand, ExportOptionsChooseFormatSizesAndName) {
  // Sizes 16,32,1024 give four files: 16 gives icon_16x16, 32 gives both icon_16x16@2x and
  // icon_32x32, and 1024 gives icon_512x512@2x.
  const Outcome r = run({"edit", doc, "--target", "MACO", "--export-format", "iconset", "--sizes",
                         "16,32,1024", "--file-name", "Mine"});
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path out = folder / "out";
  const Outcome built = run({"build", doc, "--target", "MACO", "-o", out.string()});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(filesIn(out), std::vector<std::string>{"Mine.iconset"});
  EXPECT_EQ(filesIn(out / "Mine.iconset"),
            (std::vector<std::string>{"icon_16x16.png", "icon_16x16@2x.png", "icon_32x32.png",
                                      "icon_512x512@2x.png"}));

  // Changing only the format keeps the file name and sizes chosen before.
  ASSERT_EQ(run({"edit", doc, "--target", "MACO", "--export-format", "icns"}).status, 0);
  const auto target = reopenedTarget("MACO");
  const auto jobs = IRExportOptions::exportOptions(*target);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs.front()->value("fileName").toString(""), "Mine");
  EXPECT_EQ(jobs.front()->value("format").toString(""), IRExportOptions::kICNS);
  std::vector<std::string> ids;
  for (const auto& element : *jobs.front()->value("elements").asArray())
    ids.push_back(element->value("ID").toString(""));
  EXPECT_EQ(ids, (std::vector<std::string>{"ic10", "il32", "ic11", "is32"}))
      << "the same sizes back as .icns elements, in the panel's order";

  // The sizes are given as 256,16. inspect lists them smallest first, one line each, so there are
  // exactly two newlines.
  ASSERT_EQ(run({"edit", doc, "--target", "Wind", "--sizes", "256,16"}).status, 0);
  ASSERT_EQ(run({"build", doc, "--target", "Wind", "-o", out.string()}).status, 0);
  const Outcome listed = run({"inspect", (out / "Windows App icon.ico").string()});
  EXPECT_EQ(listed.out.rfind("16    16x16 ", 0), 0u) << listed.out;
  EXPECT_NE(listed.out.find("\n256   256x256 "), std::string::npos) << listed.out;
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 2) << listed.out;
}

TEST_F(EditCommand, LayersAreAddedSetAndRemoved) {
  const Outcome added = run({"edit", doc, "--target", "MACO", "--add-layer", "text", "--set",
                             "caption=Beta", "--set", "opacity=0.5", "--set", "allCaps=true"});
  ASSERT_EQ(added.status, 0) << added.err;
  // --add-layer prints the new layer's ID as the first line of stdout.
  const std::string id = added.out.substr(0, added.out.find('\n'));
  auto target = reopenedTarget("MACO");
  auto layer = target->layerViaID(id);
  ASSERT_TRUE(layer) << added.out;
  EXPECT_EQ(layer->value("caption").toString(""), "Beta");
  EXPECT_DOUBLE_EQ(layer->opacity(), 0.5);
  // The text "true" is stored as a boolean, not a string.
  EXPECT_EQ(layer->value("allCaps"), Value(true));
  EXPECT_EQ(target->allLayers().back(), layer) << "added on top";

  // The layer is named by "SHARED LOGO" and matched to the layer with ID sharedLogo. "yes" is
  // accepted for hidden.
  ASSERT_EQ(run({"edit", doc, "--target", "MACO", "--layer", "SHARED LOGO", "--set", "hidden=yes",
                 "--set", "rotation=-45"})
                .status,
            0);
  target = reopenedTarget("MACO");
  EXPECT_TRUE(target->layerViaID("sharedLogo")->hidden());
  EXPECT_DOUBLE_EQ(target->layerViaID("sharedLogo")->rotation(), -45);

  ASSERT_EQ(run({"edit", doc, "--target", "MACO", "--remove-layer", id}).status, 0);
  EXPECT_FALSE(reopenedTarget("MACO")->layerViaID(id));
}

// An embedded application icon shows another target of the application icon, never its own.
TEST_F(EditCommand, AnEmbeddedIconShowsAnotherTargetOfTheApplicationIcon) {
  // Shared by both attempts; the appID value is appended to each.
  const std::vector<std::string> patch{
      "edit", doc, "--target", "Wind", "--layer", "application icon", "--set"};
  // After the winAlt style is chosen, the test expects layer 0 of the Windows target to carry
  // appID.
  ASSERT_EQ(run({"edit", doc, "--target", "Wind", "--style", "winAlt"}).status, 0);
  const std::string before = readText(fs::path(doc) / "mainData.plist");
  std::vector<std::string> own = patch;
  own.push_back("appID=Wind");
  const Outcome refused = run(own);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "sigilcraft edit: appID takes a target of the application icon (MACO, "
                         "iOS), not 'Wind'\n");
  // The refused appID left the stored plist byte for byte the same.
  EXPECT_EQ(readText(fs::path(doc) / "mainData.plist"), before);

  std::vector<std::string> other = patch;
  other.push_back("appID=iOS");
  const Outcome r = run(other);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto target = reopenedTarget("Wind");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->layer(0)->value("appID"), Value("iOS"));
}

// Each refusal says why, exits 2, and leaves the stored model as it was, even when changes
// before it in the same command were fine.
TEST_F(EditCommand, WhatIsRefusedChangesNothing) {
  // Taken once; every case below must leave these same bytes.
  const std::string before = readText(fs::path(doc) / "mainData.plist");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{},
       "nothing to change: give --rename, --style, --export-format, --sizes, --file-name, "
       "--add-layer, --remove-layer or --layer with --set"},
      {{"--style", "macCircle"}, "--target names the target to change"},
      {{"--target", "MACO", "--style", "macCircle", "--layer", "shared logo", "--set",
        "opacity=1.5"},
       "opacity takes a number from 0 to 1, not '1.5'"},
      {{"--target", "MACO", "--layer", "shared logo", "--set", "caption=x"},
       "the layer 'Shared logo' has no property 'caption'; its properties: name, hidden, "
       "opacity, blending, layerShadow, clipped, rotation, centerX, centerY, scale, fill, "
       "imageID, colorize"},
      {{"--target", "MACO", "--layer", "shared logo", "--set", "hidden=maybe"},
       "hidden takes true or false, not 'maybe'"},
      {{"--target", "MACO", "--layer", "shared logo", "--set", "blending=2.5"},
       "blending takes a whole number from 0 to 27, not '2.5'"},
      {{"--target", "MACO", "--layer", "shared logo", "--set", "imageID=sharedBadge"},
       "imageID takes an image of the document (sharedLogo), not 'sharedBadge'"},
      {{"--target", "MACO", "--layer", "shared logo", "--set", "opacity"},
       "--set takes KEY=VALUE, not 'opacity'"},
      {{"--target", "MACO", "--set", "opacity=1"},
       "--set changes the layer --layer names (or the one --add-layer adds)"},
      {{"--target", "MACO", "--add-layer", "star"},
       "no layer kind 'star'; the kinds: circle, rounded-rectangle, rounded-square, "
       "windows-tile, text, shared-background, shared-logo, shared-badge, shared-label, "
       "shared-file-type"},
      {{"--target", "Wind", "--export-format", "iconset"},
       "--export-format is for macOS targets: other platforms have one format"},
      {{"--target", "MACO", "--sizes", "16,20"},
       "macOS icons have no size 20; the sizes: 16, 32, 64, 128, 256, 512, 1024"},
      {{"--target", "MACO", "--sizes", "16,,32"},
       "--sizes takes pixel sizes separated by commas (16,32,256), not '16,,32'"},
      {{"--target", "MACO", "--file-name", "../up"},
       "--file-name takes a plain file name without '/', not '../up'"},
      {{"--rename", "a\x01"
                    "b"},
       "--rename takes a name without control characters"},
      {{"--target", "MACO", "--layer", "shared logo"},
       "nothing to change: --layer names the layer that --set changes"},
      // --icon NAME would no longer tell the two apart.
      {{"--icon", "folder", "--rename", "my app"},
       "another icon already answers to 'my app' (by its name, ID or kind); --icon could no "
       "longer tell them apart"},
      {{"--rename", "Disk"},
       "another icon already answers to 'Disk' (by its name, ID or kind); --icon could no "
       "longer tell them apart"},
  };
  // Each case runs as "edit <doc> ..." and expects its message after the "sigilcraft edit: "
  // prefix.
  for (const auto& c : cases) {
    std::vector<std::string> args{"edit", doc};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.err);
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "sigilcraft edit: " + c.err + "\n");
    // This holds even for the case where the valid --style comes before a bad opacity: nothing is
    // written until the whole command is accepted.
    EXPECT_EQ(readText(fs::path(doc) / "mainData.plist"), before);
  }
}

} // namespace
