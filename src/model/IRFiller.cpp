#include "model/IRFiller.h"

IRFiller::IRFiller(const std::string& fillName, const std::string& id, IRKeys::fillType fill,
                   std::optional<RGBAColor> primary, std::optional<RGBAColor> secondary,
                   std::int64_t directionDegrees)
    : dictionaryWrapper({{"name", fillName}, {"ID", id}, {"type", std::int64_t(fill)}}) {
  setPrimaryColor(primary);
  if (secondary)
    setSecondaryColor(secondary);
  if (directionDegrees != 0)
    setDirection(directionDegrees);
}

std::optional<RGBAColor> IRFiller::readColor(const char* key,
                                             std::optional<RGBAColor>& cache) const {
  const Value* text = data->find(key);
  if (!text || !text->isString()) {
    // The dictionary may have been changed behind the cache (an undo restoring a snapshot).
    cache.reset();
    return std::nullopt;
  }
  if (!cache)
    cache = colorFromText(text->asString());
  return cache;
}

void IRFiller::writeColor(const char* key, std::optional<RGBAColor>& cache,
                          std::optional<RGBAColor> color) {
  cache = color;
  if (color)
    write(key, colorToText(*color));
  else
    removeKey(key);
  resetGradient();
}

void IRFiller::setPrimaryColor(std::optional<RGBAColor> color) {
  writeColor("primaryColor", mprimaryColor, color);
}

void IRFiller::setSecondaryColor(std::optional<RGBAColor> color) {
  writeColor("secondaryColor", msecondaryColor, color);
}
