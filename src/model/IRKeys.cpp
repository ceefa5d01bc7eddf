/*
 * Holds the model's shared helpers: a deep dictionary clone, choice of layer wrapper class by a
 * layer's "type", style path keys and lookup, and factories for new layer and target dictionaries.
 * Each layer factory builds its defaults first and then applies the caller's pairs, so any default
 * can be replaced per call.
 */
#include "model/IRKeys.h"

#include "model/IRApplicationPatcher.h"
#include "model/IRLayerFixedImage.h"
#include "model/IRShapeLayer.h"
#include "model/IRTextLayer.h"
#include "model/IRUserImageLayer.h"
#include "model/identifiers.h"

DictionaryPtr IRKeys::clone(const DictionaryPtr& source) {
  // A null source yields an empty dictionary, never null.
  DictionaryPtr copy = Dictionary::make();
  if (!source)
    return copy;
  for (const auto& [key, v] : *source) {
    if (v.kind() == Value::Kind::array) {
      DictionaryArray array;
      // A value whose kind is array but which holds no readable array is stored as an empty array.
      if (v.isArray()) {
        array.reserve(v.asArray()->size());
        // Through the recursion, a null element becomes an empty dictionary.
        for (const DictionaryPtr& element : *v.asArray())
          array.push_back(clone(element));
      }
      copy->set(key, std::move(array));
    } else {
      copy->set(key, v);
    }
  }
  return copy;
}

std::shared_ptr<IRTargetLayer>
IRKeys::correctLayerOfType(const DictionaryPtr& layer,
                           const std::shared_ptr<dictionaryWrapper>& parent) {
  std::shared_ptr<IRTargetLayer> wrapped;
  // A null layer or a missing "type" reads as 0, the plain layer; for example type 4 gives
  // IRTextLayer and type 9 the plain IRTargetLayer.
  switch (layerType(layer ? layer->value("type").toInteger(0) : 0)) {
  case layerType::fixedImage:
    wrapped = std::make_shared<IRLayerFixedImage>(layer, false);
    break;
  case layerType::shape:
    wrapped = std::make_shared<IRShapeLayer>(layer, false);
    break;
  case layerType::userImage:
    wrapped = std::make_shared<IRUserImageLayer>(layer, false);
    break;
  case layerType::text:
    wrapped = std::make_shared<IRTextLayer>(layer, false);
    break;
  case layerType::applicationPatch:
    wrapped = std::make_shared<IRApplicationPatcher>(layer, false);
    break;
  default:
    wrapped = std::make_shared<IRTargetLayer>(layer, false);
    break;
  }
  // Done after the switch so each branch gets the same parent, nil included.
  wrapped->setParent(parent);
  return wrapped;
}

std::string IRKeys::stylePath(std::int64_t icon, std::int64_t target) {
  // Icon 3 (document) with target 6 (favicon) gives "3/6".
  return std::to_string(icon) + "/" + std::to_string(target);
}

const IRStyleList& IRKeys::availableStyles(const std::string& path) {
  const OrderedMap<IRStyleList>& all = styles();
  if (const IRStyleList* list = all.find(path))
    return *list;
  // Any path without a list of its own falls back to the list stored under "none".
  return *all.find("none");
}

namespace {

DictionaryPtr layerDictionary(std::initializer_list<Dictionary::Entry> defaults,
                              IRKeys::Pairs pairs) {
  // Defaults go in first and the pairs are set after them, so a pair with a default's key replaces
  // it: newShapeLayer(shapeType::circle, {{"ID", "logo"}}) stores ID "logo".
  DictionaryPtr dict = Dictionary::make(defaults);
  for (const auto& [key, v] : pairs)
    dict->set(key, v);
  return dict;
}

// Captions are passed through localized each time a dictionary is built.
std::string text(const LocalText& t) {
  return localized(t);
}

} // namespace

DictionaryPtr IRKeys::newFixedImageLayer(const std::string& name, const std::string& image,
                                         Pairs pairs) {
  return layerDictionary({{"name", name},
                          {"ID", "background"},
                          {"type", std::int64_t(layerType::fixedImage)},
                          {"imageName", image}},
                         pairs);
}

DictionaryPtr IRKeys::newShapeLayer(shapeType shape, Pairs pairs) {
  // circle and roundedSquare get their own names; rectangle and roundedRectangle both fall to
  // "Square background".
  const char* name = shape == shapeType::circle          ? "Circular background"
                     : shape == shapeType::roundedSquare ? "Rounded square background"
                                                         : "Square background";
  return layerDictionary({{"name", name},
                          {"type", std::int64_t(layerType::shape)},
                          {"shape", std::int64_t(shape)},
                          {"ID", "shape"},
                          {"backgroundFillID", "appStoreBackground"},
                          {"borderFillID", "appStoreBorder"}},
                         pairs);
}

DictionaryPtr IRKeys::newAppPatch(const std::string& targetID, Pairs pairs) {
  // A fresh UUID on each call, so two patches built for the same target still differ in ID unless
  // a pair sets one.
  return layerDictionary({{"type", std::int64_t(layerType::applicationPatch)},
                          {"ID", newUUID()},
                          {"name", text(kCaptionApplicationicon)},
                          {"appID", targetID},
                          {"scale", 1.0}},
                         pairs);
}

DictionaryPtr IRKeys::sharedLabel(Pairs pairs) {
  // The ID and sharedID are the same fixed text, so every sharedLabel layer carries that ID unless
  // a pair overrides it.
  return layerDictionary({{"type", std::int64_t(layerType::text)},
                          {"name", text(nameSharedLabel)},
                          {"ID", "sharedLabel"},
                          {"fill", "solidWhite"},
                          {"sharedID", "sharedLabel"},
                          {"scale", 0.14}},
                         pairs);
}

DictionaryPtr IRKeys::sharedFileType(Pairs pairs) {
  return layerDictionary({{"type", std::int64_t(layerType::text)},
                          {"name", text(nameSharedFileType)},
                          {"ID", "sharedFileType"},
                          {"fill", "docLabelColor"},
                          {"allCaps", true},
                          {"centerY", 0.83},
                          {"sharedID", "sharedFileType"},
                          {"labelIncreaseReadability", true},
                          {"scale", 0.14}},
                         pairs);
}

DictionaryPtr IRKeys::sharedBackground(Pairs pairs) {
  return layerDictionary({{"type", std::int64_t(layerType::userImage)},
                          {"ID", "sharedBackground"},
                          {"name", text(kCaptionSharedBackground)},
                          {"imageID", "sharedBackground"}},
                         pairs);
}

DictionaryPtr IRKeys::sharedLogo(Pairs pairs) {
  return layerDictionary({{"type", std::int64_t(layerType::userImage)},
                          {"ID", "sharedLogo"},
                          {"name", text(kCaptionSharedLogo)},
                          {"imageID", "sharedLogo"},
                          {"fill", "solidWhite"}},
                         pairs);
}

DictionaryPtr IRKeys::sharedBadge(Pairs pairs) {
  return layerDictionary({{"type", std::int64_t(layerType::userImage)},
                          {"ID", "sharedBadge"},
                          {"name", "Shared badge"},
                          {"imageID", "sharedBadge"}},
                         pairs);
}

DictionaryPtr IRKeys::newTarget(std::int64_t type) {
  // The lambda captures the raw integer, so the stored "type" is exactly the number passed in.
  auto target = [type](std::string name, const char* id, const char* image) {
    return Dictionary::make(
        {{"name", std::move(name)}, {"ID", id}, {"imageName", image}, {"type", type}});
  };
  // An integer naming no enumerator, such as 8, matches no case and falls through to the nil
  // return.
  switch (targetType(type)) {
  case targetType::macOS:
    return target(text(namemacOS), "MACO", "SidebariMac.icns");
  case targetType::windows:
    return target(text(nameWindows), "Wind", "winLogo");
  case targetType::iOS:
    // The iOS, favicon and Safari names are fixed literals; only the macOS and Windows names are
    // localized.
    return target("iOS", "iOS", "iOSLogo");
  case targetType::favicon:
    return target("favicon", "WFAV", "SidebariMac.icns");
  case targetType::safari:
    return target("Safari", "SFRI", "safariIcon");
  }
  return nullptr;
}
