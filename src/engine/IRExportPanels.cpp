/*
 * Builds the option lists that the export panels store, as jobs of elements made by
 * IRExportOptions, from the boxes or names the user ticked. One static table of macOS steps pairs
 * each box with its ICNS element type and its step's iconset file. macOSOptions, macOSBoxesOf and
 * macOSBoxPixels all walk that table in order, so its order is the order in which elements are
 * written and looked up. A second table gives each ICNS type its pixel size and dpi. The Windows,
 * favicon, iOS and touch-icon lists follow fixed orders written in each method, and ticked values
 * outside those orders are dropped.
 */
#include "engine/IRExportPanels.h"

#include "engine/IRExportOptions.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

using Box = IRExportPanels::macOSBox;

// One step of the macOS panel: the ICNS elements of its boxes in order, and the iconset file
// written when any of its boxes is on (empty name: none).
struct macOSStep {
  // The step's boxes, in the order their ICNS elements are written. The first entry is the box
  // macOSBoxesOf falls back to when only the step's iconset file is stored.
  std::vector<std::pair<Box, const char*>> icnsTypes;
  // Never null. An empty string marks a step with no iconset file, such as the one of classic256
  // and classic48, so those boxes add nothing in iconset mode.
  const char* iconsetName;
  int pixels;
  int dpi;
};

// Built once on the first call, as a function-local static, and returned by reference. Entries run
// from the largest size down, which is the order of macOSOptions' output.
const std::vector<macOSStep>& macOSSteps() {
  static const std::vector<macOSStep> steps{
      {{{Box::retina512, "ic10"}}, "icon_512x512@2x.png", 1024, 144},
      {{{Box::modern512, "ic09"}}, "icon_512x512.png", 512, 72},
      {{{Box::retina256, "ic14"}}, "icon_256x256@2x.png", 512, 144},
      {{{Box::modern256, "ic08"}}, "icon_256x256.png", 256, 72},
      {{{Box::retina128, "ic13"}}, "icon_128x128@2x.png", 256, 144},
      {{{Box::classic128, "it32"}, {Box::modern128, "ic07"}}, "icon_128x128.png", 128, 72},
      {{{Box::classic256, "ix32"}, {Box::classic48, "ih32"}}, "", 0, 72},
      {{{Box::retina32, "ic12"}}, "icon_32x32@2x.png", 64, 144},
      {{{Box::modern32, "icp5"}, {Box::classic32, "il32"}}, "icon_32x32.png", 32, 72},
      {{{Box::retina18, "icsB"}, {Box::modern18, "icsb"}}, "", 0, 72},
      {{{Box::retina16, "ic11"}}, "icon_16x16@2x.png", 32, 144},
      {{{Box::modern16, "icp4"}, {Box::classic16, "is32"}}, "icon_16x16.png", 16, 72},
  };
  return steps;
}

// Pixel size and dpi of the ICNS types the panel offers.
std::pair<int, int> icnsTypeSize(std::string_view type) {
  // An ICNS element's size can differ from its step's iconset size: "icsB" is 36 pixels at 144 dpi
  // although its step writes no file.
  static const std::vector<std::tuple<std::string_view, int, int>> sizes{
      {"ic10", 1024, 144}, {"ic09", 512, 72}, {"ic14", 512, 144}, {"ic08", 256, 72},
      {"ic13", 256, 144},  {"it32", 128, 72}, {"ic07", 128, 72},  {"ix32", 256, 72},
      {"ih32", 48, 72},    {"ic12", 64, 144}, {"icp5", 32, 72},   {"il32", 32, 72},
      {"icsB", 36, 144},   {"icsb", 18, 72},  {"ic11", 32, 144},  {"icp4", 16, 72},
      {"is32", 16, 72}};
  for (const auto& [code, pixels, dpi] : sizes)
    if (code == type)
      return {pixels, dpi};
  // A type that is not listed gets 0 pixels at 72 dpi.
  return {0, 72};
}

} // namespace

// In iconset mode there is one PNG per step with any ticked box, so ticking both classic128 and
// modern128 yields a single icon_128x128.png. In ICNS mode there is one element per ticked box,
// with the type code as its ID. Ticked boxes missing from the table are ignored.
DictionaryArray IRExportPanels::macOSOptions(const std::string& name, bool iconset,
                                             const std::set<macOSBox>& ticked) {
  DictionaryArray elements;
  for (const macOSStep& step : macOSSteps()) {
    if (iconset) {
      const bool anyOn = std::any_of(step.icnsTypes.begin(), step.icnsTypes.end(),
                                     [&](const auto& box) { return ticked.count(box.first) > 0; });
      // The dereference tests for the empty name of steps without an iconset file.
      if (anyOn && *step.iconsetName)
        elements.push_back(
            IRExportOptions::makeElement(step.iconsetName, step.pixels, step.pixels, step.dpi));
      // Iconset mode never adds ICNS elements.
      continue;
    }
    for (const auto& [box, type] : step.icnsTypes)
      if (ticked.count(box)) {
        // The size comes from icnsTypeSize, not from step.pixels, because the step's numbers
        // describe the iconset file and are 0 for some steps.
        const auto [pixels, dpi] = icnsTypeSize(type);
        elements.push_back(IRExportOptions::makeElement(type, pixels, pixels, dpi));
      }
  }
  // Iconset output takes PNG images into an iconset. Otherwise both formats of the job are ICNS.
  if (iconset)
    return {IRExportOptions::makeJob(name, IRExportOptions::kPNG, IRExportOptions::kIconset,
                                     std::move(elements))};
  return {IRExportOptions::makeJob(name, IRExportOptions::kICNS, IRExportOptions::kICNS,
                                   std::move(elements))};
}

std::set<IRExportPanels::macOSBox> IRExportPanels::macOSBoxesOf(const DictionaryArray& elements) {
  // Null elements are skipped. An element without "ID" gives "", which matches no type or file
  // name.
  std::set<std::string> ids;
  for (const DictionaryPtr& element : elements)
    if (element)
      ids.insert(element->value("ID").toString(""));
  // An iconset file names a whole step, so the normal preset decides which of the step's boxes it
  // stands for.
  const std::set<macOSBox> normal = macOSPresetBoxes(macOSPreset::normal);
  std::set<macOSBox> boxes;
  for (const macOSStep& step : macOSSteps()) {
    const bool fileOfStep = *step.iconsetName && ids.count(step.iconsetName);
    bool stepTicked = false;
    for (const auto& [box, type] : step.icnsTypes)
      if (ids.count(type) || (fileOfStep && normal.count(box))) {
        boxes.insert(box);
        stepTicked = true;
      }
    // Reached only when none of the step's boxes is in the normal preset; the step's first box is
    // then ticked.
    if (fileOfStep && !stepTicked)
      boxes.insert(step.icnsTypes.front().first);
  }
  return boxes;
}

// Uses the first step that lists the box, e.g. retina18 gives "icsB" and so 36. A value not in the
// table gives 0.
int IRExportPanels::macOSBoxPixels(macOSBox box) {
  for (const macOSStep& step : macOSSteps())
    for (const auto& [each, type] : step.icnsTypes)
      if (each == box)
        return icnsTypeSize(type).first;
  return 0;
}

std::set<IRExportPanels::macOSBox> IRExportPanels::macOSPresetBoxes(macOSPreset preset) {
  switch (preset) {
  case macOSPreset::all: {
    std::set<macOSBox> all;
    // Relies on the enum values running without gaps from 0 to classic16 = 16, which makes 17
    // boxes; a box with a higher value would be left out.
    for (int box = 0; box <= int(Box::classic16); ++box)
      all.insert(Box(box));
    return all;
  }
  case macOSPreset::normal:
    return {Box::retina512,  Box::modern512, Box::retina256, Box::modern256, Box::retina128,
            Box::classic128, Box::retina32,  Box::classic32, Box::retina16,  Box::classic16};
  case macOSPreset::medium:
    return {Box::retina512, Box::modern512, Box::modern256,
            Box::modern128, Box::retina32,  Box::classic32};
  case macOSPreset::small:
    return {Box::retina512, Box::modern512, Box::modern128, Box::retina32};
  }
  // Reached only for a value outside the four presets.
  return {};
}

DictionaryArray IRExportPanels::windowsOptions(const std::string& name,
                                               const std::set<int>& ticked) {
  DictionaryArray elements;
  // This order is the panel's box order, the same as panelTags for Windows, so the output does not
  // follow the set's sorted order. Each ID is the size in decimal at 96 dpi, and sizes not listed
  // here are dropped.
  for (const int size : {128, 48, 32, 16, 256, 64, 24, 96, 40, 22, 14, 10, 8})
    if (ticked.count(size))
      elements.push_back(IRExportOptions::makeElement(std::to_string(size), size, size, 96));
  return {IRExportOptions::makeJob(name, IRExportOptions::kICO, IRExportOptions::kICO,
                                   std::move(elements))};
}

namespace {

// Elements come in the order of `order`, not the set's sorted order; ticked names absent from
// `order` are dropped.
DictionaryArray namedElements(std::initializer_list<const char*> order,
                              const std::set<std::string, std::less<>>& ticked) {
  DictionaryArray elements;
  for (const char* name : order)
    if (ticked.count(std::string_view(name)))
      elements.push_back(IRExportOptions::makeiOSElement(name));
  return elements;
}

} // namespace

DictionaryArray IRExportPanels::iOSOptions(const std::string& name,
                                           const std::set<std::string, std::less<>>& ticked) {
  // Passes an empty value as the job's second format, unlike the ICNS and ICO jobs.
  return {IRExportOptions::makeJob(
      name, IRExportOptions::kPNG, {},
      namedElements({"AppIcon60x60.png", "AppIcon60x60@2x.png", "AppIcon60x60@3x.png",
                     "AppIcon76x76~ipad.png", "AppIcon76x76@2x~ipad.png",
                     "AppIcon83.5x83.5@2x~ipad.png", "Spotlight40x40.png", "Spotlight40x40@2x.png",
                     "Spotlight40x40@3x.png", "Settings29x29.png", "Settings29x29@2x.png",
                     "Settings29x29@3x.png", "appStore-LargeIcon.png"},
                    ticked))};
}

DictionaryArray IRExportPanels::faviconOptions(const std::set<int>& tickedSizes, bool png16,
                                               bool png32) {
  DictionaryArray elements;
  // The same order as the favicon panel's tags.
  for (const int size : {48, 32, 16, 64, 24})
    if (tickedSizes.count(size))
      elements.push_back(IRExportOptions::makeElement(std::to_string(size), size, size, 96));
  // The .ico job is always present, even with no size ticked.
  DictionaryArray jobs{IRExportOptions::makeJob("favicon", IRExportOptions::kICO,
                                                IRExportOptions::kICO, std::move(elements))};
  // A second job is added only when a PNG box is on; displayScripts reads it back as pngTags.
  if (png16 || png32) {
    DictionaryArray pngs;
    if (png16)
      pngs.push_back(IRExportOptions::makeElement("favicon-16x16.png", 16, 16, 72));
    if (png32)
      pngs.push_back(IRExportOptions::makeElement("favicon-32x32.png", 32, 32, 144));
    jobs.push_back(
        IRExportOptions::makeJob("favicon-png", IRExportOptions::kPNG, {}, std::move(pngs)));
  }
  return jobs;
}

DictionaryArray IRExportPanels::touchIconOptions(const std::set<std::string, std::less<>>& ticked) {
  // The job name is fixed; this panel has no name field.
  return {IRExportOptions::makeJob(
      "apple-touch-icons", IRExportOptions::kPNG, {},
      namedElements({"apple-touch-icon-180x180.png", "apple-touch-icon-120x120.png",
                     "apple-touch-icon-60x60.png", "apple-touch-icon-152x152.png",
                     "apple-touch-icon-76x76.png", "apple-touch-icon.png",
                     "apple-touch-icon-167x167.png"},
                    ticked))};
}
