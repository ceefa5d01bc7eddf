/*
 * Tests the export jobs that targets carry: the default job for each target type, how stored jobs
 * replace those defaults, the table that maps iOS icon file names to sizes, and the jobs the
 * export panels build from their boxes. A job is a dictionary with "fileName", "format", an
 * optional "fileType" and an "elements" array whose entries hold "ID", "width", "height" and
 * "dpi". Most assertions compare the element IDs in order through the ids helper, because the
 * order of elements is part of what is checked.
 */
#include "engine/IRExportOptions.h"
#include "engine/IRExportPanels.h"
#include "model/IRTargetDescription.h"

#include <gtest/gtest.h>

namespace {

// Reads the "elements" array of a job, which must be present, and returns its "ID" strings in
// stored order, so comparisons catch reordering as well as missing entries.
std::vector<std::string> ids(const DictionaryPtr& job) {
  std::vector<std::string> out;
  for (const DictionaryPtr& element : *job->value("elements").asArray())
    out.push_back(element->value("ID").asString());
  return out;
}

// One row per target type that has a default job: the expected file name, format, file type and
// element IDs in order.
struct DefaultsCase {
  std::int64_t targetType;
  const char* fileName;
  const char* format;
  const char* fileType; // "" for none
  std::vector<std::string> ids;
};

class DefaultOptions : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(DefaultOptions, OneJobWithTheNamedElementsInOrder) {
  const DefaultsCase& c = GetParam();
  // Each listed type must yield exactly one job; types with no default job are checked separately
  // below.
  const DictionaryArray jobs = IRExportOptions::defaultOptions(c.targetType);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0]->value("fileName").asString(), c.fileName);
  EXPECT_EQ(jobs[0]->value("format").asString(), c.format);
  // toString("") returns "" when the key is absent, so for the PNG rows this line alone cannot
  // tell a missing key from an empty one; the next line checks that separately.
  EXPECT_EQ(jobs[0]->value("fileType").toString(""), c.fileType);
  // *c.fileType != 0 is true for a non-empty C string, so an empty fileType in the table means the
  // job must have no "fileType" key at all, not an empty value.
  EXPECT_EQ(jobs[0]->hasKey("fileType"), *c.fileType != 0);
  EXPECT_EQ(ids(jobs[0]), c.ids);
}

// Only types 0, 1, 2, 6 and 7 appear here, and each ID list is in the exact order the default job
// must produce.
INSTANTIATE_TEST_SUITE_P(
    TargetTypes, DefaultOptions,
    ::testing::Values(
        DefaultsCase{
            0,
            "macOS App icon",
            "com.apple.icns",
            "com.apple.icns",
            {"ic10", "ic09", "ic14", "ic08", "ic13", "it32", "ic12", "il32", "ic11", "is32"}},
        DefaultsCase{1,
                     "Windows App icon",
                     "com.microsoft.ico",
                     "com.microsoft.ico",
                     {"256", "48", "32", "16"}},
        DefaultsCase{2,
                     "iOS App Icon",
                     "public.png",
                     "",
                     {"appStore-LargeIcon.png", "AppIcon60x60@2x.png", "AppIcon60x60@3x.png",
                      "AppIcon76x76~ipad.png", "AppIcon76x76@2x~ipad.png",
                      "AppIcon83.5x83.5@2x~ipad.png", "Spotlight40x40.png", "Spotlight40x40@2x.png",
                      "Spotlight40x40@3x.png", "Settings29x29.png", "Settings29x29@2x.png",
                      "Settings29x29@3x.png"}},
        DefaultsCase{6, "favicon", "com.microsoft.ico", "com.microsoft.ico", {"48", "32", "16"}},
        DefaultsCase{7,
                     "apple-touch-icons",
                     "public.png",
                     "",
                     {"apple-touch-icon-76x76.png", "apple-touch-icon-120x120.png",
                      "apple-touch-icon-152x152.png", "apple-touch-icon.png"}}));

// Each pair is (pixel side, dpi) for the default macOS elements in order, and width equals height.
// For example, element 0 ("ic10") is 1024 at 144 and element 1 ("ic09") is 512 at 72. Streaming i
// into each check makes a failure name the element's position.
TEST(DefaultOptions, MacOSSizesAndResolutionsFollowTheTypes) {
  const DictionaryPtr job = IRExportOptions::defaultOptions(0).front();
  const std::vector<std::pair<int, int>> expected{{1024, 144}, {512, 72}, {512, 144}, {256, 72},
                                                  {256, 144},  {128, 72}, {64, 144},  {32, 72},
                                                  {32, 144},   {16, 72}};
  const auto& elements = *job->value("elements").asArray();
  ASSERT_EQ(elements.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(elements[i]->value("width").asInteger(), expected[i].first) << i;
    EXPECT_EQ(elements[i]->value("height").asInteger(), expected[i].first) << i;
    EXPECT_EQ(elements[i]->value("dpi").asInteger(), expected[i].second) << i;
  }
}

// Types without a default, including a negative one, give an empty list rather than an error.
TEST(DefaultOptions, OtherTargetTypesBuildNothing) {
  for (const std::int64_t type : {3, 4, 5, 8, -1})
    EXPECT_TRUE(IRExportOptions::defaultOptions(type).empty()) << type;
}

// Until options are stored, exportOptions falls back to the defaults for the target's type, here
// 0, without writing them into the target's dictionary.
TEST(ExportOptions, StoredOptionsReplaceTheDefaultsAndAnEmptyListBringsThemBack) {
  IRTargetDescription target(Dictionary::make({{"ID", "MACO"}, {"type", 0}}), false);
  EXPECT_EQ(IRExportOptions::exportOptions(target).size(), 1u);
  EXPECT_FALSE(target.dictionaryValue()->hasKey("exportOptions")); // defaults are not stored
  // makeJob takes file name, format, file type and elements. "mine" passes {} as its file type, as
  // PNG jobs do.
  IRExportOptions::setExportOptions(
      target, {IRExportOptions::makeJob("mine", "public.png", {}, {}),
               IRExportOptions::makeJob("other", "com.microsoft.ico", "com.microsoft.ico", {})});
  const DictionaryArray stored = IRExportOptions::exportOptions(target);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]->value("fileName").asString(), "mine");
  // Storing an empty list does not leave the target without jobs: exportOptions returns the
  // defaults again.
  IRExportOptions::setExportOptions(target, {});
  EXPECT_EQ(IRExportOptions::exportOptions(target).front()->value("fileName").asString(),
            "macOS App icon");
}

// An expected table entry: a square of the given pixel side at the given dpi.
struct NamedSizeCase {
  const char* name;
  int pixels;
  int dpi;
};
class NamedSizes : public ::testing::TestWithParam<NamedSizeCase> {};

// iOSIconSize gives an optional {width, height, dpi}. makeiOSElement keeps the caller's spelling
// as the ID even when the lookup matched another case.
TEST_P(NamedSizes, NameAndAliasGiveTheSameEntry) {
  const NamedSizeCase& c = GetParam();
  const auto size = IRExportOptions::iOSIconSize(c.name);
  ASSERT_TRUE(size.has_value()) << c.name;
  EXPECT_EQ(*size, (IRExportOptions::iconSize{c.pixels, c.pixels, c.dpi}));
  const DictionaryPtr element = IRExportOptions::makeiOSElement(c.name);
  ASSERT_TRUE(element);
  EXPECT_EQ(element->value("ID").asString(), c.name);
  EXPECT_EQ(element->value("width").asInteger(), c.pixels);
}

// The second row shows that the lookup ignores case. Several names share one entry: 60 × 3 = 180
// px at 216 dpi (3 × 72) for the 60x60@3x icon and both touch-icon aliases, and 83.5 × 2 = 167 px
// at 144 dpi. Likewise 40 × 3 = 120 and 29 × 3 = 87, both at 216 dpi.
INSTANTIATE_TEST_SUITE_P(Table, NamedSizes,
                         ::testing::Values(NamedSizeCase{"appStore-LargeIcon.png", 1024, 144},
                                           NamedSizeCase{"APPSTORE-largeicon.PNG", 1024, 144},
                                           NamedSizeCase{"apple-touch-icon.png", 180, 216},
                                           NamedSizeCase{"apple-touch-icon-180x180.png", 180, 216},
                                           NamedSizeCase{"AppIcon60x60@3x.png", 180, 216},
                                           NamedSizeCase{"apple-touch-icon-167x167.png", 167, 144},
                                           NamedSizeCase{"AppIcon83.5x83.5@2x~ipad.png", 167, 144},
                                           NamedSizeCase{"apple-touch-icon-60x60.png", 60, 72},
                                           NamedSizeCase{"Spotlight40x40@3x.png", 120, 216},
                                           NamedSizeCase{"Settings29x29@3x.png", 87, 216}));

// The empty string, an unknown name, a known name without its ".png" extension and an unknown
// scale such as @4x all give no size and no element.
TEST(NamedSizes, UnknownNamesHaveNoEntry) {
  for (const char* name : {"", "icon.png", "appStore-LargeIcon", "Settings29x29@4x.png"}) {
    EXPECT_FALSE(IRExportOptions::iOSIconSize(name)) << name;
    EXPECT_FALSE(IRExportOptions::makeiOSElement(name)) << name;
  }
}

// In these calls the two flags add favicon-16x16.png and favicon-32x32.png: with both false there
// is one ICO job, and with either true a second job, "favicon-png", appears without a "fileType".
// Its 32x32 element is written at 144 dpi.
TEST(ExportPanels, FaviconStoresASecondJobOnlyWithAPNGBox) {
  EXPECT_EQ(IRExportPanels::faviconOptions({48, 16}, false, false).size(), 1u);
  const DictionaryArray both = IRExportPanels::faviconOptions({48}, true, true);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[1]->value("fileName").asString(), "favicon-png");
  EXPECT_FALSE(both[1]->hasKey("fileType"));
  EXPECT_EQ(ids(both[1]), (std::vector<std::string>{"favicon-16x16.png", "favicon-32x32.png"}));
  EXPECT_EQ((*both[1]->value("elements").asArray())[1]->value("dpi").asInteger(), 144);
  // The ICO elements follow the panel's box order (48, 16, 64, 24), not the order of the sizes
  // passed in.
  EXPECT_EQ(ids(IRExportPanels::faviconOptions({16, 24, 48, 64}, false, true)[0]),
            (std::vector<std::string>{"48", "16", "64", "24"}));
}

// Here too the box order wins: 8, 256, 16, 128 come out as 128, 16, 256, 8. With no sizes there is
// still one job, and its elements array is empty.
TEST(ExportPanels, WindowsSizesFollowTheBoxOrderAndNoneGivesAnEmptyList) {
  EXPECT_EQ(ids(IRExportPanels::windowsOptions("w", {8, 256, 16, 128})[0]),
            (std::vector<std::string>{"128", "16", "256", "8"}));
  EXPECT_TRUE(IRExportPanels::windowsOptions("w", {})[0]->value("elements").asArray()->empty());
}

// The normal preset with the default name reproduces the default macOS job exactly, and the small
// preset gives four elements.
TEST(ExportPanels, MacOSNormalPresetIsTheDefaultJob) {
  using P = IRExportPanels;
  const auto normal =
      P::macOSOptions("macOS App icon", false, P::macOSPresetBoxes(P::macOSPreset::normal));
  EXPECT_EQ(ids(normal[0]), ids(IRExportOptions::defaultOptions(0)[0]));
  EXPECT_EQ(ids(P::macOSOptions("n", false, P::macOSPresetBoxes(P::macOSPreset::small))[0]),
            (std::vector<std::string>{"ic10", "ic09", "ic07", "ic12"}));
}

// In iconset mode the job is written as PNGs with the iconset file type, and each file name
// appears once if any box that feeds it is on. modern16 and classic16 both give icon_16x16.png,
// while classic48 and modern18 give no file here.
TEST(ExportPanels, MacOSIconsetNamesOneFilePerStepWithAnyBoxOn) {
  using B = IRExportPanels::macOSBox;
  const auto jobs = IRExportPanels::macOSOptions(
      "set", true,
      {B::modern16, B::classic16, B::retina16, B::classic48, B::modern18, B::classic128});
  EXPECT_EQ(jobs[0]->value("format").asString(), "public.png");
  EXPECT_EQ(jobs[0]->value("fileType").asString(), "com.apple.iconset");
  EXPECT_EQ(ids(jobs[0]),
            (std::vector<std::string>{"icon_128x128.png", "icon_16x16@2x.png", "icon_16x16.png"}));
}

// The touch-icon job lists its files in the panel's order, whatever order the names are passed in.
TEST(ExportPanels, TouchIconsInThePanelOrder) {
  EXPECT_EQ(ids(IRExportPanels::touchIconOptions(
                {"apple-touch-icon.png", "apple-touch-icon-180x180.png"})[0]),
            (std::vector<std::string>{"apple-touch-icon-180x180.png", "apple-touch-icon.png"}));
}

} // namespace
