#pragma once

#include "gfx/CairoHandle.h"
#include "gfx/GraphicsTypes.h"

#include <map>
#include <memory>

class IRTargetLayer;
namespace gfx {
class ImageMask;
class Path;
} // namespace gfx

// Layers' transparency groups kept from one drawing for the next ones, while the layers do
// not change (the editor's frames while the user drags another layer): a layer found here
// composites its kept group and hands up the clip it handed up then, instead of drawing
// again. Groups are kept from drawings without a painting window (whole ones).
class IRKeptGroups {
public:
  struct Group {
    gfx::CairoPattern drawing;
    // The run variables the layer left (IRRenderingOptions).
    std::shared_ptr<const gfx::Path> contentPath;
    std::shared_ptr<const gfx::ImageMask> contentMask;
    gfx::Rect maskRect;
  };

  const Group* find(const IRTargetLayer& layer) const {
    const auto found = mGroups.find(&layer);
    return found == mGroups.end() ? nullptr : &found->second;
  }
  void keep(const IRTargetLayer& layer, Group group) { mGroups[&layer] = std::move(group); }

private:
  std::map<const IRTargetLayer*, Group> mGroups;
};

// A colourised layer's tinted picture at one pixel size, kept through the frames of a drag of
// that layer (its picture and fill stay while it is dragged; its size may change), so that a
// frame drawn in bands tints the picture once, not once a band.
class IRKeptTint {
public:
  const gfx::CairoSurface* find(const IRTargetLayer& layer, const void* picture, int width,
                                int height) const {
    return &layer == mLayer && picture == mPicture && width == mWidth && height == mHeight
               ? &mTinted
               : nullptr;
  }
  void keep(const IRTargetLayer& layer, const void* picture, int width, int height,
            gfx::CairoSurface tinted) {
    mLayer = &layer;
    mPicture = picture;
    mWidth = width;
    mHeight = height;
    mTinted = std::move(tinted);
  }

private:
  const IRTargetLayer* mLayer = nullptr;
  const void* mPicture = nullptr;
  int mWidth = 0, mHeight = 0;
  gfx::CairoSurface mTinted;
};
