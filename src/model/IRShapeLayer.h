#pragma once

#include "model/IRTargetLayer.h"

// A vector shape whose interior, border and inset are painted with fills of the document.
class IRShapeLayer : public IRTargetLayer {
public:
  using IRTargetLayer::IRTargetLayer;

  IRKeys::shapeType shape() const { return IRKeys::shapeType(readInteger("shape", 0)); }
  void setShape(IRKeys::shapeType value) { write("shape", std::int64_t(value)); }
  double borderWidth() const { return readDouble("borderWidth", 0); }
  void setBorderWidth(double value) { write("borderWidth", value); }
  std::string backgroundFillID() const { return readString("backgroundFillID"); }
  void setBackgroundFillID(const std::string& id) { write("backgroundFillID", id); }
  std::string borderFillID() const { return readString("borderFillID"); }
  void setBorderFillID(const std::string& id) { write("borderFillID", id); }
  bool macSquareHasInset() const { return readBool("hasmacSquareInset", false); }
  void setMacSquareHasInset(bool value) { write("hasmacSquareInset", value); }
  std::string insetFill() const { return readString("macSquareInsertFill"); }
  void setInsetFill(const std::string& id) { write("macSquareInsertFill", id); }

  IRKeys::layerType kind() const override { return IRKeys::layerType::shape; }
};
