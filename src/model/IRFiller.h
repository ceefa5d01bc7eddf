#pragma once

#include "base/Color.h"
#include "model/IRKeys.h"
#include "model/dictionaryWrapper.h"

#include <optional>

struct CGGradient; // the renderer's gradient, built from the two colours

// A named fill of the document's fill table: a solid colour or a two-colour gradient.
// Colours are stored as colour text ("r g b a", 0 to 1) and cached once parsed.
class IRFiller : public dictionaryWrapper {
public:
  using dictionaryWrapper::dictionaryWrapper;
  // Stores "name", "ID", "type" and the primary colour; the secondary colour only when given
  // and "direction" only when it is not 0.
  IRFiller(const std::string& fillName, const std::string& id, IRKeys::fillType fill,
           std::optional<RGBAColor> primary, std::optional<RGBAColor> secondary = {},
           std::int64_t directionDegrees = 0);

  IRKeys::fillType type() const { return IRKeys::fillType(readInteger("type", 0)); }
  void setType(IRKeys::fillType value) { write("type", std::int64_t(value)); }
  std::int64_t direction() const { return readInteger("direction", 0); }
  void setDirection(std::int64_t degrees) { write("direction", degrees); }

  // Nil when the key is absent.
  std::optional<RGBAColor> primaryColor() const { return readColor("primaryColor", mprimaryColor); }
  std::optional<RGBAColor> secondaryColor() const {
    return readColor("secondaryColor", msecondaryColor);
  }
  // Nil removes the key. Either write drops the cached gradient.
  void setPrimaryColor(std::optional<RGBAColor> color);
  void setSecondaryColor(std::optional<RGBAColor> color);

  void resetGradient() { CGGradientCache.reset(); }

  // Renderer cache: the gradient for the two colours, built on first use (IRRenderer).
  mutable std::shared_ptr<CGGradient> CGGradientCache;

private:
  std::optional<RGBAColor> readColor(const char* key, std::optional<RGBAColor>& cache) const;
  void writeColor(const char* key, std::optional<RGBAColor>& cache, std::optional<RGBAColor> color);

  mutable std::optional<RGBAColor> mprimaryColor;
  mutable std::optional<RGBAColor> msecondaryColor;
};
