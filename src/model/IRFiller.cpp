/*
 * Stores a fill's entries and converts colours between RGBAColor and stored colour text; the
 * constructor seeds name, ID and type, then goes through the same setters as editing.
 */
#include "model/IRFiller.h"

IRFiller::IRFiller(const std::string& fillName, const std::string& id, IRKeys::fillType fill,
                   std::optional<RGBAColor> primary, std::optional<RGBAColor> secondary,
                   std::int64_t directionDegrees)
    : dictionaryWrapper({{"name", fillName}, {"ID", id}, {"type", std::int64_t(fill)}}) {
  setPrimaryColor(primary);
  if (secondary)
    setSecondaryColor(secondary);
  // Zero is left unstored, since direction() already reads a missing key as 0.
  if (directionDegrees != 0)
    setDirection(directionDegrees);
}

std::optional<RGBAColor> IRFiller::readColor(const char* key) const {
  const Value* text = data->find(key);
  if (!text || !text->isString())
    return std::nullopt;
  return colorFromText(text->asString());
}

void IRFiller::writeColor(const char* key, std::optional<RGBAColor> color) {
  if (color)
    write(key, colorToText(*color));
  else
    removeKey(key);
}
