// The built-in templates: default fills, style lists, the blank style and the six icons.
#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRKeys.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"

#include <mutex>

namespace {

using shape = IRKeys::shapeType;
using target = IRKeys::targetType;

// All template data, filled once by build() and afterwards only read through the public IRKeys
// accessors at the end of this file.
struct Templates {
  IRStyleSheet defaultStyleSheet;
  OrderedMap<IRStyleList> styles;
  std::shared_ptr<IRTargetStyle> blankStyle;
  std::vector<std::shared_ptr<IRIconDescription>> baseIcons;
};

// A function-local static, constructed on first use. The references the accessors hand out stay
// valid for the rest of the program.
Templates& templates() {
  static Templates t;
  return t;
}

// Guards build() so that concurrent first callers wait until one build has finished. If build
// throws, std::call_once leaves the flag unset and the next accessor tries again.
std::once_flag& builtFlag() {
  static std::once_flag flag;
  return flag;
}

// Resolves a LocalText to the string for the current localization.
std::string text(const LocalText& t) {
  return localized(t);
}

// Creates a style from an ID, a localized caption, an image name and its layer dictionaries, which
// are moved in.
std::shared_ptr<IRTargetStyle> style(const char* id, const LocalText& name, const char* image,
                                     DictionaryArray layers) {
  return std::make_shared<IRTargetStyle>(id, text(name), image, std::move(layers));
}

// Clones the blank style under a new ID. This relies on build() setting blankStyle before any
// style list is made; otherwise it dereferences an empty pointer.
std::shared_ptr<IRTargetStyle> blankCopy(const std::string& id) {
  return templates().blankStyle->clone(id);
}

// Stores a filler in the sheet under id. Solid fills pass no secondary colour. The direction is
// passed through unchanged: 90 for each gradient here and 0 for the solids.
void addFill(IRStyleSheet& sheet, const char* id, const char* name, IRKeys::fillType type,
             RGBAColor primary, std::optional<RGBAColor> secondary, std::int64_t direction) {
  sheet.set(id, std::make_shared<IRFiller>(name, id, type, primary, secondary, direction));
}

// These six fill IDs are the ones the layer dictionaries below refer to, such as "solidWhite" for
// logos and "solidBlue" for tiles and insets.
void buildDefaultStyleSheet(IRStyleSheet& sheet) {
  using F = IRKeys::fillType;
  // Components are bytes, 0 to 255.
  const auto rgb = [](int r, int g, int b) { return RGBAColor::fromBytes(r, g, b); };
  addFill(sheet, "appStoreBackground", "Gradient background", F::linearGradient, rgb(38, 196, 251),
          rgb(20, 69, 233), 90);
  addFill(sheet, "appStoreBorder", "Gradient border", F::linearGradient, rgb(254, 254, 254),
          rgb(190, 190, 190), 90);
  addFill(sheet, "terminalBorder", "Terminal border", F::linearGradient, rgb(210, 231, 239),
          rgb(118, 117, 116), 90);
  addFill(sheet, "solidBlue", "Solid background", F::solid, rgb(0, 128, 255), std::nullopt, 0);
  addFill(sheet, "solidWhite", "Badge color", F::solid, rgb(255, 255, 255), std::nullopt, 0);
  addFill(sheet, "docLabelColor", "Doc label", F::solid, rgb(84, 84, 84), std::nullopt, 0);
}

// The first entry of each list is what build() applies to a new target as its initial style. The
// order therefore matters: macOS and Windows start from a blank copy, while iOS starts from the
// rounded-square tile.
IRStyleList applicationStyles(target t) {
  switch (t) {
  case target::macOS:
    return {
        blankCopy("macCustom"),
        style("macCircle", IRKeys::kCaptionCircular, "unfs",
              {IRKeys::newShapeLayer(shape::circle, {{"borderWidth", 0.08}, {"layerShadow", 1}}),
               IRKeys::sharedLogo({{"scale", 0.54},
                                   {"layerShadow", 2},
                                   {"fill", "solidWhite"},
                                   {"colorize", false}})}),
        style("macRect", IRKeys::kCaptionRoundedrectangle, "unfs",
              {IRKeys::newShapeLayer(shape::roundedRectangle, {{"borderWidth", 0.02},
                                                               {"hasmacSquareInset", true},
                                                               {"macSquareInsertFill", "solidBlue"},
                                                               {"layerShadow", 1}}),
               IRKeys::sharedLogo({{"scale", 0.54}})}),
        style("macTilted", IRKeys::kCaptionTilted, "unfs",
              {IRKeys::sharedLogo({{"scale", 0.82}, {"rotation", 9}, {"layerShadow", 1}}),
               IRKeys::sharedBadge({{"scale", 0.9},
                                    {"centerX", 0.717},
                                    {"centerY", 0.5},
                                    {"rotation", 342},
                                    {"layerShadow", 2},
                                    {"hidden", true}})}),
        style("macSquare", IRKeys::kCaptionRoundedsquare, "unfs",
              {IRKeys::newShapeLayer(shape::roundedSquare),
               IRKeys::sharedLogo({{"scale", 0.54},
                                   {"layerShadow", 2},
                                   {"fill", "solidWhite"},
                                   {"colorize", false}})}),
        style("macPlugin", IRKeys::kCaptionPlugin, "plug",
              {IRKeys::newFixedImageLayer(text(IRKeys::kCaptionPlugin), "plug"),
               IRKeys::sharedLogo({{"scale", 0.5}, {"centerX", 0.75}, {"centerY", 0.75}})}),
    };
  // The tile paints both background and border with "solidBlue", so no separate border colour
  // shows.
  case target::windows:
    return {
        blankCopy("WinCustom"),
        style("winTile", IRKeys::kCaptionWindowstile, "unfs",
              {IRKeys::newShapeLayer(shape::rectangle, {{"backgroundFillID", "solidBlue"},
                                                        {"borderFillID", "solidBlue"}}),
               IRKeys::sharedLogo({{"scale", 0.75}, {"fill", "solidWhite"}, {"colorize", true}})}),
        style("winAlt", IRKeys::kCaptionUseDifferentApplicationIcon, "unfs",
              {IRKeys::newAppPatch("MACO")}),
    };
  // The blank copy is second here, so iOS targets open with iOSAppTile instead.
  case target::iOS:
    return {
        style("iOSAppTile", IRKeys::kCaptionRoundedsquare, "unfs",
              {IRKeys::newShapeLayer(shape::roundedSquare, {{"macSquareInsertFill", "solidBlue"}}),
               IRKeys::sharedLogo()}),
        blankCopy("iOSCustom"),
        style("iOSUseOther", IRKeys::kCaptionUseDifferentApplicationIcon, "unfs",
              {IRKeys::newAppPatch("MACO")}),
        style("iOSAppTileWithOther", IRKeys::kCaptionRoundedsquare, "unfs",
              {IRKeys::newShapeLayer(shape::roundedSquare), IRKeys::newAppPatch("MACO")}),
    };
  // An empty list leaves a target without an initial style, because build() skips applying it.
  default:
    return {};
  }
}

// The two localized captions are resolved once and reused as layer names by every style below.
IRStyleList folderStyles(target t) {
  const std::string folderIcon = text(IRKeys::kCaptionFoldericon);
  const std::string overlay = text(IRKeys::kCaptionFoldericonoverlay);
  if (t == target::macOS) {
    // One dictionary shared by the first two styles; applying a style always clones it.
    const DictionaryPtr folder = IRKeys::newFixedImageLayer(
        folderIcon, "fldr", {{"mask", "macOSFolderMask"}, {"useMask", false}});
    return {
        style("macFolderCenter", IRKeys::kCaptionCentered, "unfs",
              {folder, IRKeys::newAppPatch("MACO", {{"scale", 0.5}, {"centerY", 0.55}})}),
        style("macFolderRight", IRKeys::kCaptionRighthandside, "unfs",
              {folder, IRKeys::newAppPatch(
                           "MACO", {{"scale", 0.66}, {"centerX", 0.66}, {"centerY", 0.66}})}),
        style("macFolderFill", IRKeys::kCaptionCentered, "unfs",
              {IRKeys::newFixedImageLayer(folderIcon, "fldr",
                                          {{"mask", "macOSFolderMask"}, {"useMask", true}}),
               IRKeys::newAppPatch("MACO", {{"clipped", true}})}),
        style("macFolderOpen", IRKeys::kCaptionCentered, "unfs",
              {IRKeys::newFixedImageLayer(folderIcon, "ofld"),
               IRKeys::newAppPatch("MACO", {{"scale", 0.5}, {"centerY", 0.57}})}),
    };
  }
  // Three of the four Windows folder styles add an overlay artwork layer after the application
  // patch. The flat folder has none.
  if (t == target::windows)
    return {
        style("win10Folder", IRKeys::kCaptionWindows10folder, "Win10Folder",
              {IRKeys::newFixedImageLayer(folderIcon, "Win10Folder"),
               IRKeys::newAppPatch("Wind",
                                   {{"scale", 0.631}, {"centerY", 0.684}, {"centerX", 0.684}}),
               IRKeys::newFixedImageLayer(overlay, "Win10FolderOverlay")}),
        style(
            "win10FolderPopping", IRKeys::kCaptionWindows10folder, "Win10Folder",
            {IRKeys::newFixedImageLayer(folderIcon, "Win10Folder"),
             IRKeys::newAppPatch("Wind", {{"scale", 0.75}, {"centerY", 0.684}, {"centerX", 0.625}}),
             IRKeys::newFixedImageLayer(overlay, "Win10FolderOverlay")}),
        style("win10FolderFlat", IRKeys::kCaptionWindows10folder, "Win10FlatFolder",
              {IRKeys::newFixedImageLayer(folderIcon, "Win10FlatFolder"),
               IRKeys::newAppPatch("Wind", {{"scale", 0.5}, {"centerY", 0.5}, {"centerX", 0.5}})}),
        style("win7Folder", IRKeys::kCaptionWindows7folder, "Win7Folder",
              {IRKeys::newFixedImageLayer(folderIcon, "Win7Folder"),
               IRKeys::newAppPatch("Wind",
                                   {{"scale", 0.709}, {"centerY", 0.645}, {"centerX", 0.645}}),
               IRKeys::newFixedImageLayer(overlay, "Win7FolderOverlay")}),
    };
  // Targets other than macOS and Windows get no folder styles.
  return {};
}

// A disk style: the disk artwork (optionally with the disk mask) and an application patch.
std::shared_ptr<IRTargetStyle> diskStyle(const char* id, const LocalText& caption,
                                         const char* image, bool withMask, DictionaryPtr patch) {
  // With a mask, the mask is recorded but switched off (useMask false), so the user can turn it on
  // later. Without one, the layer has no "mask" key, and hasMask reports false.
  DictionaryPtr disk =
      withMask ? IRKeys::newFixedImageLayer(text(caption), image,
                                            {{"mask", "macOSDMGMask"}, {"useMask", false}})
               : IRKeys::newFixedImageLayer(text(caption), image);
  // The caption serves as both the artwork layer's name and the style's caption, and the image
  // name is reused for the style too.
  return style(id, caption, image, {disk, std::move(patch)});
}

// Each call to lowPatch builds a new dictionary, so the disk styles do not share a patch the way
// the first two folder styles share their folder layer.
IRStyleList diskStyles(target t) {
  if (t == target::macOS) {
    const auto lowPatch = [] {
      return IRKeys::newAppPatch("MACO", {{"scale", 0.66}, {"centerY", 0.33}});
    };
    return {
        diskStyle("macDMG", IRKeys::kCaptionDiskDmgdiskicon, "flpy", true, lowPatch()),
        diskStyle("macIHDD", IRKeys::kCaptionDiskInternalHardDiskIcon, "hdsk", false, lowPatch()),
        diskStyle("macEHDD", IRKeys::kCaptionDiskExternalHardDiskIcon, "rmov", true, lowPatch()),
        diskStyle("macUSBWhite", IRKeys::kCaptionDiskUsbstick, "macUSBStickWhite", false,
                  IRKeys::newAppPatch("MACO", {{"scale", 0.33}, {"centerY", 0.58}})),
        diskStyle(
            "macSDCard", IRKeys::kCaptionDiskSdcard, "macSDCard", false,
            IRKeys::newAppPatch("MACO", {{"scale", 0.5}, {"centerY", 0.58}, {"centerX", 0.486}})),
    };
  }
  if (t == target::windows) {
    const auto lowPatch = [] {
      return IRKeys::newAppPatch("Wind", {{"scale", 0.6}, {"centerY", 0.33}});
    };
    return {
        diskStyle("winExtHDD", IRKeys::kCaptionDiskExternalHardDiskIcon, "Win10ExtHDD", false,
                  lowPatch()),
        diskStyle("winSDCard", IRKeys::kCaptionDiskSdcard, "Win10SDCard", false, lowPatch()),
        diskStyle("winUSDBStick", IRKeys::kCaptionDiskUsbstick, "Win10USB", false, lowPatch()),
        diskStyle(
            "winFloppy", IRKeys::kCaptionDiskFloppydisk, "Win10FloppyDisk", false,
            IRKeys::newAppPatch("Wind", {{"scale", 0.6}, {"centerY", 0.33}, {"clipped", true}})),
    };
  }
  // Any other target gets an empty disk list.
  return {};
}

// squareDocument comes from build() so that the macOS and Windows lists both use that one
// dictionary.
IRStyleList documentStyles(target t, const DictionaryPtr& squareDocument) {
  const std::string docTemplate = text(IRKeys::kCaptionDocumenttemplate);
  if (t == target::macOS)
    return {
        style("docWithIconAndLabel", IRKeys::kCaptionDocumentStandard, "docu",
              {IRKeys::newFixedImageLayer(docTemplate, "docu",
                                          {{"mask", "macOSdocMask"}, {"useMask", true}}),
               IRKeys::newAppPatch("MACO", {{"scale", 0.56}, {"blending", 26}, {"centerY", 0.453}}),
               IRKeys::sharedFileType()}),
        style("appleSquareDocWithLabel", IRKeys::kCaptionDocumentSquare, "macSquareDocument",
              {squareDocument, IRKeys::newAppPatch("MACO", {{"scale", 0.59}, {"centerY", 0.425}}),
               IRKeys::sharedFileType()}),
    };
  // Windows documents move the file-type label down to centerY 0.8.
  if (t == target::windows)
    return {
        style("win10BlankDoc", IRKeys::kCaptionDocumentStandard, "win10BlankDoc",
              {IRKeys::newFixedImageLayer(docTemplate, "win10BlankDoc"),
               IRKeys::newAppPatch("Wind", {{"scale", 0.45}}),
               IRKeys::sharedFileType({{"centerY", 0.8}})}),
        style("winSquareDoc", IRKeys::kCaptionDocumentSquare, "macSquareDocument",
              {squareDocument, IRKeys::newAppPatch("Wind", {{"scale", 0.59}, {"centerY", 0.425}}),
               IRKeys::sharedFileType({{"centerY", 0.8}})}),
    };
  return {};
}

// Only favicon and safari targets have web styles; others get an empty list.
IRStyleList webStyles(target t) {
  if (t == target::favicon)
    return {
        blankCopy("favCustom"),
        style("favAppPatcher", IRKeys::kCaptionApplicationicon, "unfs",
              {IRKeys::newAppPatch("MACO", {{"scale", 1.0}})}),
    };
  if (t == target::safari)
    return {
        blankCopy("safariCustom"),
        style("safariiOSApp", IRKeys::kCaptionAppletouchicon, "iOSIconGrid",
              {IRKeys::newShapeLayer(shape::rectangle), IRKeys::sharedLogo()}),
        style("safariAppPatcher", IRKeys::kCaptionApplicationicon, "unfs",
              {IRKeys::newAppPatch("MACO")}),
    };
  return {};
}

// Any target other than macOS and Windows gets the "iOSCustom" prefix. For example, macOS yields
// macCustom1 through macCustom4, which are distinct from the "macCustom" ID in the application
// list.
IRStyleList customStyles(target t) {
  const char* prefix = t == target::macOS     ? "macCustom"
                       : t == target::windows ? "windowsCustom"
                                              : "iOSCustom";
  IRStyleList list;
  // Four blank copies per target, numbered from 1.
  for (int i = 1; i <= 4; ++i)
    list.push_back(blankCopy(prefix + std::to_string(i)));
  return list;
}

// One row of the base-icon table. The order of targets here becomes the order of targets in the
// icon's description.
struct IconTemplate {
  IRKeys::iconType type;
  std::string name;
  const char* imageName;
  const char* id;
  std::vector<target> targets;
};

// Steps run in a fixed order. First the fills, then the blank style, which every blankCopy needs.
// Next, each icon's style lists and description are built. Finally, each target gets the first
// style of its list.
void build() {
  Templates& t = templates();
  buildDefaultStyleSheet(t.defaultStyleSheet);

  // The blank style has the ID "none" and holds only the shared logo. Registering it under "none"
  // also makes it the fallback list for the final pass.
  t.blankStyle = std::make_shared<IRTargetStyle>("none", "Blank", "unfs",
                                                 DictionaryArray{IRKeys::sharedLogo()});
  t.styles.set("none", {t.blankStyle});

  using I = IRKeys::iconType;
  // Six base icons. Only the application's name is literal text; the others are localized.
  const IconTemplate icons[] = {
      {I::application, "My App", "APPL", "app", {target::macOS, target::windows, target::iOS}},
      {I::folder,
       text(IRKeys::nameFolder),
       "NSImageNameFolder",
       "Fold",
       {target::macOS, target::windows}},
      {I::disk, text(IRKeys::nameDisk), "flpy", "Disk", {target::macOS, target::windows}},
      {I::document, text(IRKeys::nameDocument), "docu", "Docu", {target::macOS, target::windows}},
      {I::web,
       text(IRKeys::kCaptionWebicon),
       "NSImageNameNetwork",
       "web",
       {target::favicon, target::safari}},
      {I::custom,
       text(IRKeys::kCaptionCustom),
       "unfs",
       "Custom",
       {target::macOS, target::windows, target::iOS}},
  };

  // The square document layer is one dictionary shared by a style of each document list.
  const DictionaryPtr squareDocument =
      IRKeys::newFixedImageLayer(text(IRKeys::kCaptionDocumenttemplate), "macSquareDocument",
                                 {{"mask", "macSquareDocumentMask"}, {"useMask", true}});

  // For each icon and each of its targets, the style list is stored under stylePath(type, target),
  // and a fresh target dictionary is added to the description.
  for (const IconTemplate& icon : icons) {
    DictionaryArray targets;
    for (target tt : icon.targets) {
      IRStyleList list;
      // An icon type not handled here leaves the list empty, so its targets get no initial style.
      switch (icon.type) {
      case I::application:
        list = applicationStyles(tt);
        break;
      case I::folder:
        list = folderStyles(tt);
        break;
      case I::disk:
        list = diskStyles(tt);
        break;
      case I::document:
        list = documentStyles(tt, squareDocument);
        break;
      case I::custom:
        list = customStyles(tt);
        break;
      case I::web:
        list = webStyles(tt);
        break;
      }
      t.styles.set(IRKeys::stylePath(icon.type, tt), std::move(list));
      targets.push_back(IRKeys::newTarget(tt));
    }
    // The description wraps a dictionary holding the icon's name, image name, ID, numeric type and
    // its target dictionaries.
    auto description =
        std::make_shared<IRIconDescription>(Dictionary::make({{"name", icon.name},
                                                              {"imageName", icon.imageName},
                                                              {"ID", icon.id},
                                                              {"type", std::int64_t(icon.type)},
                                                              {"targets", std::move(targets)}}),
                                            false);
    t.baseIcons.push_back(std::move(description));
  }

  // This runs only after every list is stored, so each target's stylePath can be found.
  for (const auto& icon : t.baseIcons)
    for (const auto& tgt : icon->allTargets()) {
      // Looked up directly: the public accessors would re-enter the one-time build.
      const IRStyleList* list = t.styles.find(tgt->stylePath());
      // A target whose path has no list falls back to the blank style's "none" list.
      if (!list)
        list = t.styles.find("none");
      // An empty list leaves the target as newTarget made it.
      if (!list->empty())
        tgt->applyStyle(*list->front());
    }
}

} // namespace

// Every public accessor below calls this first, so the first access to any of them builds all
// templates.
void IRKeys::buildBaseicons() {
  std::call_once(builtFlag(), build);
}

// The returned reference points into the static Templates. Nothing in this file changes it after
// build() has finished.
const std::vector<std::shared_ptr<IRIconDescription>>& IRKeys::baseIcons() {
  buildBaseicons();
  return templates().baseIcons;
}

// Maps a style path to its list, plus the "none" entry holding the blank style.
const OrderedMap<IRStyleList>& IRKeys::styles() {
  buildBaseicons();
  return templates().styles;
}

// The blank style that blankCopy clones, with the ID "none".
const std::shared_ptr<IRTargetStyle>& IRKeys::blankStyle() {
  buildBaseicons();
  return templates().blankStyle;
}

// The six built-in fills that the template layers refer to by ID.
const IRStyleSheet& IRKeys::defaultStyleSheet() {
  buildBaseicons();
  return templates().defaultStyleSheet;
}
