/*
 * Gives a shape layer typed getters and setters over its layer dictionary. Each accessor is keyed
 * by an entry of the property table, so stored keys and defaults come from one place. The shape is
 * stored as a whole number and read back as a shapeType. Fill settings are plain strings naming
 * fills by ID.
 */
#pragma once

#include "model/IRTargetLayer.h"

// A vector shape whose interior, border and inset are painted with fills of the document.
class IRShapeLayer : public IRTargetLayer {
public:
  using IRTargetLayer::IRTargetLayer;

  // The stored number is cast without a range check, so a value outside 0 to 3 passes through
  // unchanged.
  IRKeys::shapeType shape() const { return IRKeys::shapeType(readWhole(IRLayerProperties::shape)); }
  void setShape(IRKeys::shapeType value) {
    write(IRLayerProperties::shape.key, std::int64_t(value));
  }
  double borderWidth() const { return readNumber(IRLayerProperties::borderWidth); }
  void setBorderWidth(double value) { write(IRLayerProperties::borderWidth.key, value); }
  std::string backgroundFillID() const { return readText(IRLayerProperties::backgroundFillID); }
  void setBackgroundFillID(const std::string& id) {
    write(IRLayerProperties::backgroundFillID.key, id);
  }
  std::string borderFillID() const { return readText(IRLayerProperties::borderFillID); }
  void setBorderFillID(const std::string& id) { write(IRLayerProperties::borderFillID.key, id); }
  // The accessor names differ from the stored keys, "hasmacSquareInset" and "macSquareInsertFill",
  // which documents keep.
  bool macSquareHasInset() const { return readFlag(IRLayerProperties::hasmacSquareInset); }
  void setMacSquareHasInset(bool value) { write(IRLayerProperties::hasmacSquareInset.key, value); }
  std::string insetFill() const { return readText(IRLayerProperties::macSquareInsertFill); }
  void setInsetFill(const std::string& id) {
    write(IRLayerProperties::macSquareInsertFill.key, id);
  }

  IRKeys::layerType kind() const override { return IRKeys::layerType::shape; }
};
