#pragma once

#include "model/IRGeometry.h"
#include "model/IRKeys.h"
#include "model/IRLayerProperties.h"
#include "model/dictionaryWrapper.h"

#include <memory>

class IRTargetDescription;

// One layer of a target's stack. Placement is relative to the icon area: centred at
// (centerX, centerY) in fractions of its width and height, sized by layerScale in fractions
// of it, rotated by `rotation` degrees counter-clockwise. Property writes go straight to the
// dictionary, without undo.
class IRTargetLayer : public dictionaryWrapper {
public:
  using dictionaryWrapper::dictionaryWrapper;

  bool hidden() const { return readFlag(IRLayerProperties::hidden); }
  // false removes the key.
  void setHidden(bool value);
  IRKeys::layerType type() const { return IRKeys::layerType(readInteger("type", 0)); }
  void setType(IRKeys::layerType value) { write("type", std::int64_t(value)); }
  // A CGBlendMode number; 0 is normal.
  std::int64_t blending() const { return readWhole(IRLayerProperties::blending); }
  void setBlending(std::int64_t mode) { write(IRLayerProperties::blending.key, mode); }
  double opacity() const { return readNumber(IRLayerProperties::opacity); }
  void setOpacity(double value) { write(IRLayerProperties::opacity.key, value); }
  IRKeys::layerShadowType shadow() const {
    return IRKeys::layerShadowType(readWhole(IRLayerProperties::layerShadow));
  }
  void setShadow(IRKeys::layerShadowType value) {
    write(IRLayerProperties::layerShadow.key, std::int64_t(value));
  }
  bool clippedToPrevious() const { return readFlag(IRLayerProperties::clipped); }
  // false removes the key.
  void setClippedToPrevious(bool value);
  double rotation() const { return readNumber(IRLayerProperties::rotation); }
  void setRotation(double degrees) { write(IRLayerProperties::rotation.key, degrees); }
  double centerX() const { return readNumber(IRLayerProperties::centerX); }
  void setCenterX(double value) { write(IRLayerProperties::centerX.key, value); }
  double centerY() const { return readNumber(IRLayerProperties::centerY); }
  void setCenterY(double value) { write(IRLayerProperties::centerY.key, value); }
  double layerScale() const { return readNumber(IRLayerProperties::scale); }
  void setLayerScale(double value) { write(IRLayerProperties::scale.key, value); }
  // The index the layer had at its last snapshot, -1 when never recorded.
  std::int64_t zOrder() const { return readInteger("layerZOrder", -1); }
  void setZOrder(std::int64_t index) { write("layerZOrder", index); }

  // A new dictionary with those of "centerX", "centerY", "scale", "rotation" that are present.
  DictionaryPtr dimensions() const;
  // Copies in each of the four placement keys present in the given dictionary.
  void setDimensions(const DictionaryPtr& dims);

  // The target holding this layer, or nil.
  std::shared_ptr<IRTargetDescription> target() const;

  // The undoable write of a property of the table (dictionaryWrapper::setValue).
  using dictionaryWrapper::setValue;
  void setValue(const IRLayerProperty& property, const Value& newValue) {
    setValue(std::string(property.key), newValue);
  }

  // The kind of this object, fixed when it was made (IRKeys::correctLayerOfType makes the
  // class for the stored "type"): what the renderer dispatches on.
  virtual IRKeys::layerType kind() const { return IRKeys::layerType::generic; }

protected:
  // Reads of a property of the table, absent keys (and values of another kind) reading as
  // its default.
  bool readFlag(const IRLayerProperty& p) const { return readBool(p.key, p.defaultNumber != 0); }
  std::int64_t readWhole(const IRLayerProperty& p) const {
    return readInteger(p.key, std::int64_t(p.defaultNumber));
  }
  double readNumber(const IRLayerProperty& p) const { return readDouble(p.key, p.defaultNumber); }
  std::string readText(const IRLayerProperty& p) const { return readString(p.key, p.defaultText); }

  bool Event_performUndo(undoItem& item) override;
  void Event_snapShotAboutToBeCreated() override;
};
