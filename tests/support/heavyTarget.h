#pragma once

#include "model/IRKeys.h"

// The heaviest layer stack the renderer's benchmarks and the editor's drag tests draw: eight
// layers with three shadows and two clipped layers (a bordered circle with a shadow, a clipped
// plate, a multiply layer, a translucent layer, a colourised logo with a shadow, two labels,
// and on top a clipped circle in the "Combined" blending). `clippedTop` false leaves the last
// one out, so that every layer above the logo only covers what lies below.
inline DictionaryArray heavyTargetLayers(bool clippedTop = true) {
  DictionaryArray layers{
      IRKeys::newShapeLayer(IRKeys::shapeType::circle, {{"borderWidth", 0.08}, {"layerShadow", 1}}),
      IRKeys::newShapeLayer(IRKeys::shapeType::rectangle,
                            {{"backgroundFillID", "appStoreBorder"}, {"clipped", true}}),
      IRKeys::newShapeLayer(IRKeys::shapeType::roundedSquare, {{"blending", 1}}),
      IRKeys::newShapeLayer(IRKeys::shapeType::roundedRectangle, {{"opacity", 0.6}}),
      IRKeys::sharedLogo({{"colorize", true}, {"layerShadow", 2}}),
      IRKeys::sharedLabel({{"layerShadow", 3}}),
      IRKeys::sharedFileType({{"scale", 0.1}})};
  if (clippedTop)
    layers.push_back(
        IRKeys::newShapeLayer(IRKeys::shapeType::circle, {{"blending", 18}, {"clipped", true}}));
  return layers;
}
