#pragma once

#include "model/IRTargetLayer.h"

// A text label; a shared label takes its text from the document's shared label settings.
class IRTextLayer : public IRTargetLayer {
public:
  using IRTargetLayer::IRTargetLayer;

  std::string caption() const { return readText(IRLayerProperties::caption); }
  void setCaption(const std::string& text) { write(IRLayerProperties::caption.key, text); }
  bool isShared() const { return !sharedID().empty(); }
  std::string sharedID() const { return readString("sharedID"); }
  std::string fillColor() const { return readText(IRLayerProperties::fill); }
  void setFillColor(const std::string& id) { write(IRLayerProperties::fill.key, id); }
  bool allCaps() const { return readFlag(IRLayerProperties::allCaps); }
  void setAllCaps(bool value) { write(IRLayerProperties::allCaps.key, value); }
  bool condense() const { return readFlag(IRLayerProperties::condense); }
  void setCondense(bool value) { write(IRLayerProperties::condense.key, value); }
  std::string textFont() const { return readText(IRLayerProperties::font); }
  void setTextFont(const std::string& fontName) { write(IRLayerProperties::font.key, fontName); }
  bool increaseReadability() const { return readFlag(IRLayerProperties::labelIncreaseReadability); }
  void setIncreaseReadability(bool value) {
    write(IRLayerProperties::labelIncreaseReadability.key, value);
  }

  // The text shown: the shared label text when shared and present, else the caption.
  std::string displayText(const Dictionary& sharedLabelSettings) const;

  IRKeys::layerType kind() const override { return IRKeys::layerType::text; }
};
