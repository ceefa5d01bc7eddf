#pragma once

#include "base/Color.h"
#include "model/IRKeys.h"
#include "model/dictionaryWrapper.h"

#include <optional>

// A named fill of the document's fill table: a solid colour or a two-colour gradient.
// Colours are stored as colour text ("r g b a", 0 to 1), read from the text at each call, so
// reading a fill changes nothing (renderings on several threads may read it at once).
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

  // Nil when the key is absent (or not a text).
  std::optional<RGBAColor> primaryColor() const { return readColor("primaryColor"); }
  std::optional<RGBAColor> secondaryColor() const { return readColor("secondaryColor"); }
  // Nil removes the key.
  void setPrimaryColor(std::optional<RGBAColor> color) { writeColor("primaryColor", color); }
  void setSecondaryColor(std::optional<RGBAColor> color) { writeColor("secondaryColor", color); }

private:
  std::optional<RGBAColor> readColor(const char* key) const;
  void writeColor(const char* key, std::optional<RGBAColor> color);
};
