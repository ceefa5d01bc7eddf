#include "cli/layerProperties.h"

#include "model/IRDocument.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetLayer.h"
#include "storage/PropertyList.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

using Kind = IRKeys::layerType;

enum class valueKind { boolean, integer, real, text, fillID, imageID };

constexpr unsigned bit(Kind kind) {
  return 1u << unsigned(kind);
}

struct propertySpec {
  const char* key;
  valueKind kind;
  double min = 0, max = 0; // for numbers
  unsigned kinds = 0;      // bits of the layer kinds that have it; 0: every layer
};

// Blend modes are the drawing library's numbers 0 to 27; shadows and shapes their model's.
constexpr propertySpec kProperties[] = {
    {"name", valueKind::text},
    {"hidden", valueKind::boolean},
    {"opacity", valueKind::real, 0, 1},
    {"blending", valueKind::integer, 0, 27},
    {"layerShadow", valueKind::integer, 0, 3},
    {"clipped", valueKind::boolean},
    {"rotation", valueKind::real, -360, 360},
    {"centerX", valueKind::real, -10, 10},
    {"centerY", valueKind::real, -10, 10},
    {"scale", valueKind::real, 0.001, 100},
    {"shape", valueKind::integer, 0, 3, bit(Kind::shape)},
    {"borderWidth", valueKind::real, 0, 1, bit(Kind::shape)},
    {"backgroundFillID", valueKind::fillID, 0, 0, bit(Kind::shape)},
    {"borderFillID", valueKind::fillID, 0, 0, bit(Kind::shape)},
    {"hasmacSquareInset", valueKind::boolean, 0, 0, bit(Kind::shape)},
    {"macSquareInsertFill", valueKind::fillID, 0, 0, bit(Kind::shape)},
    {"caption", valueKind::text, 0, 0, bit(Kind::text)},
    {"font", valueKind::text, 0, 0, bit(Kind::text)},
    {"allCaps", valueKind::boolean, 0, 0, bit(Kind::text)},
    {"condense", valueKind::boolean, 0, 0, bit(Kind::text)},
    {"labelIncreaseReadability", valueKind::boolean, 0, 0, bit(Kind::text)},
    {"fill", valueKind::fillID, 0, 0, bit(Kind::text) | bit(Kind::userImage)},
    {"imageID", valueKind::imageID, 0, 0, bit(Kind::userImage)},
    {"colorize", valueKind::boolean, 0, 0, bit(Kind::userImage)},
    {"useMask", valueKind::boolean, 0, 0, bit(Kind::fixedImage)},
};

bool appliesTo(const propertySpec& spec, Kind kind) {
  return spec.kinds == 0 || (spec.kinds & bit(kind)) != 0;
}

std::string range(const propertySpec& spec) {
  const auto number = [](double v) {
    std::string text = std::to_string(v);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
      text.pop_back();
    return text;
  };
  return number(spec.min) + " to " + number(spec.max);
}

std::string listed(const std::vector<std::string>& ids) {
  std::string text;
  for (const std::string& id : ids)
    text += (text.empty() ? "" : ", ") + id;
  return text.empty() ? "it holds none" : text;
}

Error refused(const std::string& message) {
  return Error{ErrorCode::Invalid, "layerProperties.parse", message};
}

Result<Value> parseValue(const IRDocument& document, const propertySpec& spec,
                         const std::string& text) {
  const std::string key = spec.key;
  switch (spec.kind) {
  case valueKind::boolean:
    if (text == "true" || text == "yes" || text == "1")
      return Value(true);
    if (text == "false" || text == "no" || text == "0")
      return Value(false);
    return refused(key + " takes true or false, not '" + text + "'");
  case valueKind::integer: {
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < spec.min || n > spec.max)
      return refused(key + " takes a whole number from " + range(spec) + ", not '" + text + "'");
    return Value(n);
  }
  case valueKind::real: {
    char* end = nullptr;
    const double d = text.empty() ? NAN : std::strtod(text.c_str(), &end);
    if (!std::isfinite(d) || *end != '\0' || d < spec.min || d > spec.max)
      return refused(key + " takes a number from " + range(spec) + ", not '" + text + "'");
    return Value(d);
  }
  case valueKind::text:
    if (!plist::canHoldText(text))
      return refused(key + " holds a control character, which a document cannot store");
    return Value(text);
  case valueKind::fillID:
    if (!document.styleSheet.find(text))
      return refused(key + " takes a fill of the document (" + listed(document.styleSheet.keys()) +
                     "), not '" + text + "'");
    return Value(text);
  case valueKind::imageID:
    if (!document.imageStore.find(text))
      return refused(key + " takes an image of the document (" +
                     listed(document.imageStore.keys()) + "), not '" + text + "'");
    return Value(text);
  }
  return refused(key + " cannot be set");
}

} // namespace

namespace layerProperties {

std::string keysOf(Kind kind) {
  std::string keys;
  for (const propertySpec& spec : kProperties)
    if (appliesTo(spec, kind))
      keys += (keys.empty() ? "" : ", ") + std::string(spec.key);
  return keys;
}

std::string helpText() {
  const auto own = [](Kind kind) {
    std::string keys;
    for (const propertySpec& spec : kProperties)
      if (spec.kinds != 0 && appliesTo(spec, kind))
        keys += (keys.empty() ? "" : ", ") + std::string(spec.key);
    return keys;
  };
  return "Layer properties for --set: every layer has " + keysOf(Kind::generic) + "; shapes also " +
         own(Kind::shape) + "; texts " + own(Kind::text) + "; images " + own(Kind::userImage) +
         "; built-in artwork " + own(Kind::fixedImage) +
         ". Fills are named by the IDs 'sigilcraft info' lists, images by their IDs; shape "
         "takes 0 (circle), 1 (rounded rectangle), 2 (rectangle) or 3 (rounded square), "
         "layerShadow 0 (none) to 3, blending a blend mode number from 0 (normal) to 27.";
}

Result<std::pair<std::string, Value>> parse(const IRDocument& document, const IRTargetLayer& layer,
                                            const std::string& assignment) {
  const std::size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0)
    return refused("--set takes KEY=VALUE, not '" + assignment + "'");
  const std::string key = assignment.substr(0, equals);
  for (const propertySpec& spec : kProperties) {
    if (key != spec.key)
      continue;
    if (!appliesTo(spec, layer.kind()))
      break;
    auto value = parseValue(document, spec, assignment.substr(equals + 1));
    if (!value)
      return value.error();
    return std::make_pair(key, std::move(*value));
  }
  return refused("the layer '" + layer.name() + "' has no property '" + key +
                 "'; its properties: " + keysOf(layer.kind()));
}

} // namespace layerProperties
