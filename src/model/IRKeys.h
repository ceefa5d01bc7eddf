#pragma once

#include "base/LocalText.h"
#include "base/OrderedMap.h"
#include "base/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class dictionaryWrapper;
class IRFiller;
class IRIconDescription;
class IRTargetLayer;
class IRTargetStyle;

// A document's fill table: fill ID to fill record, in insertion order.
using IRStyleSheet = OrderedMap<std::shared_ptr<IRFiller>>;
using IRStyleList = std::vector<std::shared_ptr<IRTargetStyle>>;
using IRLayerList = std::vector<std::shared_ptr<IRTargetLayer>>;

// Shared keys of the model: enumerations (always stored as their integers), the deep clone,
// layer class choice, style paths, the layer factories and the built-in templates.
struct IRKeys {
  enum class iconType : std::int64_t {
    application = 0,
    folder = 1,
    disk = 2,
    document = 3,
    custom = 4,
    web = 5
  };
  enum class targetType : std::int64_t { macOS = 0, windows = 1, iOS = 2, favicon = 6, safari = 7 };
  enum class renderingMode : std::int64_t { build = 0, editor = 1, preview = 2, clipboard = 4 };
  enum class fillType : std::int64_t { solid = 0, linearGradient = 1, radialGradient = 2 };
  enum class layerType : std::int64_t {
    generic = 0,
    fixedImage = 1,
    shape = 2,
    userImage = 3,
    text = 4,
    applicationPatch = 5
  };
  enum class layerShadowType : std::int64_t {
    none = 0,
    macShape = 1,
    macContent = 2,
    macEngraved = 3
  };
  enum class shapeType : std::int64_t {
    circle = 0,
    roundedRectangle = 1,
    rectangle = 2,
    roundedSquare = 3
  };

  // Deep clone: arrays of dictionaries are rebuilt from clones of their elements; every
  // other value, a dictionary stored directly included, is copied as it is (by reference).
  static DictionaryPtr clone(const DictionaryPtr& source);

  // Wraps a layer dictionary, without copying, in the class its "type" names (any unknown
  // or missing type gives a plain layer) and sets its parent (which may be nil).
  static std::shared_ptr<IRTargetLayer>
  correctLayerOfType(const DictionaryPtr& layer, const std::shared_ptr<dictionaryWrapper>& parent);

  // "icon type/target type" in decimal, the key of the built-in style lists ("0/1").
  static std::string stylePath(std::int64_t icon, std::int64_t target);
  static std::string stylePath(iconType icon, targetType target) {
    return stylePath(std::int64_t(icon), std::int64_t(target));
  }
  // The built-in styles of a path, or the list holding only the blank style.
  static const IRStyleList& availableStyles(const std::string& path);

  // Layer factories; the pairs are stored last and override the defaults.
  using Pairs = std::initializer_list<Dictionary::Entry>;
  static DictionaryPtr newFixedImageLayer(const std::string& name, const std::string& image,
                                          Pairs pairs = {});
  static DictionaryPtr newShapeLayer(shapeType shape, Pairs pairs = {});
  static DictionaryPtr newAppPatch(const std::string& targetID, Pairs pairs = {});
  static DictionaryPtr sharedLabel(Pairs pairs = {});
  static DictionaryPtr sharedFileType(Pairs pairs = {});
  static DictionaryPtr sharedBackground(Pairs pairs = {});
  static DictionaryPtr sharedLogo(Pairs pairs = {});
  static DictionaryPtr sharedBadge(Pairs pairs = {});

  // A new template target dictionary, or nil for a type without a target (3, 4, 5).
  static DictionaryPtr newTarget(std::int64_t type);
  static DictionaryPtr newTarget(targetType type) { return newTarget(std::int64_t(type)); }

  // Builds the templates once per run; later calls do nothing. Thread-safe.
  static void buildBaseicons();
  // The template collections; each builds the templates first when needed. Read-only:
  // documents clone what they take.
  static const std::vector<std::shared_ptr<IRIconDescription>>& baseIcons();
  static const OrderedMap<IRStyleList>& styles();
  static const std::shared_ptr<IRTargetStyle>& blankStyle();
  static const IRStyleSheet& defaultStyleSheet();

  // Captions of the templates.
  static constexpr LocalText nameDisk{"IRKeys.nameDisk", "Disk"};
  static constexpr LocalText nameDocument{"IRKeys.nameDocument", "Document"};
  static constexpr LocalText nameFolder{"IRKeys.nameFolder", "Folder"};
  static constexpr LocalText namemacOS{"IRKeys.namemacOS", "macOS"};
  static constexpr LocalText nameWindows{"IRKeys.nameWindows", "Windows"};
  static constexpr LocalText nameSharedLabel{"IRKeys.nameSharedLabel", "Shared label"};
  static constexpr LocalText nameSharedFileType{"IRKeys.nameSharedFileType",
                                                "Shared filetype label"};
  static constexpr LocalText kCaptionApplicationicon{"IRKeys.kCaptionApplicationicon",
                                                     "Application Icon"};
  static constexpr LocalText kCaptionSharedBackground{"IRKeys.kCaptionSharedBackground",
                                                      "Shared background"};
  static constexpr LocalText kCaptionSharedLogo{"IRKeys.kCaptionSharedLogo", "Shared logo"};
  static constexpr LocalText kCaptionUseDifferentApplicationIcon{
      "IRKeys.kCaptionUseDifferentApplicationIcon", "Use a different application icon"};
  static constexpr LocalText kCaptionCircular{"IRKeys.kCaptionCircular", "Circular"};
  static constexpr LocalText kCaptionRoundedrectangle{"IRKeys.kCaptionRoundedrectangle",
                                                      "Rounded rectangle"};
  static constexpr LocalText kCaptionTilted{"IRKeys.kCaptionTilted", "Tilted"};
  static constexpr LocalText kCaptionRoundedsquare{"IRKeys.kCaptionRoundedsquare",
                                                   "Rounded square"};
  static constexpr LocalText kCaptionPlugin{"IRKeys.kCaptionPlugin", "Plugin"};
  static constexpr LocalText kCaptionWindowstile{"IRKeys.kCaptionWindowstile", "Windows Tile"};
  static constexpr LocalText kCaptionFoldericon{"IRKeys.kCaptionFoldericon", "Folder icon"};
  static constexpr LocalText kCaptionCentered{"IRKeys.kCaptionCentered", "Centered"};
  static constexpr LocalText kCaptionRighthandside{"IRKeys.kCaptionRighthandside",
                                                   "Right hand side"};
  static constexpr LocalText kCaptionWindows10folder{"IRKeys.kCaptionWindows10folder",
                                                     "Windows 10 Folder"};
  static constexpr LocalText kCaptionFoldericonoverlay{"IRKeys.kCaptionFoldericonoverlay",
                                                       "Folder icon overlay"};
  static constexpr LocalText kCaptionWindows7folder{"IRKeys.kCaptionWindows7folder",
                                                    "Windows 7 folder"};
  static constexpr LocalText kCaptionDiskDmgdiskicon{"IRKeys.kCaptionDiskDmgdiskicon",
                                                     "DMG disk icon"};
  static constexpr LocalText kCaptionDiskInternalHardDiskIcon{
      "IRKeys.kCaptionDiskInternalHardDiskIcon", "Internal hard disk icon"};
  static constexpr LocalText kCaptionDiskExternalHardDiskIcon{
      "IRKeys.kCaptionDiskExternalHardDiskIcon", "External hard disk icon"};
  static constexpr LocalText kCaptionDiskUsbstick{"IRKeys.kCaptionDiskUsbstick", "USB stick"};
  static constexpr LocalText kCaptionDiskSdcard{"IRKeys.kCaptionDiskSdcard", "SD card"};
  static constexpr LocalText kCaptionDiskFloppydisk{"IRKeys.kCaptionDiskFloppydisk", "Floppy disk"};
  static constexpr LocalText kCaptionDocumenttemplate{"IRKeys.kCaptionDocumenttemplate",
                                                      "Document template icon"};
  static constexpr LocalText kCaptionDocumentStandard{"IRKeys.kCaptionDocumentStandard",
                                                      "Standard Document template"};
  static constexpr LocalText kCaptionDocumentSquare{"IRKeys.kCaptionDocumentSquare",
                                                    "Square Document template"};
  static constexpr LocalText kCaptionCustom{"IRKeys.kCaptionCustom", "Custom"};
  static constexpr LocalText kCaptionAppletouchicon{"IRKeys.kCaptionAppletouchicon",
                                                    "Apple touch icon"};
  static constexpr LocalText kCaptionWebicon{"IRKeys.kCaptionWebicon", "Web icon"};
};
