#pragma once

#include <cairo.h>

#include <cstdint>
#include <optional>

namespace gfx {

// Blend modes by the numbers documents store.
enum class BlendMode : int {
  Normal = 0,
  Multiply = 1,
  Screen = 2,
  Overlay = 3,
  Darken = 4,
  Lighten = 5,
  ColorDodge = 6,
  ColorBurn = 7,
  SoftLight = 8,
  HardLight = 9,
  Difference = 10,
  Exclusion = 11,
  Hue = 12,
  Saturation = 13,
  Color = 14,
  Luminosity = 15,
  Clear = 16,
  Copy = 17,
  SourceIn = 18,
  SourceOut = 19,
  SourceAtop = 20,
  DestinationOver = 21,
  DestinationIn = 22,
  DestinationOut = 23,
  DestinationAtop = 24,
  Xor = 25,
  PlusDarker = 26,
  PlusLighter = 27,
};

// nullopt for numbers outside 0-27.
std::optional<BlendMode> blendModeFromNumber(int number);

// The cairo operator with the same formula; nullopt for PlusDarker, which cairo lacks and the
// graphics layer composites itself.
std::optional<cairo_operator_t> cairoOperatorFor(BlendMode mode);

// Plus-darker of two premultiplied cairo pixels (0xAARRGGBB words):
//   Ra = min(1, Sa + Da),  Rc = max(0, Ra - (Sa - Sc) - (Da - Dc))
// For opaque pixels this is max(0, 1 - ((1 - D) + (1 - S))); a transparent side leaves the
// other unchanged.
uint32_t plusDarkerPixel(uint32_t source, uint32_t destination);

} // namespace gfx
