/*
 * Turns stored blend-mode numbers into the enum and the enum into cairo operators, and computes
 * plus-darker per pixel for the one mode no operator matches. blendModeFromNumber relies on the
 * enum values running without gaps from Normal to PlusLighter; when cairoOperatorFor gives
 * nullopt, the caller composites with plusDarkerPixel.
 */
#include "gfx/BlendMode.h"

#include <algorithm>

namespace gfx {

std::optional<BlendMode> blendModeFromNumber(int number) {
  // The range test depends on the enum being contiguous 0 to 27; a new value past PlusLighter
  // needs this bound changed.
  if (number < int(BlendMode::Normal) || number > int(BlendMode::PlusLighter))
    return std::nullopt;
  return static_cast<BlendMode>(number);
}

std::optional<cairo_operator_t> cairoOperatorFor(BlendMode mode) {
  switch (mode) {
  case BlendMode::Normal:
    return CAIRO_OPERATOR_OVER;
  case BlendMode::Multiply:
    return CAIRO_OPERATOR_MULTIPLY;
  case BlendMode::Screen:
    return CAIRO_OPERATOR_SCREEN;
  case BlendMode::Overlay:
    return CAIRO_OPERATOR_OVERLAY;
  case BlendMode::Darken:
    return CAIRO_OPERATOR_DARKEN;
  case BlendMode::Lighten:
    return CAIRO_OPERATOR_LIGHTEN;
  case BlendMode::ColorDodge:
    return CAIRO_OPERATOR_COLOR_DODGE;
  case BlendMode::ColorBurn:
    return CAIRO_OPERATOR_COLOR_BURN;
  case BlendMode::SoftLight:
    return CAIRO_OPERATOR_SOFT_LIGHT;
  case BlendMode::HardLight:
    return CAIRO_OPERATOR_HARD_LIGHT;
  case BlendMode::Difference:
    return CAIRO_OPERATOR_DIFFERENCE;
  case BlendMode::Exclusion:
    return CAIRO_OPERATOR_EXCLUSION;
  case BlendMode::Hue:
    return CAIRO_OPERATOR_HSL_HUE;
  case BlendMode::Saturation:
    return CAIRO_OPERATOR_HSL_SATURATION;
  case BlendMode::Color:
    return CAIRO_OPERATOR_HSL_COLOR;
  case BlendMode::Luminosity:
    return CAIRO_OPERATOR_HSL_LUMINOSITY;
  case BlendMode::Clear:
    return CAIRO_OPERATOR_CLEAR;
  case BlendMode::Copy:
    return CAIRO_OPERATOR_SOURCE;
  case BlendMode::SourceIn:
    return CAIRO_OPERATOR_IN;
  case BlendMode::SourceOut:
    return CAIRO_OPERATOR_OUT;
  case BlendMode::SourceAtop:
    return CAIRO_OPERATOR_ATOP;
  case BlendMode::DestinationOver:
    return CAIRO_OPERATOR_DEST_OVER;
  case BlendMode::DestinationIn:
    return CAIRO_OPERATOR_DEST_IN;
  case BlendMode::DestinationOut:
    return CAIRO_OPERATOR_DEST_OUT;
  case BlendMode::DestinationAtop:
    return CAIRO_OPERATOR_DEST_ATOP;
  case BlendMode::Xor:
    return CAIRO_OPERATOR_XOR;
  case BlendMode::PlusDarker:
    return std::nullopt;
  case BlendMode::PlusLighter:
    return CAIRO_OPERATOR_ADD;
  }
  // Reached only for a value outside the enumerators, such as an unchecked cast.
  return std::nullopt;
}

uint32_t plusDarkerPixel(uint32_t source, uint32_t destination) {
  const int sa = int(source >> 24), da = int(destination >> 24);
  // The result alpha is the saturated sum: 200 and 100 give 255.
  const int ra = std::min(255, sa + da);
  uint32_t result = uint32_t(ra) << 24;
  // Shifts 0, 8 and 16 cover blue, green and red; alpha was set above.
  for (int shift = 0; shift < 24; shift += 8) {
    const int sc = int((source >> shift) & 0xff), dc = int((destination >> shift) & 0xff);
    // Valid premultiplied pixels keep sc <= sa; the clamp also bounds invalid ones.
    const int rc = std::clamp(ra - (sa - sc) - (da - dc), 0, ra);
    result |= uint32_t(rc) << shift;
  }
  return result;
}

} // namespace gfx
