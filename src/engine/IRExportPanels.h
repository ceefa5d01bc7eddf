#pragma once

#include "base/Value.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

  // --- Showing stored options in a panel, and storing them back.
  enum class panelKind : int { macOS = 0, windows = 1, iOS = 2, favicon = 3, safari = 4 };
  // The panel of a target type; nothing for types without one.
  static std::optional<panelKind> panelFor(std::int64_t targetType);
  // "macExportOptions", "ICOExportOptions", ...: the start of the panel's log lines.
  static const char* panelClassName(panelKind kind);
  // The tags of a tagged panel's size boxes in box-index order (the element IDs they stand
  // for); the favicon panel's PNG boxes are `faviconPNGTags`.
  static const std::vector<std::string>& panelTags(panelKind kind);
  static const std::vector<std::string>& faviconPNGTags();

  // What a panel shows for a list of options: only the first job (the favicon panel also
  // reads the second). Unknown IDs tick nothing; tagged panels log
  // "<class>.displayScripts cannot find a checkbox for "<ID>".".
  struct shown {
    std::optional<std::string> name; // the first job's "fileName", when it has one
    std::optional<bool> iconset;     // macOS: from the first job's "format", when it has one
    std::set<macOSBox> macBoxes;     // macOS
    std::set<std::string, std::less<>> tags;                   // tagged panels
    std::optional<std::set<std::string, std::less<>>> pngTags; // favicon: from a second job
  };
  // `iconsetBefore` is the macOS panel's "Iconset" choice before showing (it decides between a
  // classic and a modern box for "it32", "il32" and "is32" when the job has no "format").
  static shown displayScripts(panelKind kind, const DictionaryArray& options,
                              bool iconsetBefore = false);
  // The options of the panel's controls (the list the panel stores when it closes).
  static DictionaryArray saveSettings(panelKind kind, const shown& controls);

  // The name rule of the panels with a name field: refused when blank, "." or "..", or when it
  // holds ":", "/" or "\" (so every accepted name is also one the build takes).
  static bool canExport(std::string_view name);
  // The iOS panel's presets: 0 both, 1 iPhone only, 2 iPad only.
  static std::set<std::string, std::less<>> iOSPresetTags(int segment);
};
