/*
 * Picks the shown text: a string stored under the shared ID in the given settings, else the
 * caption.
 */
#include "model/IRTextLayer.h"

std::string IRTextLayer::displayText(const Dictionary& sharedLabelSettings) const {
  if (isShared())
    if (const Value* text = sharedLabelSettings.find(sharedID()); text && text->isString())
      return text->asString();
  return caption();
}
