/*
 * Turns a property's stored defaults into a Value of its type and keeps the ordered table of every
 * layer property. Compile-time checks require that the properties shared by all layers come first
 * and that no key appears twice. Lookups scan the table in order.
 */
#include "model/IRLayerProperties.h"

#include <array>

// Booleans and numbers come from defaultNumber. For example, opacity's 1 becomes the real 1.0, and
// a boolean is true for any non-zero number. Integers are truncated toward zero. Text and every ID
// type fall through to defaultText, so font yields kSystemFontName and the others yield empty
// text.
Value IRLayerProperty::defaultValue() const {
  switch (type) {
  case IRPropertyType::boolean:
    return Value(defaultNumber != 0);
  case IRPropertyType::integer:
    return Value(std::int64_t(defaultNumber));
  case IRPropertyType::real:
    return Value(defaultNumber);
  case IRPropertyType::text:
  case IRPropertyType::fillID:
  case IRPropertyType::imageID:
  case IRPropertyType::targetID:
    break;
  }
  return Value(std::string(defaultText));
}

namespace IRLayerProperties {

namespace {

// The count must equal the number of entries, or it fails to compile. With too few entries, the
// trailing slots are null, and the compile-time checks below dereference them.
constexpr std::array<const IRLayerProperty*, 26> kAll = {&name,
                                                         &hidden,
                                                         &opacity,
                                                         &blending,
                                                         &layerShadow,
                                                         &clipped,
                                                         &rotation,
                                                         &centerX,
                                                         &centerY,
                                                         &scale,
                                                         &shape,
                                                         &borderWidth,
                                                         &backgroundFillID,
                                                         &borderFillID,
                                                         &hasmacSquareInset,
                                                         &macSquareInsertFill,
                                                         &caption,
                                                         &font,
                                                         &allCaps,
                                                         &condense,
                                                         &labelIncreaseReadability,
                                                         &fill,
                                                         &imageID,
                                                         &colorize,
                                                         &useMask,
                                                         &appID};

// Those of every layer come first, so that a kind's list begins with what all layers share.
constexpr bool sharedComeFirst() {
  // Becomes true at the first kind-specific entry (shape, in this order). Any later entry whose
  // kinds is 0 then makes the check fail.
  bool own = false;
  for (const IRLayerProperty* p : kAll) {
    if (p->kinds != 0)
      own = true;
    else if (own)
      return false;
  }
  return true;
}
static_assert(sharedComeFirst(), "the properties of every layer come first");

// Compares every pair once at compile time, which is 325 comparisons for 26 entries.
constexpr bool keysAreUnique() {
  for (size_t i = 0; i < kAll.size(); ++i)
    for (size_t j = i + 1; j < kAll.size(); ++j)
      if (kAll[i]->key == kAll[j]->key)
        return false;
  return true;
}
static_assert(keysAreUnique(), "a key is declared once");

} // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const IRLayerProperty* const> all() {
  return kAll;
}

// Exact, case-sensitive match on the stored key, so "Scale" finds nothing and returns nullptr.
const IRLayerProperty* find(std::string_view key) {
  for (const IRLayerProperty* p : kAll)
    if (p->key == key)
      return p;
  return nullptr;
}

} // namespace IRLayerProperties
