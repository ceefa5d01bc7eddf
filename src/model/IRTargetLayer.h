#pragma once

#include "model/IRGeometry.h"
#include "model/IRKeys.h"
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

  bool hidden() const { return readBool("hidden", false); }
  // false removes the key.
  void setHidden(bool value);
  IRKeys::layerType type() const { return IRKeys::layerType(readInteger("type", 0)); }
  void setType(IRKeys::layerType value) { write("type", std::int64_t(value)); }
  // A CGBlendMode number; 0 is normal.
  std::int64_t blending() const { return readInteger("blending", 0); }
  void setBlending(std::int64_t mode) { write("blending", mode); }
  double opacity() const { return readDouble("opacity", 1.0); }
  void setOpacity(double value) { write("opacity", value); }
  IRKeys::layerShadowType shadow() const {
    return IRKeys::layerShadowType(readInteger("layerShadow", 0));
  }
  void setShadow(IRKeys::layerShadowType value) { write("layerShadow", std::int64_t(value)); }
  bool clippedToPrevious() const { return readBool("clipped", false); }
  // false removes the key.
  void setClippedToPrevious(bool value);
  double rotation() const { return readDouble("rotation", 0); }
  void setRotation(double degrees) { write("rotation", degrees); }
  double centerX() const { return readDouble("centerX", 0.5); }
  void setCenterX(double value) { write("centerX", value); }
  double centerY() const { return readDouble("centerY", 0.5); }
  void setCenterY(double value) { write("centerY", value); }
  double layerScale() const { return readDouble("scale", 1.0); }
  void setLayerScale(double value) { write("scale", value); }
  // The index the layer had at its last snapshot, -1 when never recorded.
  std::int64_t zOrder() const { return readInteger("layerZOrder", -1); }
  void setZOrder(std::int64_t index) { write("layerZOrder", index); }

  // A new dictionary with those of "centerX", "centerY", "scale", "rotation" that are present.
  DictionaryPtr dimensions() const;
  // Copies in each of the four placement keys present in the given dictionary.
  void setDimensions(const DictionaryPtr& dims);

  // The target holding this layer, or nil.
  std::shared_ptr<IRTargetDescription> target() const;

  // The kind of this object, fixed when it was made (IRKeys::correctLayerOfType makes the
  // class for the stored "type"): what the renderer dispatches on.
  virtual IRKeys::layerType kind() const { return IRKeys::layerType::generic; }

protected:
  bool Event_performUndo(undoItem& item) override;
  void Event_snapShotAboutToBeCreated() override;
};
