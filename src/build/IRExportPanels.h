#pragma once

#include "base/Value.h"

#include <set>
#include <string>
#include <string_view>

// The export options the option panels store when they close, made from the panels' choices.
// Each result replaces the target's whole list.
class IRExportPanels {
public:
  // The check boxes of the macOS panel (group, then caption).
  enum class macOSBox : int {
    retina512 = 0,
    modern512 = 1,
    retina256 = 2,
    modern256 = 3,
    retina128 = 4,
    classic128 = 5,
    modern128 = 6,
    classic256 = 7,
    classic48 = 8,
    retina32 = 9,
    modern32 = 10,
    classic32 = 11,
    retina18 = 12,
    modern18 = 13,
    retina16 = 14,
    modern16 = 15,
    classic16 = 16
  };
  enum class macOSPreset : int { all = 0, normal = 1, medium = 2, small = 3 };

  // One job: an .icns file, or with `iconset` a folder of PNG files named as in an iconset.
  static DictionaryArray macOSOptions(const std::string& name, bool iconset,
                                      const std::set<macOSBox>& ticked);
  // The boxes that stored macOS elements stand for: an .icns element its own box, an iconset
  // file the boxes of its step that the normal preset ticks (else the step's first).
  static std::set<macOSBox> macOSBoxesOf(const DictionaryArray& elements);
  // The pixel size of the element a box makes.
  static int macOSBoxPixels(macOSBox box);
  // The boxes a preset segment ticks.
  static std::set<macOSBox> macOSPresetBoxes(macOSPreset preset);

  // One .ico job with the ticked sizes in the panel's box order.
  static DictionaryArray windowsOptions(const std::string& name, const std::set<int>& ticked);
  // One PNG job with the ticked file names in the panel's order.
  static DictionaryArray iOSOptions(const std::string& name,
                                    const std::set<std::string, std::less<>>& ticked);
  // The favicon .ico job, then a "favicon-png" job when either PNG box is on.
  static DictionaryArray faviconOptions(const std::set<int>& tickedSizes, bool png16, bool png32);
  // One PNG job of touch icons with the ticked file names in the panel's order.
  static DictionaryArray touchIconOptions(const std::set<std::string, std::less<>>& ticked);
};
