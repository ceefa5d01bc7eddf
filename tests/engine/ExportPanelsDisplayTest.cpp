/*
 * Tests the round trip between stored export jobs and the controls of each export panel.
 * displayScripts reads a list of jobs into a P::shown (name, iconset flag, macOS boxes, ticked
 * tags and optional PNG tags), and saveSettings turns those controls back into jobs. Any
 * diagnostic that displayScripts logs is collected by a CapturingSink created before the call.
 * describe flattens a job list to text, so two lists can be compared in a single assertion and a
 * failure shows both in full.
 */
#include "engine/IRExportOptions.h"
#include "engine/IRExportPanels.h"
#include "support/CapturingSink.h"

#include <gtest/gtest.h>

namespace {

using P = IRExportPanels;
using Kind = P::panelKind;
using Box = P::macOSBox;
using Tags = std::set<std::string, std::less<>>;

// One line per job: name, format, file type, then each element as ID:width/dpi.
std::string describe(const DictionaryArray& jobs) {
  // Missing keys print as "" or 0 through the toString and toInteger defaults, so a job without
  // "fileType" shows an empty third field.
  std::string out;
  for (const DictionaryPtr& job : jobs) {
    out += job->value("fileName").toString("") + "|" + job->value("format").toString("") + "|" +
           job->value("fileType").toString("") + "|";
    for (const DictionaryPtr& e : *job->value("elements").asArray())
      out += e->value("ID").toString("") + ":" + std::to_string(e->value("width").toInteger(0)) +
             "/" + std::to_string(e->value("dpi").toInteger(0)) + " ";
    out += "\n";
  }
  return out;
}

// A labelled case: the panel kind and the controls that are first saved and then expected back.
struct PanelCase {
  const char* what;
  Kind kind;
  P::shown controls;
};
class PanelRoundTrip : public ::testing::TestWithParam<PanelCase> {};

// Options a panel stored come back as the same boxes, and storing them again gives the same
// list: closing a panel without touching it changes nothing.
TEST_P(PanelRoundTrip, StoredOptionsShowAsBoxesAndStoreBackUnchanged) {
  const PanelCase& c = GetParam();
  const DictionaryArray stored = P::saveSettings(c.kind, c.controls);
  // The sink must exist before displayScripts runs so that it captures what that call logs.
  CapturingSink sink;
  const P::shown shown = P::displayScripts(c.kind, stored);
  // gtest evaluates the streamed message only when the check fails, so front() is called only when
  // the list is non-empty.
  EXPECT_TRUE(sink.lines().empty()) << c.what << ": " << sink.lines().front();
  EXPECT_EQ(shown.tags, c.controls.tags) << c.what;
  EXPECT_EQ(shown.macBoxes, c.controls.macBoxes) << c.what;
  // The second save must describe the same jobs as the first, which is what lets a panel close
  // untouched without changing anything.
  EXPECT_EQ(describe(P::saveSettings(c.kind, shown)), describe(stored)) << c.what;
}

// The iconset case lists modern boxes because stored iconset files read back as modern boxes, and
// the round trip needs the same set back. The iOS case ticks the App Store icon and the 1x icon,
// which no iOS preset selects.
INSTANTIATE_TEST_SUITE_P(
    FivePanels, PanelRoundTrip,
    ::testing::Values(
        PanelCase{"macOS ICNS, every box",
                  Kind::macOS,
                  {"Mac", false, P::macOSPresetBoxes(P::macOSPreset::all), {}, {}}},
        PanelCase{
            "macOS iconset, classic boxes read as modern",
            Kind::macOS,
            {"Mac", true, {Box::retina512, Box::modern128, Box::modern32, Box::modern16}, {}, {}}},
        PanelCase{"Windows, odd sizes", Kind::windows, {"Win", {}, {}, {"8", "256", "22"}, {}}},
        PanelCase{"Windows, nothing ticked", Kind::windows, {"Win", {}, {}, {}, {}}},
        PanelCase{"iOS, the App Store and 1x icons",
                  Kind::iOS,
                  {"Phone", {}, {}, {"appStore-LargeIcon.png", "AppIcon60x60.png"}, {}}},
        PanelCase{"favicon with both PNG versions",
                  Kind::favicon,
                  {{}, {}, {}, {"64", "16"}, Tags{"favicon-16x16.png", "favicon-32x32.png"}}},
        PanelCase{"favicon without PNG versions", Kind::favicon, {{}, {}, {}, {"48"}, Tags{}}},
        PanelCase{"touch icons",
                  Kind::safari,
                  {{}, {}, {}, {"apple-touch-icon.png", "apple-touch-icon-167x167.png"}, {}}}));

// The defaults read back with their stored file names, and the macOS default reads back as the
// normal preset.
TEST(ExportPanelsDisplay, DefaultsShowAsTheirBoxesWithTheStoredName) {
  const auto mac = P::displayScripts(
      Kind::macOS, IRExportOptions::defaultOptions(std::int64_t(IRKeys::targetType::macOS)));
  EXPECT_EQ(mac.name, "macOS App icon");
  EXPECT_EQ(mac.iconset, false);
  EXPECT_EQ(mac.macBoxes, P::macOSPresetBoxes(P::macOSPreset::normal));
  const auto windows = P::displayScripts(
      Kind::windows, IRExportOptions::defaultOptions(std::int64_t(IRKeys::targetType::windows)));
  EXPECT_EQ(windows.name, "Windows App icon");
  // tags is a set, so it loses the stored order. Saving again writes the panel's own box order,
  // 48, 32, 16, 256, each at 96 dpi.
  EXPECT_EQ(windows.tags, (Tags{"256", "48", "32", "16"}));
  // Stored back in the panel's box order.
  EXPECT_EQ(describe(P::saveSettings(Kind::windows, windows)),
            "Windows App icon|com.microsoft.ico|com.microsoft.ico|48:48/96 32:32/96 16:16/96 "
            "256:256/96 \n");
}

// Element "12" has no checkbox in any of the four tagged panels. Each of them logs one line naming
// its panel class and the ID, leaves "12" out of its tags, and so drops it when the options are
// saved again.
TEST(ExportPanelsDisplay, UnknownIDsAreLoggedByTaggedPanelsAndDroppedOnStore) {
  const DictionaryArray options{
      IRExportOptions::makeJob("x", IRExportOptions::kICO, IRExportOptions::kICO,
                               {IRExportOptions::makeElement("48", 48, 48, 96),
                                IRExportOptions::makeElement("12", 12, 12, 96)})};
  for (const Kind kind : {Kind::windows, Kind::iOS, Kind::favicon, Kind::safari}) {
    // A fresh sink for each kind, so that back() is the line logged for this kind.
    CapturingSink sink;
    const auto shown = P::displayScripts(kind, options);
    const std::string expected =
        std::string(P::panelClassName(kind)) + ".displayScripts cannot find a checkbox for \"12\".";
    ASSERT_FALSE(sink.lines().empty());
    EXPECT_EQ(sink.lines().back(), expected);
    EXPECT_EQ(shown.tags.count("12"), 0u);
  }
}

TEST(ExportPanelsDisplay, MacOSDropsIcp6SilentlyKeepsIx32AndFollowsTheFormat) {
  // Builds one job whose format and file type are both the given format, with every element 16×16
  // at 72 dpi whatever its ID.
  const auto job = [](const char* format, std::vector<const char*> ids) {
    DictionaryArray elements;
    for (const char* id : ids)
      elements.push_back(IRExportOptions::makeElement(id, 16, 16, 72));
    return DictionaryArray{IRExportOptions::makeJob("m", format, format, elements)};
  };
  CapturingSink sink;
  // icp6 is dropped with nothing logged, while ix32 and it32 become the classic 256 and 128 boxes.
  const auto icns = P::displayScripts(Kind::macOS, job("com.apple.icns", {"icp6", "ix32", "it32"}));
  EXPECT_TRUE(sink.lines().empty());
  EXPECT_EQ(icns.macBoxes, (std::set<Box>{Box::classic256, Box::classic128}));
  // The saved ix32 element is 256 px wide although it was stored as 16, because the width comes
  // from the box and not from the stored element.
  EXPECT_NE(describe(P::saveSettings(Kind::macOS, icns)).find("ix32:256/72"), std::string::npos);
  EXPECT_EQ(describe(P::saveSettings(Kind::macOS, icns)).find("icp6"), std::string::npos);
  // A PNG format reads as an iconset, and the same types then become modern boxes.
  const auto iconset = P::displayScripts(Kind::macOS, job("public.png", {"it32", "il32", "is32"}));
  EXPECT_EQ(iconset.iconset, true);
  EXPECT_EQ(iconset.macBoxes, (std::set<Box>{Box::modern128, Box::modern32, Box::modern16}));
  // Only "elements" (a preset): the format stays what the panel had.
  const DictionaryArray preset{
      Dictionary::make({{"elements", *job("", {"it32"})[0]->value("elements").asArray()}})};
  EXPECT_EQ(P::displayScripts(Kind::macOS, preset, true).macBoxes, std::set<Box>{Box::modern128});
  EXPECT_EQ(P::displayScripts(Kind::macOS, preset, false).macBoxes, std::set<Box>{Box::classic128});
  EXPECT_FALSE(P::displayScripts(Kind::macOS, preset, true).iconset.has_value());
}

// pngTags stays unset when there is only the ICO job, and saveSettings then writes a single job. A
// second job brings back exactly its PNG names.
TEST(ExportPanelsDisplay, FaviconPNGBoxesComeOnlyFromASecondJob) {
  const auto one =
      P::displayScripts(Kind::favicon, IRExportPanels::faviconOptions({48}, false, false));
  EXPECT_FALSE(one.pngTags.has_value());
  EXPECT_EQ(P::saveSettings(Kind::favicon, one).size(), 1u);
  const auto two =
      P::displayScripts(Kind::favicon, IRExportPanels::faviconOptions({48}, false, true));
  EXPECT_EQ(two.pngTags, (Tags{"favicon-32x32.png"}));
  EXPECT_EQ(P::saveSettings(Kind::favicon, two).size(), 2u);
}

// canExport refuses an empty or all-space name, "." and "..", and any name containing '/', ':' or
// '\\'. Surrounding spaces and "..." are accepted.
TEST(ExportPanelsDisplay, NameRuleRefusesWhatTheBuildRefusesAndOtherSystemsSeparators) {
  struct NameCase {
    const char* name;
    bool accepted;
  };
  for (const NameCase& c :
       {NameCase{"My App", true}, NameCase{" padded ", true}, NameCase{"", false},
        NameCase{"   ", false}, NameCase{".", false}, NameCase{"..", false}, NameCase{"a/b", false},
        NameCase{"a:b", false}, NameCase{"a\\b", false}, NameCase{"...", true}})
    EXPECT_EQ(P::canExport(c.name), c.accepted) << '"' << c.name << '"';
}

TEST(ExportPanelsDisplay, IOSPresetsNeverTickTheOneXPhoneOrStoreIcons) {
  // The three preset segments, 0 to 2, each tick some icons (11, 6 and 7 of them), but never the
  // 1x phone icon or the App Store icon.
  for (int segment = 0; segment < 3; ++segment) {
    const Tags tags = P::iOSPresetTags(segment);
    EXPECT_FALSE(tags.empty());
    EXPECT_EQ(tags.count("AppIcon60x60.png") + tags.count("appStore-LargeIcon.png"), 0u);
  }
  EXPECT_EQ(P::iOSPresetTags(0).size(), 11u);
  EXPECT_EQ(P::iOSPresetTags(1).size(), 6u);
  EXPECT_EQ(P::iOSPresetTags(2).size(), 7u);
}

} // namespace
