/*
 * Turns a command-line "KEY=VALUE" into a checked key and Value for one layer, using the model's
 * property table for keys, kinds and ranges. parse looks the key up, makes sure it applies to the
 * layer's kind, then hands the text to parseValue. parseValue checks the text by the property's
 * type: booleans, whole and real numbers within range, storable text, or IDs that must name a
 * fill, an image or an application-icon target of the document. Every refusal is an Invalid error
 * whose message lists what would have been taken; keysOf and helpText build those lists and the
 * help paragraph from the same table.
 */
#include "cli/layerProperties.h"

#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRLayerProperties.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "storage/PropertyList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

using Kind = IRKeys::layerType;
using Type = IRPropertyType;

// Prints the bounds without trailing zeros: 0.5 becomes "0.500000", then "0.5"; 100 becomes
// "100.", then "100"; 0 becomes "0." and then "0".
std::string range(const IRLayerProperty& spec) {
  const auto number = [](double v) {
    std::string text = std::to_string(v);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
      text.pop_back();
    return text;
  };
  return number(spec.values.minimum) + " to " + number(spec.values.maximum);
}

// Comma-separated IDs, or "it holds none" so the parenthesised message still reads as a sentence.
std::string listed(const std::vector<std::string>& ids) {
  std::string text;
  for (const std::string& id : ids)
    text += (text.empty() ? "" : ", ") + id;
  return text.empty() ? "it holds none" : text;
}

// Every refusal from this file carries ErrorCode::Invalid and the same origin tag.
Error refused(const std::string& message) {
  return Error{ErrorCode::Invalid, "layerProperties.parse", message};
}

// The targets an application patch on this layer's place may show: those of the document's
// application icon, but the layer's own target (which would show itself).
std::vector<std::string> patchTargets(const IRDocument& document, const IRTargetLayer& layer) {
  std::vector<std::string> ids;
  // The layer's own target is skipped by comparing it with each target of each application icon.
  const auto own = layer.target();
  // The type is read with a default of -1, so an icon with no numeric type never counts as the
  // application icon.
  for (const auto& icon : document.icons())
    if (icon->value("type").toInteger(-1) == std::int64_t(IRKeys::iconType::application))
      for (const auto& target : icon->allTargets())
        if (target != own)
          ids.push_back(target->ID());
  return ids;
}

// Each case either returns a Value of the property's type or a refusal that quotes the text. A
// type no case handles falls through to "cannot be set".
Result<Value> parseValue(const IRDocument& document, const IRTargetLayer& layer,
                         const IRLayerProperty& spec, const std::string& text) {
  const std::string key(spec.key);
  switch (spec.type) {
  case Type::boolean:
    // Only these exact lowercase spellings count, so "True" or "on" is refused.
    if (text == "true" || text == "yes" || text == "1")
      return Value(true);
    if (text == "false" || text == "no" || text == "0")
      return Value(false);
    return refused(key + " takes true or false, not '" + text + "'");
  case Type::integer: {
    std::int64_t n = 0;
    // The whole text must be consumed, and from_chars takes no leading '+' or spaces: "12" passes,
    // while "12px", "+5" and " 5" are refused. The range is checked as a double.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || !spec.values.contains(double(n)))
      return refused(key + " takes a whole number from " + range(spec) + ", not '" + text + "'");
    return Value(n);
  }
  case Type::real: {
    char* end = nullptr;
    // Empty text is mapped to NAN, because strtod on "" would yield 0 with end at the terminator.
    // The isfinite test must come first: for empty text end stays null and *end is never read.
    // isfinite also refuses "inf" and "nan", which strtod accepts; "1.5x" is refused by the end
    // check.
    const double d = text.empty() ? NAN : std::strtod(text.c_str(), &end);
    if (!std::isfinite(d) || *end != '\0' || !spec.values.contains(d))
      return refused(key + " takes a number from " + range(spec) + ", not '" + text + "'");
    return Value(d);
  }
  case Type::text:
    if (!plist::canHoldText(text))
      return refused(key + " holds a control character, which a document cannot store");
    return Value(text);
  case Type::fillID:
    // A fill must be a key of the document's style sheet; the refusal lists those keys.
    if (!document.styleSheet.find(text))
      return refused(key + " takes a fill of the document (" + listed(document.styleSheet.keys()) +
                     "), not '" + text + "'");
    return Value(text);
  case Type::imageID:
    if (!document.imageStore.find(text))
      return refused(key + " takes an image of the document (" +
                     listed(document.imageStore.keys()) + "), not '" + text + "'");
    return Value(text);
  case Type::targetID: {
    // Only targets of application icons other than the layer's own are taken (see patchTargets).
    const std::vector<std::string> targets = patchTargets(document, layer);
    if (std::find(targets.begin(), targets.end(), text) == targets.end())
      return refused(key + " takes a target of the application icon (" + listed(targets) +
                     "), not '" + text + "'");
    return Value(text);
  }
  }
  return refused(key + " cannot be set");
}

} // namespace

namespace layerProperties {

// Keys in the order of IRLayerProperties::all(), keeping each spec that applies to the kind.
std::string keysOf(Kind kind) {
  std::string keys;
  for (const IRLayerProperty* spec : IRLayerProperties::all())
    if (spec->appliesTo(kind))
      keys += (keys.empty() ? "" : ", ") + std::string(spec->key);
  return keys;
}

std::string helpText() {
  // Unlike keysOf, skips specs whose kinds is 0, so those keys are left out of each per-kind list.
  const auto own = [](Kind kind) {
    std::string keys;
    for (const IRLayerProperty* spec : IRLayerProperties::all())
      if (spec->kinds != 0 && spec->appliesTo(kind))
        keys += (keys.empty() ? "" : ", ") + std::string(spec->key);
    return keys;
  };
  return "Layer properties for --set: every layer has " + keysOf(Kind::generic) + "; shapes also " +
         own(Kind::shape) + "; texts " + own(Kind::text) + "; images " + own(Kind::userImage) +
         "; built-in artwork " + own(Kind::fixedImage) + "; application icon layers " +
         own(Kind::applicationPatch) +
         ". Fills are named by the IDs 'sigilcraft info' lists, images by their IDs, the "
         "application icon's targets by theirs (MACO, Wind, iOS); shape "
         "takes 0 (circle), 1 (rounded rectangle), 2 (rectangle) or 3 (rounded square), "
         "layerShadow 0 (none) to 3, blending a blend mode number from 0 (normal) to 27.";
}

Result<std::pair<std::string, Value>> parse(const IRDocument& document, const IRTargetLayer& layer,
                                            const std::string& assignment) {
  const std::size_t equals = assignment.find('=');
  // Refuses text with no '=' and text starting with it ("=5"). The split is at the first '=', so
  // "name=a=b" sets name to "a=b".
  if (equals == std::string::npos || equals == 0)
    return refused("--set takes KEY=VALUE, not '" + assignment + "'");
  const std::string key = assignment.substr(0, equals);
  const IRLayerProperty* spec = IRLayerProperties::find(key);
  // An unknown key and a key this kind does not store get the same refusal, which lists the keys
  // of the layer's kind.
  if (spec && spec->appliesTo(layer.kind())) {
    auto value = parseValue(document, layer, *spec, assignment.substr(equals + 1));
    if (!value)
      return value.error();
    return std::make_pair(key, std::move(*value));
  }
  return refused("the layer '" + layer.name() + "' has no property '" + key +
                 "'; its properties: " + keysOf(layer.kind()));
}

} // namespace layerProperties
