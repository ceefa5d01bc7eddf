#pragma once

#include "model/IRGeometry.h"
#include "model/IRKeys.h"

#include <cstddef>
#include <optional>

class IRRenderCache;
class IRTargetLayer;

// A rectangle of device pixels of a picture, top-left origin; may reach beyond the picture.
struct IRPixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const IRPixelRect&) const = default;
};

// The decisions behind the editor's frames while the user drags one layer: which layers are
// drawn once and kept (those below the dragged one, and those over it that only cover what
// lies below), which are drawn every frame, where a layer draws, and when the dragged layer's
// own picture can be kept and laid down shifted. The editor draws by them; they only read the
// layers and what the rendering learnt (IRRenderCache).
namespace IRDragFrames {

// Whether the layer only covers what lies below it (or is hidden): its result over any
// backdrop is the same picture laid over that backdrop.
bool coversOnly(const IRTargetLayer& layer);
// Whether the layer casts a shadow in a drawing (fast drawing leaves shadows out).
bool castsShadow(const IRTargetLayer& layer, bool fast);
// Whether the layer may draw beyond its content rectangle (beyond antialiasing): a shadow, or a
// text's glyphs, which may reach beyond the rectangle it measures. Pictures and patches draw
// within their rectangle.
bool drawsBeyond(const IRTargetLayer& layer, bool fast);
// Whether the dragged layer, drawn afresh, draws in bands of a part as it draws in the whole
// part: a picture that casts no shadow in this drawing (it would gather from around the band)
// and needs no group of its own (a group spans the clip, not the band: each band would make
// one the icon's size).
bool drawsInBands(const IRTargetLayer& layer, bool fast);

// Where a layer that can be dragged draws, in device pixels of the picture, from its content
// rectangle `rect`: with room for antialiasing, for any rotation about its centre, and for
// whatever it draws beyond its rectangle. None for an empty or absurd rectangle.
std::optional<IRPixelRect> drawnExtent(const IRRect& rect, const IRTargetLayer& layer,
                                       const IRRect& area, bool fast);

// Where the picture of a layer that can be shifted is kept (device pixels of the picture, may
// reach beyond it): the layer covers what lies below and hands no clip up, and the kept
// picture holds all it draws, so that whatever a move brings into view was drawn. None for a
// layer that draws far beyond the icon, whose kept picture would cost too much memory.
std::optional<IRPixelRect> shiftableExtent(const IRTargetLayer& layer, const IRRect& area,
                                           int pictureWidth, int pictureHeight,
                                           const IRRenderCache& cache, bool fast);

// Where a layer stood when its picture was kept.
struct Placement {
  double centerX = 0, centerY = 0, scale = 1;
};
struct Shift {
  int dx = 0, dy = 0;
  bool operator==(const Shift&) const = default;
};
// How far (device pixels) the layer has moved from where its kept picture was drawn; none
// unless a whole number of pixels each way, which the picture can be laid down shifted by, and
// none once the layer has another size (a resize by one corner moves its centre too).
std::optional<Shift> wholeShift(const Placement& kept, const IRTargetLayer& layer,
                                const IRRect& area);

// The rows of a band when a part `partWidth` pixels wide is drawn in bands: a band's pixels
// stay in the processor's cache from one step of the frame to the next.
int bandRows(int partWidth);

// How the frames of one drag are drawn, decided once the layers below the dragged one are
// drawn (`maskFromBelow`: they hand a mask up, which applies as the dragged layer draws).
struct Plan {
  std::size_t dragged = 0;
  // Layers [0, dragged) are drawn once and kept. Layers (dragged, liveFrom) only cover what
  // lies below and are drawn once and kept over the dragged one (only for a layer that hands
  // no clip up: not shapes or artwork); layers from liveFrom on are drawn every frame.
  std::size_t liveFrom = 0;
  // Whether a frame may be drawn only where the dragged layer was or is, over the last frame:
  // nothing drawn each frame above it looks at pixels around its own (a shadow).
  bool partialFrames = false;
  // Whether the dragged layer's own picture is kept, to be laid down shifted while it moves,
  // and whether it is made again when it no longer fits (a layer resized under layers drawn
  // each frame is drawn alone each frame, so that only its pixels' box is drawn again and the
  // frame is drawn in bands; a picture that can be drawn in bands is drawn in the frame).
  bool keepsPicture = false;
  bool redrawAlone = false;

  bool keepsAbove() const { return liveFrom > dragged + 1; }
};
// `moveOnly`: the gesture only moves the layer (a text layer's gesture always does, its size
// being its font's).
Plan plan(const IRLayerList& layers, std::size_t dragged, bool moveOnly, bool fast,
          bool maskFromBelow);

} // namespace IRDragFrames
