#pragma once

#include "model/IRTargetLayer.h"

// The font name that stands for the desktop's regular system font. Names beginning with "."
// are system fonts; the renderer maps them to the desktop's sans-serif face.
inline constexpr const char* kSystemFontName = ".SystemUIFont";

// A text label; a shared label takes its text from the document's shared label settings.
class IRTextLayer : public IRTargetLayer {
public:
  using IRTargetLayer::IRTargetLayer;

  std::string caption() const { return readString("caption"); }
  void setCaption(const std::string& text) { write("caption", text); }
  bool isShared() const { return !sharedID().empty(); }
  std::string sharedID() const { return readString("sharedID"); }
  std::string fillColor() const { return readString("fill"); }
  void setFillColor(const std::string& id) { write("fill", id); }
  bool allCaps() const { return readBool("allCaps", false); }
  void setAllCaps(bool value) { write("allCaps", value); }
  bool condense() const { return readBool("condense", false); }
  void setCondense(bool value) { write("condense", value); }
  std::string textFont() const { return readString("font", kSystemFontName); }
  void setTextFont(const std::string& fontName) { write("font", fontName); }
  bool increaseReadability() const { return readBool("labelIncreaseReadability", false); }
  void setIncreaseReadability(bool value) { write("labelIncreaseReadability", value); }

  // The text shown: the shared label text when shared and present, else the caption.
  std::string displayText(const Dictionary& sharedLabelSettings) const;

  IRKeys::layerType kind() const override { return IRKeys::layerType::text; }

  // Renderer cache: the text rectangle of the last drawing in editor mode.
  IRRect calcRect;
};
