#pragma once

#include "base/LocalText.h"
#include "base/Value.h"
#include "model/IRKeys.h"

#include <span>
#include <string_view>

// The font name that stands for the desktop's regular system font. Names beginning with "."
// are system fonts; the renderer maps them to the desktop's sans-serif face.
inline constexpr const char* kSystemFontName = ".SystemUIFont";

// What a layer property holds.
enum class IRPropertyType : int {
  boolean = 0,  // true or false
  integer = 1,  // a whole number: a blend mode, shadow or shape number
  real = 2,     // a number
  text = 3,     // any text a document can store
  fillID = 4,   // the ID of a fill of the document's fill table
  imageID = 5,  // the ID of an image of the document's image table
  targetID = 6, // the ID of a target of the document's application icon
};

// A closed range of numbers.
struct IRValueRange {
  double minimum = 0;
  double maximum = 0;
  constexpr bool contains(double v) const { return v >= minimum && v <= maximum; }
  constexpr bool empty() const { return minimum == 0 && maximum == 0; }
};

// One property of a layer that the editor and the command line change. Constant data only,
// so the table is complete before any code runs.
struct IRLayerProperty {
  std::string_view key; // as documents store it
  IRPropertyType type = IRPropertyType::text;
  IRValueRange values = {};          // numbers: what a document may hold and mean
  double defaultNumber = 0;          // what an absent key reads as: booleans (0 or 1) and numbers
  std::string_view defaultText = {}; // ... and texts and IDs
  unsigned kinds = 0;           // bits of the layer kinds that have it (kindBit); 0: every layer
  LocalText caption = {};       // the property's name in a sentence: "Change layer <caption>"
  IRValueRange slider = {};     // the editor's slider, when it has one
  IRValueRange textSlider = {}; // the slider of a text layer, when not the same

  constexpr bool appliesTo(IRKeys::layerType kind) const {
    return kinds == 0 || (kinds & kindBit(kind)) != 0;
  }
  // The slider range for a layer kind.
  constexpr IRValueRange sliderFor(IRKeys::layerType kind) const {
    return kind == IRKeys::layerType::text && !textSlider.empty() ? textSlider : slider;
  }
  // The default as a value of the property's type.
  Value defaultValue() const;

  static constexpr unsigned kindBit(IRKeys::layerType kind) { return 1u << unsigned(kind); }
};

// The table: every layer property, declared once. The model's accessors read their defaults
// here, the command line's --set takes exactly these keys, the properties palette takes its
// keys and slider ranges from here, and undo captions name properties by their captions.
// Stored keys keep the spelling documents have always used ("hasmacSquareInset",
// "macSquareInsertFill").
namespace IRLayerProperties {

using Kind = IRKeys::layerType;
using Type = IRPropertyType;
constexpr unsigned kShape = IRLayerProperty::kindBit(Kind::shape);
constexpr unsigned kText = IRLayerProperty::kindBit(Kind::text);
constexpr unsigned kUserImage = IRLayerProperty::kindBit(Kind::userImage);
constexpr unsigned kFixedImage = IRLayerProperty::kindBit(Kind::fixedImage);
constexpr unsigned kPatch = IRLayerProperty::kindBit(Kind::applicationPatch);

// Every layer. The names of "name" and "scale" are the document window's long-standing words
// for them in undo captions (its kCaptionName and kCaptionSize).
inline constexpr IRLayerProperty name{.key = "name",
                                      .caption = {"DocumentWindow.kCaptionName", "name"}};
inline constexpr IRLayerProperty hidden{
    .key = "hidden",
    .type = Type::boolean,
    .caption = {"IRLayerProperties.kCaptionHidden", "visibility"}};
inline constexpr IRLayerProperty opacity{
    .key = "opacity",
    .type = Type::real,
    .values = {0, 1},
    .defaultNumber = 1,
    .caption = {"IRLayerProperties.kCaptionOpacity", "opacity"},
    .slider = {0, 1}};
// A blend mode number of the drawing library, 0 to 27; 0 is normal.
inline constexpr IRLayerProperty blending{
    .key = "blending",
    .type = Type::integer,
    .values = {0, 27},
    .caption = {"IRLayerProperties.kCaptionBlending", "blend mode"}};
inline constexpr IRLayerProperty layerShadow{
    .key = "layerShadow",
    .type = Type::integer,
    .values = {0, 3},
    .caption = {"IRLayerProperties.kCaptionLayerShadow", "shadow"}};
inline constexpr IRLayerProperty clipped{
    .key = "clipped",
    .type = Type::boolean,
    .caption = {"IRLayerProperties.kCaptionClipped", "clipping"}};
// Degrees counter-clockwise.
inline constexpr IRLayerProperty rotation{
    .key = "rotation",
    .type = Type::real,
    .values = {-360, 360},
    .caption = {"IRLayerProperties.kCaptionRotation", "rotation"}};
// The centre in fractions of the icon area's width and height.
inline constexpr IRLayerProperty centerX{
    .key = "centerX",
    .type = Type::real,
    .values = {-10, 10},
    .defaultNumber = 0.5,
    .caption = {"IRLayerProperties.kCaptionCenterX", "horizontal position"}};
inline constexpr IRLayerProperty centerY{
    .key = "centerY",
    .type = Type::real,
    .values = {-10, 10},
    .defaultNumber = 0.5,
    .caption = {"IRLayerProperties.kCaptionCenterY", "vertical position"}};
// The size in fractions of the icon area.
inline constexpr IRLayerProperty scale{.key = "scale",
                                       .type = Type::real,
                                       .values = {0.001, 100},
                                       .defaultNumber = 1,
                                       .caption = {"DocumentWindow.kCaptionSize", "size"},
                                       .slider = {0, 2},
                                       .textSlider = {0, 1}};

// Shapes.
inline constexpr IRLayerProperty shape{.key = "shape",
                                       .type = Type::integer,
                                       .values = {0, 3},
                                       .kinds = kShape,
                                       .caption = {"IRLayerProperties.kCaptionShape", "shape"}};
// Relative to the shape's size.
inline constexpr IRLayerProperty borderWidth{
    .key = "borderWidth",
    .type = Type::real,
    .values = {0, 1},
    .kinds = kShape,
    .caption = {"IRLayerProperties.kCaptionBorderWidth", "border width"},
    .slider = {0, 0.33}};
inline constexpr IRLayerProperty backgroundFillID{
    .key = "backgroundFillID",
    .type = Type::fillID,
    .kinds = kShape,
    .caption = {"IRLayerProperties.kCaptionBackgroundFillID", "fill"}};
inline constexpr IRLayerProperty borderFillID{
    .key = "borderFillID",
    .type = Type::fillID,
    .kinds = kShape,
    .caption = {"IRLayerProperties.kCaptionBorderFillID", "border"}};
inline constexpr IRLayerProperty hasmacSquareInset{
    .key = "hasmacSquareInset",
    .type = Type::boolean,
    .kinds = kShape,
    .caption = {"IRLayerProperties.kCaptionHasInset", "inset"}};
inline constexpr IRLayerProperty macSquareInsertFill{
    .key = "macSquareInsertFill",
    .type = Type::fillID,
    .kinds = kShape,
    .caption = {"IRLayerProperties.kCaptionInsetFill", "inset color"}};

// Text labels.
inline constexpr IRLayerProperty caption{
    .key = "caption", .kinds = kText, .caption = {"IRLayerProperties.kCaptionCaption", "text"}};
inline constexpr IRLayerProperty font{.key = "font",
                                      .defaultText = kSystemFontName,
                                      .kinds = kText,
                                      .caption = {"IRLayerProperties.kCaptionFont", "font"}};
inline constexpr IRLayerProperty allCaps{
    .key = "allCaps",
    .type = Type::boolean,
    .kinds = kText,
    .caption = {"IRLayerProperties.kCaptionAllCaps", "all caps"}};
// Stored only: neither the drawing nor the editor uses it.
inline constexpr IRLayerProperty condense{
    .key = "condense",
    .type = Type::boolean,
    .kinds = kText,
    .caption = {"IRLayerProperties.kCaptionCondense", "condensing"}};
inline constexpr IRLayerProperty labelIncreaseReadability{
    .key = "labelIncreaseReadability",
    .type = Type::boolean,
    .kinds = kText,
    .caption = {"IRLayerProperties.kCaptionReadability", "readability"}};

// Text labels and the user's images: the text's colour, the image's tint.
inline constexpr IRLayerProperty fill{.key = "fill",
                                      .type = Type::fillID,
                                      .kinds = kText | kUserImage,
                                      .caption = {"IRLayerProperties.kCaptionFill", "color"}};

// The user's images.
inline constexpr IRLayerProperty imageID{.key = "imageID",
                                         .type = Type::imageID,
                                         .kinds = kUserImage,
                                         .caption = {"IRLayerProperties.kCaptionImageID", "image"}};
inline constexpr IRLayerProperty colorize{
    .key = "colorize",
    .type = Type::boolean,
    .kinds = kUserImage,
    .caption = {"IRLayerProperties.kCaptionColorize", "colorizing"}};

// Built-in artwork.
inline constexpr IRLayerProperty useMask{
    .key = "useMask",
    .type = Type::boolean,
    .kinds = kFixedImage,
    .caption = {"IRLayerProperties.kCaptionUseMask", "clipping mask"}};

// Application patches: the target of the application icon whose picture the layer shows.
inline constexpr IRLayerProperty appID{
    .key = "appID",
    .type = Type::targetID,
    .kinds = kPatch,
    .caption = {"IRLayerProperties.kCaptionAppID", "embedded icon"}};

// Every property, in the order the command line lists them: those of every layer first.
std::span<const IRLayerProperty* const> all();
// The property stored under a key, or nil.
const IRLayerProperty* find(std::string_view key);

} // namespace IRLayerProperties
