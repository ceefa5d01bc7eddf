#pragma once

#include "base/LocalText.h"
#include "base/Value.h"
#include "model/IRKeys.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IRTargetDescription;

// The export options of a target: an ordered list of jobs, each naming one output (an .icns
// file, an .ico file or a folder of PNG files) and the images it holds. A target that never
// stored options gets the defaults of its type, made afresh on every read.
class IRExportOptions {
public:
  // Format identifiers of a job's "format" and "fileType".
  static constexpr std::string_view kICNS = "com.apple.icns";
  static constexpr std::string_view kICO = "com.microsoft.ico";
  static constexpr std::string_view kPNG = "public.png";
  static constexpr std::string_view kIconset = "com.apple.iconset";

  // {"ID", "width", "height", "dpi"}.
  static DictionaryPtr makeElement(const std::string& id, std::int64_t width, std::int64_t height,
                                   std::int64_t dpi);
  // The element of a named phone, tablet or touch icon; nil for a name without an entry.
  static DictionaryPtr makeiOSElement(const std::string& name);

  struct iconSize {
    int width = 0;
    int height = 0;
    int dpi = 0;
    bool operator==(const iconSize&) const = default;
  };
  // Pixel size and resolution of a named output file (letter case ignored; aliases give the
  // same values); nothing for any other name.
  static std::optional<iconSize> iOSIconSize(std::string_view name);

  static DictionaryPtr makeJob(const std::string& fileName, std::string_view format,
                               std::string_view fileType, DictionaryArray elements);
  // The jobs a target of that type builds when it stores none; empty for other types.
  static DictionaryArray defaultOptions(std::int64_t targetType);
  // The target's stored jobs, or the defaults of its type.
  static DictionaryArray exportOptions(const IRTargetDescription& target);
  // Stores the jobs (an empty list removes them, bringing the defaults back).
  static void setExportOptions(IRTargetDescription& target, const DictionaryArray& options);

  // Why each element of the job cannot be built, as an error line naming it (empty for the
  // elements that can), in element order: an .icns element of a type that is not written or
  // of another size than its type's; an .ico entry outside 1 to 256 pixels a side; an ID that
  // an element before it in the job already has (its file or entry would replace the other).
  static std::vector<std::string> elementProblems(const Dictionary& job);

  static constexpr LocalText kNotICNSType{
      "IRExportOptions.kNotICNSType",
      "Not created \"<ID>\": .icns files hold no element type \"<ID>\" that can be written"};
  static constexpr LocalText kNotICNSTypeSize{
      "IRExportOptions.kNotICNSTypeSize",
      "Not created \"<ID>\": an .icns element of type <ID> holds <side> x <side> pixels, not "
      "<width> x <height>"};
  static constexpr LocalText kNotICOEntrySize{
      "IRExportOptions.kNotICOEntrySize",
      "Not created \"<ID>\": an .ico entry holds 1 to 256 pixels a side, not <width> x <height>"};
  static constexpr LocalText kDuplicateElementID{
      "IRExportOptions.kDuplicateElementID",
      "Not created the second \"<ID>\" of \"<fileName>\": another element of it has that ID"};

  // The preferred file-name extension of a declared file type identifier ("icns", "ico",
  // "iconset", "png"); empty for others.
  static std::string preferredExtension(std::string_view typeIdentifier);
};
