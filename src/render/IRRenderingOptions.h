#pragma once

#include "gfx/GraphicsTypes.h"
#include "model/IRGeometry.h"
#include "model/IRKeys.h"
#include "render/IRRenderCache.h"

#include <memory>
#include <string>
#include <vector>

class IRImageContainer;
class IRKeptGroups;
class IRKeptTint;
class IRTargetDescription;
namespace gfx {
class Graphics;
class ImageMask;
class Path;
} // namespace gfx

using IRImageStore = OrderedMap<std::shared_ptr<IRImageContainer>>;

// Everything one rendering needs besides the target: its purpose, the graphics, the
// document's tables, the icon area and resolution, the run variables through which a layer
// hands a clip to the layers above it, and the cache of what renderings learn about layers.
// The tables are the document's own (not owned); the document outlives every rendering of it
// and is only read, so renderings on several threads may share it, each with options (and a
// cache) of its own.
class IRRenderingOptions {
public:
  IRKeys::renderingMode mode = IRKeys::renderingMode::build;
  std::shared_ptr<IRTargetDescription> target;
  gfx::Graphics* CGContext = nullptr; // set by drawIcon
  const IRStyleSheet* styleSheet = nullptr;
  const IRImageStore* images = nullptr;
  DictionaryPtr sharedLabelSettings;
  IRRect iconArea;
  int DPI = 72;
  std::vector<std::shared_ptr<IRTargetDescription>> applicationIcon;
  // What renderings learn about layers (a text's measured rectangle, pictures kept at a pixel
  // size). Each options object starts with a cache of its own; clones share it. The editor
  // keeps one across its renderings.
  std::shared_ptr<IRRenderCache> cache = std::make_shared<IRRenderCache>();

  // Run variables: the clip handed to the layers above (path first, else mask).
  const std::shared_ptr<const gfx::Path>& contentPath() const { return mcontentPath; }
  void setContentPath(std::shared_ptr<const gfx::Path> path) { mcontentPath = std::move(path); }
  const std::shared_ptr<const gfx::ImageMask>& contentMask() const { return mcontentMask; }
  void setContentMask(std::shared_ptr<const gfx::ImageMask> mask) {
    mcontentMask = std::move(mask);
  }
  gfx::Rect maskRect;

  // The targets being drawn, outermost first: an application patch that would draw one of
  // them again draws nothing, so patches can never recurse without end.
  std::vector<const IRTargetDescription*> drawingChain;

  // Patches that fan out without a cycle (four per target, ten deep) would still draw a
  // million targets: one rendering draws at most kMaxPatchDrawings patches, nested at most
  // kMaxPatchDepth deep, and nothing beyond. The count is shared by the options' clones and
  // made afresh by every drawIcon that starts a rendering.
  static constexpr int kMaxPatchDepth = 8;
  static constexpr int kMaxPatchDrawings = 64;
  struct PatchBudget {
    int drawn = 0;
    bool exhausted = false; // logged once
  };
  std::shared_ptr<PatchBudget> patchBudget;

  // The application icon's target with that ID; logs and returns nil when there is none.
  std::shared_ptr<IRTargetDescription> applicationIconViaID(const std::string& id) const;
  // Clips the context to the content path, else to the content mask, else nothing.
  void applyMaskToContext() const;
  std::shared_ptr<IRRenderingOptions> clone() const;
  void flushRunVariables();

  // The layer rectangle: the icon area in context coordinates (y upward) of the graphics.
  gfx::Rect layerRect() const;
  // The smaller side of the icon area.
  double referenceLength() const;

  // How this rendering trades quality for speed; each rendering carries its own, so a build
  // never draws the way the editor draws during a drag. optimizeForSpeed (the editor's, while
  // the user drags) skips layer shadows and device-resolution colourising. scalingMode is the
  // interpolation pictures are drawn with (gfx::InterpolationQuality numbers; 0 the graphics'
  // own, 1 none, 3 high, which renderIconToPicture uses while it draws).
  bool optimizeForSpeed = false;
  int scalingMode = 0;
  // Device pixels per point of the graphics the rendering draws on: the editor draws at its
  // screen's pixel size, where a point covers two pixels on a double-density screen. Fast
  // drawing colourises pictures at their size in points.
  double backingScale = 1;
  // The editor's frames while the user drags: wide layer shadows are blurred at half
  // resolution, a couple of levels off (gfx::makeShadowImage's draft), and a vector picture
  // may be stretched from a rasterisation of a close size (DKPicture::drawInRect's draft).
  bool draft = false;
  // Groups of layers kept between drawings of unchanged layers (IRKeptGroups); null draws
  // every layer afresh.
  std::shared_ptr<IRKeptGroups> keptGroups;
  // The dragged layer's tinted picture kept between drawings of it (IRKeptTint); null tints
  // at every drawing.
  std::shared_ptr<IRKeptTint> keptTint;

private:
  std::shared_ptr<const gfx::Path> mcontentPath;
  std::shared_ptr<const gfx::ImageMask> mcontentMask;
};
