// The property table against the layer classes: every accessor reads the key and the default
// the table declares, and the table's facts the editor and the command line rely on.
#include "model/IRApplicationPatcher.h"
#include "model/IRKeys.h"
#include "model/IRLayerFixedImage.h"
#include "model/IRLayerProperties.h"
#include "model/IRShapeLayer.h"
#include "model/IRTextLayer.h"
#include "model/IRUserImageLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

namespace P = IRLayerProperties;
using Kind = IRKeys::layerType;

// A layer of the kind over the dictionary, as documents are read.
std::shared_ptr<IRTargetLayer> layerOver(Kind kind, const DictionaryPtr& dict) {
  // Writes the kind into the caller's dictionary, so correctLayerOfType builds the matching layer
  // class.
  dict->set("type", std::int64_t(kind));
  return IRKeys::correctLayerOfType(dict, nullptr);
}

// One accessor under test: the table entry, a kind whose layer class has the getter, and a reader
// that returns the getter's result as a Value.
struct AccessorCase {
  const IRLayerProperty& property;
  Kind kind; // a kind that has the property
  std::function<Value(const IRTargetLayer&)> read;
};

// Wraps a getter of class L. dynamic_cast on a reference throws if the layer is not an L, so a
// case whose kind builds another class fails. Enum results become std::int64_t, because the table
// stores them as numbers.
template <class L, class R>
std::function<Value(const IRTargetLayer&)> as(R (L::*getter)() const) {
  return [getter](const IRTargetLayer& layer) {
    const R result = (dynamic_cast<const L&>(layer).*getter)();
    if constexpr (std::is_enum_v<R>)
      return Value(std::int64_t(result));
    else
      return Value(result);
  };
}

const std::vector<AccessorCase>& accessors() {
  // Built once on first use. fill appears twice because text and user-image layers read it through
  // different getters.
  static const std::vector<AccessorCase> cases = {
      {P::name, Kind::generic, as(&IRTargetLayer::name)},
      {P::hidden, Kind::generic, as(&IRTargetLayer::hidden)},
      {P::opacity, Kind::generic, as(&IRTargetLayer::opacity)},
      {P::blending, Kind::generic, as(&IRTargetLayer::blending)},
      {P::layerShadow, Kind::generic, as(&IRTargetLayer::shadow)},
      {P::clipped, Kind::generic, as(&IRTargetLayer::clippedToPrevious)},
      {P::rotation, Kind::generic, as(&IRTargetLayer::rotation)},
      {P::centerX, Kind::generic, as(&IRTargetLayer::centerX)},
      {P::centerY, Kind::generic, as(&IRTargetLayer::centerY)},
      {P::scale, Kind::generic, as(&IRTargetLayer::layerScale)},
      {P::shape, Kind::shape, as(&IRShapeLayer::shape)},
      {P::borderWidth, Kind::shape, as(&IRShapeLayer::borderWidth)},
      {P::backgroundFillID, Kind::shape, as(&IRShapeLayer::backgroundFillID)},
      {P::borderFillID, Kind::shape, as(&IRShapeLayer::borderFillID)},
      {P::hasmacSquareInset, Kind::shape, as(&IRShapeLayer::macSquareHasInset)},
      {P::macSquareInsertFill, Kind::shape, as(&IRShapeLayer::insetFill)},
      {P::caption, Kind::text, as(&IRTextLayer::caption)},
      {P::font, Kind::text, as(&IRTextLayer::textFont)},
      {P::allCaps, Kind::text, as(&IRTextLayer::allCaps)},
      {P::condense, Kind::text, as(&IRTextLayer::condense)},
      {P::labelIncreaseReadability, Kind::text, as(&IRTextLayer::increaseReadability)},
      {P::fill, Kind::text, as(&IRTextLayer::fillColor)},
      {P::fill, Kind::userImage, as(&IRUserImageLayer::fillID)},
      {P::imageID, Kind::userImage, as(&IRUserImageLayer::imageID)},
      {P::colorize, Kind::userImage, as(&IRUserImageLayer::colorize)},
      {P::useMask, Kind::fixedImage, as(&IRLayerFixedImage::useMask)},
      {P::appID, Kind::applicationPatch, as(&IRApplicationPatcher::applicationID)},
  };
  return cases;
}

// A value of the property's type other than its default.
Value otherThanDefault(const IRLayerProperty& p) {
  switch (p.type) {
  case IRPropertyType::boolean:
    return Value(p.defaultNumber == 0);
  case IRPropertyType::integer:
    return Value(std::int64_t(p.defaultNumber) + 2);
  case IRPropertyType::real:
    return Value(p.defaultNumber + 0.25);
  default:
    return Value(std::string(p.defaultText) + "other");
  }
}

// An absent key reads as the table's default; a stored value reads back through the
// accessor, which so reads the key the table declares.
TEST(IRLayerProperties, EveryAccessorReadsTheKeyAndDefaultOfTheTable) {
  for (const AccessorCase& c : accessors()) {
    SCOPED_TRACE(std::string(c.property.key));
    // An empty dictionary, so every read must fall back to the table's default.
    const auto empty = layerOver(c.kind, Dictionary::make());
    EXPECT_EQ(c.read(*empty), c.property.defaultValue())
        << c.read(*empty).describe() << " read, the table's default is "
        << c.property.defaultValue().describe();
    const Value stored = otherThanDefault(c.property);
    // A dictionary holding only this key, so a getter that reads another key returns the default
    // and fails the comparison.
    const auto holding =
        layerOver(c.kind, Dictionary::make({{std::string(c.property.key), stored}}));
    EXPECT_EQ(c.read(*holding), stored)
        << c.read(*holding).describe() << " read, " << stored.describe() << " stored";
    EXPECT_TRUE(c.property.appliesTo(c.kind));
  }
}

// So that the test above covers the whole table.
TEST(IRLayerProperties, EveryPropertyHasItsAccessorCase) {
  std::set<std::string_view> covered;
  // Keys are collected as views of the table's own strings, which outlive this test.
  for (const AccessorCase& c : accessors())
    covered.insert(c.property.key);
  // Any property without an accessor case would be missed by the test above, so this one fails
  // instead.
  for (const IRLayerProperty* p : P::all())
    EXPECT_TRUE(covered.count(p->key)) << p->key << " has no accessor case";
}

TEST(IRLayerProperties, DefaultsDocumentsRelyOn) {
  EXPECT_EQ(P::opacity.defaultValue(), Value(1.0));
  EXPECT_EQ(P::scale.defaultValue(), Value(1.0));
  EXPECT_EQ(P::centerX.defaultValue(), Value(0.5));
  EXPECT_EQ(P::font.defaultValue(), Value(kSystemFontName));
  EXPECT_EQ(P::hidden.defaultValue(), Value(false));
  EXPECT_EQ(P::blending.defaultValue(), Value(std::int64_t(0)));
}

TEST(IRLayerProperties, KeysAreFoundAndKindsSayWhoHasThem) {
  EXPECT_EQ(P::find("macSquareInsertFill"), &P::macSquareInsertFill);
  // "layerZOrder" is absent from the table.
  EXPECT_EQ(P::find("layerZOrder"), nullptr) << "kept by undo, never edited";
  EXPECT_EQ(P::find("Opacity"), nullptr) << "keys are matched exactly";
  EXPECT_TRUE(P::opacity.appliesTo(Kind::applicationPatch));
  EXPECT_TRUE(P::fill.appliesTo(Kind::text));
  EXPECT_TRUE(P::fill.appliesTo(Kind::userImage));
  EXPECT_FALSE(P::fill.appliesTo(Kind::shape));
  EXPECT_FALSE(P::caption.appliesTo(Kind::generic));
}

// Slider fields hold hundredths: opacity 0-100, border width 0-33, a text label's size
// 0-100, a picture's and an embedded icon's size 0-200.
TEST(IRLayerProperties, SliderRangesPerKind) {
  const auto range = [](const IRLayerProperty& p, Kind kind) {
    // sliderFor gives the range for one layer kind, so the same property can differ by kind: scale
    // is 0 to 1 for text and 0 to 2 for images.
    const IRValueRange r = p.sliderFor(kind);
    return std::make_pair(r.minimum, r.maximum);
  };
  EXPECT_EQ(range(P::opacity, Kind::shape), std::make_pair(0.0, 1.0));
  EXPECT_EQ(range(P::borderWidth, Kind::shape), std::make_pair(0.0, 0.33));
  EXPECT_EQ(range(P::scale, Kind::text), std::make_pair(0.0, 1.0));
  EXPECT_EQ(range(P::scale, Kind::userImage), std::make_pair(0.0, 2.0));
  EXPECT_EQ(range(P::scale, Kind::applicationPatch), std::make_pair(0.0, 2.0));
}

} // namespace
