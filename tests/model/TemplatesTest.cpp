// The built-in templates against the product's tables: every style of every list with its
// caption, picture and layers (every key, with its stored kind), and the six template icons.
#include "ModelFixtures.h"

#include "model/IRTargetStyle.h"

#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <set>

namespace {

using Keys = std::map<std::string, std::string>; // key -> kind-tagged value

// Values render as "kind value", such as "int 9", so a stored integer never equals a stored
// double.
std::string I(long long v) {
  return "int " + std::to_string(v);
}
// std::to_chars without a format writes the shortest text that reads back to the same double, so
// 1.0 gives "double 1" and 0.54 gives "double 0.54".
std::string D(double v) {
  // 32 characters leave ample room for the shortest form of any double.
  char buffer[32];
  return "double " + std::string(buffer, std::to_chars(buffer, buffer + 32, v).ptr);
}
std::string S(const std::string& v) {
  return "text " + v;
}
std::string B(bool v) {
  return v ? "bool true" : "bool false";
}
// Every UUID-shaped string renders as this one text, so generated IDs compare equal whatever their
// value.
const std::string kUUID = "text <uuid>";

// Integers, reals, booleans and strings get a kind tag. Any other kind falls back to the value's
// own description.
std::string render(const Value& v) {
  switch (v.kind()) {
  case Value::Kind::integer:
    return I(v.asInteger());
  case Value::Kind::real:
    return D(v.asDouble());
  case Value::Kind::boolean:
    return B(v.asBool());
  case Value::Kind::string:
    // Strings matching the uppercase UUID pattern collapse to kUUID, and other strings keep their
    // text.
    return isUpperCaseUUID(v.asString()) ? kUUID : S(v.asString());
  default:
    return v.describe();
  }
}

// A std::map sorts by key, so two layers compare equal whatever order their keys were stored in.
Keys keysOf(const DictionaryPtr& d) {
  Keys out;
  for (const auto& [key, v] : *d)
    out[key] = render(v);
  return out;
}

// Entries in overrides replace those in base with the same key, and new keys are added.
Keys with(Keys base, const Keys& overrides) {
  for (const auto& [key, v] : overrides)
    base[key] = v;
  return base;
}

// A fixed-image layer: type 1, ID "background", the given name and image name, and any extra keys
// such as a mask.
Keys fixed(const std::string& name, const std::string& image, const Keys& extra = {}) {
  return with({{"name", S(name)}, {"ID", S("background")}, {"type", I(1)}, {"imageName", S(image)}},
              extra);
}

// The name follows the shape: 0 is circular, 3 is a rounded square, and any other value is square.
// shapeLayer(2) is therefore named "Square background".
Keys shapeLayer(int shape, const Keys& extra = {}) {
  const char* name = shape == 0   ? "Circular background"
                     : shape == 3 ? "Rounded square background"
                                  : "Square background";
  return with({{"name", S(name)},
               {"type", I(2)},
               {"shape", I(shape)},
               {"ID", S("shape")},
               {"backgroundFillID", S("appStoreBackground")},
               {"borderFillID", S("appStoreBorder")}},
              extra);
}

// An application patch layer of type 5, with a generated UUID for an ID, the target ID to draw,
// and a scale of 1.0 unless extra overrides it.
Keys patch(const std::string& target, const Keys& extra = {}) {
  return with({{"type", I(5)},
               {"ID", kUUID},
               {"name", S("Application Icon")},
               {"appID", S(target)},
               {"scale", D(1.0)}},
              extra);
}

// The shared logo image layer, type 3, filled solid white unless extra overrides the fill.
Keys logo(const Keys& extra = {}) {
  return with({{"type", I(3)},
               {"ID", S("sharedLogo")},
               {"name", S("Shared logo")},
               {"imageID", S("sharedLogo")},
               {"fill", S("solidWhite")}},
              extra);
}

// The shared badge image layer, type 3, with no fill key.
Keys badge(const Keys& extra = {}) {
  return with({{"type", I(3)},
               {"ID", S("sharedBadge")},
               {"name", S("Shared badge")},
               {"imageID", S("sharedBadge")}},
              extra);
}

// The shared filetype text layer, type 4. It is linked through "sharedID" and sits low, with
// centerY 0.83 and scale 0.14.
Keys fileType(const Keys& extra = {}) {
  return with({{"type", I(4)},
               {"name", S("Shared filetype label")},
               {"ID", S("sharedFileType")},
               {"fill", S("docLabelColor")},
               {"allCaps", B(true)},
               {"centerY", D(0.83)},
               {"sharedID", S("sharedFileType")},
               {"labelIncreaseReadability", B(true)},
               {"scale", D(0.14)}},
              extra);
}

// The expected ID, caption and picture of one style, with its layers in stored order.
struct ExpectedStyle {
  std::string id, name, image;
  std::vector<Keys> layers;
};

// A "Blank" style whose only layer is the shared logo.
ExpectedStyle blank(const std::string& id) {
  return {id, "Blank", "unfs", {logo()}};
}

// Two folder styles use this layer. Only its contents are compared here, and whether the
// dictionary itself is shared is checked separately.
const Keys kFolderShared =
    fixed("Folder icon", "fldr", {{"mask", S("macOSFolderMask")}, {"useMask", B(false)}});
// The square document layer used by one style in "3/0" and one in "3/1".
const Keys kSquareDocument = fixed("Document template icon", "macSquareDocument",
                                   {{"mask", S("macSquareDocumentMask")}, {"useMask", B(true)}});
// Mask keys added to the DMG and external disk layers.
const Keys kDmgMask = {{"mask", S("macOSDMGMask")}, {"useMask", B(false)}};

// Keyed by style path, "iconType/targetType", plus "none". Each vector lists the styles in the
// order availableStyles returns them, so "0/1" holds the application styles for Windows.
const std::map<std::string, std::vector<ExpectedStyle>>& expectedLists() {
  static const std::map<std::string, std::vector<ExpectedStyle>> lists = {
      {"0/0",
       {blank("macCustom"),
        {"macCircle",
         "Circular",
         "unfs",
         {shapeLayer(0, {{"borderWidth", D(0.08)}, {"layerShadow", I(1)}}),
          logo({{"scale", D(0.54)},
                {"layerShadow", I(2)},
                {"fill", S("solidWhite")},
                {"colorize", B(false)}})}},
        {"macRect",
         "Rounded rectangle",
         "unfs",
         {shapeLayer(1, {{"borderWidth", D(0.02)},
                         {"hasmacSquareInset", B(true)},
                         {"macSquareInsertFill", S("solidBlue")},
                         {"layerShadow", I(1)}}),
          logo({{"scale", D(0.54)}})}},
        {"macTilted",
         "Tilted",
         "unfs",
         {logo({{"scale", D(0.82)}, {"rotation", I(9)}, {"layerShadow", I(1)}}),
          badge({{"scale", D(0.9)},
                 {"centerX", D(0.717)},
                 {"centerY", D(0.5)},
                 {"rotation", I(342)},
                 {"layerShadow", I(2)},
                 {"hidden", B(true)}})}},
        {"macSquare",
         "Rounded square",
         "unfs",
         {shapeLayer(3), logo({{"scale", D(0.54)},
                               {"layerShadow", I(2)},
                               {"fill", S("solidWhite")},
                               {"colorize", B(false)}})}},
        {"macPlugin",
         "Plugin",
         "plug",
         {fixed("Plugin", "plug"),
          logo({{"scale", D(0.5)}, {"centerX", D(0.75)}, {"centerY", D(0.75)}})}}}},
      {"0/1",
       {blank("WinCustom"),
        {"winTile",
         "Windows Tile",
         "unfs",
         {shapeLayer(2, {{"backgroundFillID", S("solidBlue")}, {"borderFillID", S("solidBlue")}}),
          logo({{"scale", D(0.75)}, {"fill", S("solidWhite")}, {"colorize", B(true)}})}},
        {"winAlt", "Use a different application icon", "unfs", {patch("MACO")}}}},
      {"0/2",
       {{"iOSAppTile",
         "Rounded square",
         "unfs",
         {shapeLayer(3, {{"macSquareInsertFill", S("solidBlue")}}), logo()}},
        blank("iOSCustom"),
        {"iOSUseOther", "Use a different application icon", "unfs", {patch("MACO")}},
        {"iOSAppTileWithOther", "Rounded square", "unfs", {shapeLayer(3), patch("MACO")}}}},
      {"1/0",
       {{"macFolderCenter",
         "Centered",
         "unfs",
         {kFolderShared, patch("MACO", {{"scale", D(0.5)}, {"centerY", D(0.55)}})}},
        {"macFolderRight",
         "Right hand side",
         "unfs",
         {kFolderShared,
          patch("MACO", {{"scale", D(0.66)}, {"centerX", D(0.66)}, {"centerY", D(0.66)}})}},
        {"macFolderFill",
         "Centered",
         "unfs",
         {fixed("Folder icon", "fldr", {{"mask", S("macOSFolderMask")}, {"useMask", B(true)}}),
          patch("MACO", {{"clipped", B(true)}})}},
        {"macFolderOpen",
         "Centered",
         "unfs",
         {fixed("Folder icon", "ofld"),
          patch("MACO", {{"scale", D(0.5)}, {"centerY", D(0.57)}})}}}},
      {"1/1",
       {{"win10Folder",
         "Windows 10 Folder",
         "Win10Folder",
         {fixed("Folder icon", "Win10Folder"),
          patch("Wind", {{"scale", D(0.631)}, {"centerY", D(0.684)}, {"centerX", D(0.684)}}),
          fixed("Folder icon overlay", "Win10FolderOverlay")}},
        {"win10FolderPopping",
         "Windows 10 Folder",
         "Win10Folder",
         {fixed("Folder icon", "Win10Folder"),
          patch("Wind", {{"scale", D(0.75)}, {"centerY", D(0.684)}, {"centerX", D(0.625)}}),
          fixed("Folder icon overlay", "Win10FolderOverlay")}},
        {"win10FolderFlat",
         "Windows 10 Folder",
         "Win10FlatFolder",
         {fixed("Folder icon", "Win10FlatFolder"),
          patch("Wind", {{"scale", D(0.5)}, {"centerY", D(0.5)}, {"centerX", D(0.5)}})}},
        {"win7Folder",
         "Windows 7 folder",
         "Win7Folder",
         {fixed("Folder icon", "Win7Folder"),
          patch("Wind", {{"scale", D(0.709)}, {"centerY", D(0.645)}, {"centerX", D(0.645)}}),
          fixed("Folder icon overlay", "Win7FolderOverlay")}}}},
      {"2/0",
       {{"macDMG",
         "DMG disk icon",
         "flpy",
         {fixed("DMG disk icon", "flpy", kDmgMask),
          patch("MACO", {{"scale", D(0.66)}, {"centerY", D(0.33)}})}},
        {"macIHDD",
         "Internal hard disk icon",
         "hdsk",
         {fixed("Internal hard disk icon", "hdsk"),
          patch("MACO", {{"scale", D(0.66)}, {"centerY", D(0.33)}})}},
        {"macEHDD",
         "External hard disk icon",
         "rmov",
         {fixed("External hard disk icon", "rmov", kDmgMask),
          patch("MACO", {{"scale", D(0.66)}, {"centerY", D(0.33)}})}},
        {"macUSBWhite",
         "USB stick",
         "macUSBStickWhite",
         {fixed("USB stick", "macUSBStickWhite"),
          patch("MACO", {{"scale", D(0.33)}, {"centerY", D(0.58)}})}},
        {"macSDCard",
         "SD card",
         "macSDCard",
         {fixed("SD card", "macSDCard"),
          patch("MACO", {{"scale", D(0.5)}, {"centerY", D(0.58)}, {"centerX", D(0.486)}})}}}},
      {"2/1",
       {{"winExtHDD",
         "External hard disk icon",
         "Win10ExtHDD",
         {fixed("External hard disk icon", "Win10ExtHDD"),
          patch("Wind", {{"scale", D(0.6)}, {"centerY", D(0.33)}})}},
        {"winSDCard",
         "SD card",
         "Win10SDCard",
         {fixed("SD card", "Win10SDCard"),
          patch("Wind", {{"scale", D(0.6)}, {"centerY", D(0.33)}})}},
        {"winUSDBStick",
         "USB stick",
         "Win10USB",
         {fixed("USB stick", "Win10USB"),
          patch("Wind", {{"scale", D(0.6)}, {"centerY", D(0.33)}})}},
        {"winFloppy",
         "Floppy disk",
         "Win10FloppyDisk",
         {fixed("Floppy disk", "Win10FloppyDisk"),
          patch("Wind", {{"scale", D(0.6)}, {"centerY", D(0.33)}, {"clipped", B(true)}})}}}},
      {"3/0",
       {{"docWithIconAndLabel",
         "Standard Document template",
         "docu",
         {fixed("Document template icon", "docu",
                {{"mask", S("macOSdocMask")}, {"useMask", B(true)}}),
          patch("MACO", {{"scale", D(0.56)}, {"blending", I(26)}, {"centerY", D(0.453)}}),
          fileType()}},
        {"appleSquareDocWithLabel",
         "Square Document template",
         "macSquareDocument",
         {kSquareDocument, patch("MACO", {{"scale", D(0.59)}, {"centerY", D(0.425)}}),
          fileType()}}}},
      {"3/1",
       {{"win10BlankDoc",
         "Standard Document template",
         "win10BlankDoc",
         {fixed("Document template icon", "win10BlankDoc"), patch("Wind", {{"scale", D(0.45)}}),
          fileType({{"centerY", D(0.8)}})}},
        {"winSquareDoc",
         "Square Document template",
         "macSquareDocument",
         {kSquareDocument, patch("Wind", {{"scale", D(0.59)}, {"centerY", D(0.425)}}),
          fileType({{"centerY", D(0.8)}})}}}},
      {"5/6",
       {blank("favCustom"),
        {"favAppPatcher", "Application Icon", "unfs", {patch("MACO", {{"scale", D(1.0)}})}}}},
      {"5/7",
       {blank("safariCustom"),
        {"safariiOSApp", "Apple touch icon", "iOSIconGrid", {shapeLayer(2), logo()}},
        {"safariAppPatcher", "Application Icon", "unfs", {patch("MACO")}}}},
      {"4/0", {blank("macCustom1"), blank("macCustom2"), blank("macCustom3"), blank("macCustom4")}},
      {"4/1",
       {blank("windowsCustom1"), blank("windowsCustom2"), blank("windowsCustom3"),
        blank("windowsCustom4")}},
      {"4/2", {blank("iOSCustom1"), blank("iOSCustom2"), blank("iOSCustom3"), blank("iOSCustom4")}},
      {"none", {blank("none")}},
  };
  // Built once on first call and kept for the rest of the run.
  return lists;
}

// This compares the set of style paths first, then each list style by style and layer by layer.
TEST(Templates, EveryStyleListMatchesTheTables) {
  const auto& styles = IRKeys::styles();
  const std::vector<std::string> keys = styles.keys();
  const std::set<std::string> paths(keys.begin(), keys.end());
  std::set<std::string> expectedPaths;
  for (const auto& [path, list] : expectedLists())
    expectedPaths.insert(path);
  EXPECT_EQ(paths, expectedPaths);

  for (const auto& [path, expected] : expectedLists()) {
    const IRStyleList& actual = IRKeys::availableStyles(path);
    // ASSERT stops this test on a size mismatch, so the loop below never indexes past either list.
    ASSERT_EQ(actual.size(), expected.size()) << path;
    for (size_t s = 0; s < expected.size(); ++s) {
      const ExpectedStyle& want = expected[s];
      const IRTargetStyle& have = *actual[s];
      // Each failure message names the path and style ID being checked.
      SCOPED_TRACE(path + " " + want.id);
      EXPECT_EQ(have.ID(), want.id);
      EXPECT_EQ(have.name(), want.name);
      EXPECT_EQ(have.imageName(), want.image);
      const IRLayerList layers = have.layers();
      ASSERT_EQ(layers.size(), want.layers.size());
      // Whole key maps are compared, so an extra, missing or wrongly kinded key fails the layer.
      for (size_t l = 0; l < layers.size(); ++l)
        EXPECT_EQ(keysOf(layers[l]->dictionaryValue()), want.layers[l]) << "layer " << l;
    }
  }
}

// This checks which template layers share one dictionary object and that every patch layer has its
// own ID.
TEST(Templates, SharedLayerDictionariesAndDistinctPatchIDs) {
  const auto& folder = IRKeys::availableStyles("1/0");
  // Centered and right-hand folder styles share one folder layer dictionary. The filled style has
  // its own, because its useMask differs.
  EXPECT_EQ(folder[0]->layers()[0]->dictionaryValue(), folder[1]->layers()[0]->dictionaryValue());
  EXPECT_NE(folder[0]->layers()[0]->dictionaryValue(), folder[2]->layers()[0]->dictionaryValue());
  // The square document layer is one dictionary in both the macOS and the Windows document lists.
  EXPECT_EQ(IRKeys::availableStyles("3/0")[1]->layers()[0]->dictionaryValue(),
            IRKeys::availableStyles("3/1")[1]->layers()[0]->dictionaryValue());
  EXPECT_EQ(IRKeys::availableStyles("0/0")[1]->layers()[0]->ID(), "shape");
  EXPECT_EQ(IRKeys::availableStyles("0/0")[2]->layers()[0]->ID(), "shape");

  // Summed from the tables, the lists hold 26 patch layers: 1 in "0/1", 2 in "0/2", 4 in "1/0", 4
  // in "1/1", 5 in "2/0", 4 in "2/1", 2 in "3/0", 2 in "3/1", and 1 each in "5/6" and "5/7".
  std::set<std::string> patchIDs;
  size_t patches = 0;
  for (const auto& [path, list] : IRKeys::styles())
    for (const auto& style : list)
      for (const auto& layer : style->layers())
        if (layer->type() == IRKeys::layerType::applicationPatch) {
          ++patches;
          patchIDs.insert(layer->ID());
        }
  EXPECT_EQ(patches, 26u);
  // A set the same size as the count proves that no two patch layers share a UUID.
  EXPECT_EQ(patchIDs.size(), patches) << "every template patch has its own UUID";
}

// A target's name, ID, image name and numeric type.
struct ExpectedTarget {
  std::string name, id, image;
  long long type;
};

// The base icons appear in this order, each with its targets and the ID of the style every target
// starts with.
TEST(Templates, IconsTargetsAndTheirInitialStyles) {
  const ExpectedTarget mac{"macOS", "MACO", "SidebariMac.icns", 0};
  const ExpectedTarget win{"Windows", "Wind", "winLogo", 1};
  const ExpectedTarget ios{"iOS", "iOS", "iOSLogo", 2};
  const ExpectedTarget fav{"favicon", "WFAV", "SidebariMac.icns", 6};
  const ExpectedTarget safari{"Safari", "SFRI", "safariIcon", 7};
  struct ExpectedIcon {
    std::string name, image, id;
    long long type;
    std::vector<ExpectedTarget> targets;
    std::vector<std::string> firstStyles;
  };
  const std::vector<ExpectedIcon> icons = {
      {"My App", "APPL", "app", 0, {mac, win, ios}, {"macCustom", "WinCustom", "iOSAppTile"}},
      {"Folder", "NSImageNameFolder", "Fold", 1, {mac, win}, {"macFolderCenter", "win10Folder"}},
      {"Disk", "flpy", "Disk", 2, {mac, win}, {"macDMG", "winExtHDD"}},
      {"Document", "docu", "Docu", 3, {mac, win}, {"docWithIconAndLabel", "win10BlankDoc"}},
      {"Web icon", "NSImageNameNetwork", "web", 5, {fav, safari}, {"favCustom", "safariCustom"}},
      {"Custom",
       "unfs",
       "Custom",
       4,
       {mac, win, ios},
       {"macCustom1", "windowsCustom1", "iOSCustom1"}},
  };
  const auto& base = IRKeys::baseIcons();
  ASSERT_EQ(base.size(), icons.size());
  for (size_t i = 0; i < icons.size(); ++i) {
    const ExpectedIcon& want = icons[i];
    const auto& icon = base[i];
    SCOPED_TRACE(want.id);
    EXPECT_EQ(icon->name(), want.name);
    EXPECT_EQ(icon->imageName(), want.image);
    EXPECT_EQ(icon->ID(), want.id);
    EXPECT_EQ(icon->value("type"), Value(want.type));
    // The type must be stored as an integer and not merely compare equal to one.
    EXPECT_EQ(icon->value("type").kind(), Value::Kind::integer);
    ASSERT_EQ(icon->targetCount(), want.targets.size());
    for (size_t t = 0; t < want.targets.size(); ++t) {
      const auto target = icon->target(std::int64_t(t));
      EXPECT_EQ(target->name(), want.targets[t].name);
      EXPECT_EQ(target->ID(), want.targets[t].id);
      EXPECT_EQ(target->imageName(), want.targets[t].image);
      EXPECT_EQ(target->value("type"), Value(want.targets[t].type));
      // Each target starts with the first style of its own style path selected.
      EXPECT_EQ(target->lastSelectedStyleID(), want.firstStyles[t]);
      // The target starts with copies of its first style's layers.
      const IRTargetStyle& first = *IRKeys::availableStyles(target->stylePath()).front();
      const IRLayerList styleLayers = first.layers();
      ASSERT_EQ(target->layerCount(), styleLayers.size());
      for (size_t l = 0; l < styleLayers.size(); ++l) {
        // keysOf renders UUIDs alike, so this compares contents while ignoring the value of any
        // patch ID.
        EXPECT_EQ(keysOf(target->layer(std::int64_t(l))->dictionaryValue()),
                  keysOf(styleLayers[l]->dictionaryValue()));
        // The dictionaries must be different objects, so editing a new icon cannot change the
        // templates.
        EXPECT_NE(target->layer(std::int64_t(l))->dictionaryValue(),
                  styleLayers[l]->dictionaryValue());
      }
    }
  }
}

// The template targets use types 0, 1, 2, 6 and 7. Here 3, 4, 5, 8 and -1 must all give nullptr.
TEST(Templates, NewTargetKnowsOnlyTheFiveTargetTypes) {
  for (std::int64_t type : {3, 4, 5, 8, -1})
    EXPECT_EQ(IRKeys::newTarget(type), nullptr) << type;
  const DictionaryPtr mac = IRKeys::newTarget(IRKeys::targetType::macOS);
  // A new macOS target holds these four keys in this order and has no "layers" key.
  EXPECT_EQ(mac->keys(), (std::vector<std::string>{"name", "ID", "imageName", "type"}));
  EXPECT_FALSE(mac->hasKey("layers"));
}

} // namespace
