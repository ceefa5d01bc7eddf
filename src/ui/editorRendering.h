#pragma once

#include "model/IRKeys.h"

#include <QImage>
#include <QRect>
#include <QRectF>

#include <memory>
#include <optional>

class IRDocument;
class IRRenderingOptions;
struct IRRect;
namespace gfx {
class Graphics;
}
class IRTargetLayer;

// The editor canvas's pictures of the current target, drawn by the core renderer into a cairo
// surface and handed over as a premultiplied QImage at the screen's pixel size. Only the part
// of the icon area the canvas shows is drawn.
//
// While the user drags one layer, everything but that layer stays as it was: the layers below
// it are drawn once per gesture and kept, and so are the layers above it when they simply
// cover what lies below (normal blending, not clipped). Each frame then draws the dragged layer
// between the two and the layers above that do more, and only where the layer was in the last
// frame or is now, over the last frame, unless a layer drawn each frame casts a shadow (which
// gathers from around it). A layer that simply covers has its own picture (shadow included)
// drawn alone and kept: a move by whole device pixels lays it down shifted, and when it no
// longer fits (a move by part of a pixel, a resize under layers drawn each frame) it is drawn
// alone again; its box of pixels is what the frame draws again. A picture resized that casts no
// shadow in the frame and needs no group is drawn in the frame instead, where its rectangle is,
// a colourised one tinted once a frame. A clip handed up from below is applied to the kept
// picture, so only a shadow crossing that clip's edge can differ from a full rendering while
// the drag lasts. The picture after the gesture is a full rendering again. Which layers are
// kept, which are drawn each frame and where a layer draws are IRDragFrames' decisions (render);
// this class keeps the pictures and paints the frames.
class editorRendering {
public:
  editorRendering();
  ~editorRendering();

  // `iconArea` and `visible` are in canvas points; the picture covers `visible` (clipped to
  // the icon area) at `ratio` pixels per point. `fast` is the drag's fast drawing (no
  // shadows, no picture interpolation), carried in this rendering's options only.
  QImage render(const IRDocument& document, const QRectF& iconArea, const QRectF& visible,
                qreal ratio, bool fast);

  // The gesture: from now on `layer` alone changes, until endGesture; `moveOnly` says that
  // only its position does (always so for a text layer, whose size is its font's).
  void beginGesture(const std::shared_ptr<IRTargetLayer>& layer, bool moveOnly = false);
  void endGesture();
  bool inGesture() const;

  // The layer's content rectangle in canvas points, as the last rendering placed it (text
  // layers are measured while they draw); empty for kinds without one.
  QRectF layerRect(const IRTargetLayer& layer, const QRectF& iconArea) const;
  // Puts the layer at `rect` (canvas points) relative to the icon area (a picture keeps the
  // proportions of the picture the last rendering showed).
  void setLayerRect(IRTargetLayer& layer, const QRectF& rect, const QRectF& iconArea) const;

  // The picture's part of the canvas (points) of the last rendering.
  QRectF lastPictureRect() const;
  // Whether the last rendering laid down the dragged layer's own kept picture.
  bool lastFrameShifted() const;
  // The part of the picture (device pixels) the last rendering drew again over the picture
  // before it, where the dragged layer was and is; empty when it drew the whole picture.
  QRect lastRedrawnPart() const;

private:
  struct cache;
  // Lays down the moved layer's kept picture shifted to where the layer is now; false when
  // there is none or the shift is not a whole number of device pixels.
  static bool drawShifted(cache& c, gfx::Graphics& g, IRRenderingOptions& options,
                          IRTargetLayer& layer, const IRRect& area);
  // Where the dragged layer draws in the frame (device pixels of the picture): foreseen
  // before it is drawn, and as drawn.
  static std::optional<QRect> shiftedExtent(const cache& c, const IRTargetLayer& layer,
                                            const IRRect& area);
  static std::optional<QRect> extentBeforeDrawing(const cache& c, IRTargetLayer& layer,
                                                  const IRRect& area);
  static std::optional<QRect> extentAfterDrawing(const cache& c, IRTargetLayer& layer,
                                                 const IRRect& area);
  // A frame of the gesture from the kept pictures, only `within` when given.
  static void drawFrame(cache& c, gfx::Graphics& g, const IRLayerList& layers, size_t k,
                        const std::optional<QRect>& within);
  // The same over `part`, in bands of rows when a band can be drawn as the part would be,
  // each copied `into` the picture when given; false if a copy failed.
  static bool drawFramePart(cache& c, gfx::Graphics& g, const IRLayerList& layers, size_t k,
                            const QRect& part, QImage* into);
  std::unique_ptr<cache> mCache;
};
