#pragma once

#include "base/Error.h"
#include "gfx/Bitmap.h"
#include "gfx/BlendMode.h"
#include "gfx/CairoHandle.h"
#include "gfx/GraphicsTypes.h"
#include "gfx/ImageMask.h"
#include "gfx/Path.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace gfx {

enum class BitmapKind : int {
  RgbaPremultiplied = 0, // colour with premultiplied alpha
  Rgb = 1,               // colour without alpha: every pixel opaque, black at first
  Grey = 2,              // grey without alpha; colours drawn are reduced to their luminance
};

// Image interpolation numbers as documents and options store them.
enum class InterpolationQuality : int { Default = 0, None = 1, Low = 2, High = 3, Medium = 4 };

enum class FillRule : int { Winding = 0, EvenOdd = 1 };

// A drawing context on an 8-bit bitmap. User space starts as the bitmap's pixels with the
// origin at the bottom-left and y upward; images drawn into a rectangle show their top row at
// the rectangle's top (largest y). Device space is the bitmap's pixels, also y upward.
//
// Every painting operation composites through the clip with the alpha, blend mode, shadow and
// image mask in force. Misused pairs (restoreState without saveState, ending a group that is
// not open, unbalanced saves inside a group) are programming errors and throw
// std::logic_error. When cairo fails (out of memory) the failure is logged once and later
// drawing does nothing; isValid() tells.
class Graphics {
public:
  // Sizes of zero or less give BadLength; sides above Bitmap::kMaxSide give TooLarge.
  static Result<Graphics> create(int width, int height,
                                 BitmapKind kind = BitmapKind::RgbaPremultiplied);

  Graphics(Graphics&&) noexcept;
  Graphics& operator=(Graphics&&) noexcept;
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  ~Graphics();

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  BitmapKind kind() const { return mKind; }
  bool isValid() const;
  // Nothing while every drawing succeeded; else a DrawingFailed error with the drawing
  // library's reason. Checked by whoever keeps what was drawn.
  Result<void> status() const;

  // --- State: everything below, the transform and the clip are saved and restored together.
  void saveState();
  void restoreState();
  void setAlpha(double alpha); // clamped to 0-1
  double alpha() const { return state().alpha; }
  void setBlendMode(BlendMode mode);
  BlendMode blendMode() const { return state().blend; }
  void setInterpolationQuality(InterpolationQuality quality);
  InterpolationQuality interpolationQuality() const { return state().interpolation; }
  void setShouldAntialias(bool antialias);
  // Offset in device pixels, y upward; blur in device pixels. Each later painting operation
  // (or transparency group, as a whole) casts this shadow under itself.
  // `draft`: a wide blur is made at half resolution, a few levels off (makeShadowImage).
  void setShadow(Point offset, double blur, const RGBAColor& color, bool draft = false);
  void clearShadow();

  // --- Transforms of user space.
  void translate(double tx, double ty);
  void rotate(double radians); // counter-clockwise for positive angles
  void scale(double sx, double sy);
  // The bounding box of a user-space rectangle in device pixels (origin bottom-left).
  Rect convertRectToDeviceSpace(const Rect& r) const;

  // --- Current path and clip. Clipping consumes the current path; painting rectangles and
  // images leaves it alone.
  void beginPath();
  void addRect(const Rect& r);
  void addRoundedRect(const Rect& r, double radius);
  void addEllipseInRect(const Rect& r);
  void addPath(const Path& path);
  void clip();        // non-zero winding
  void clipEvenOdd(); // even-odd
  void clipToRect(const Rect& r);
  // Intersects the clip with `mask` stretched over `r` (its top row at the top of r); nothing
  // outside r is painted any more.
  void clipToMask(const ImageMask& mask, const Rect& r);
  // User-space bounds of everything painting could still reach.
  Rect clipBoundingBox() const;

  // --- Painting.
  void fillPath(const RGBAColor& color, FillRule rule = FillRule::Winding); // consumes the path
  void fillRect(const Rect& r, const RGBAColor& color);
  // Makes r transparent (black in contexts without alpha), through the clip; alpha, blend
  // mode and shadow do not apply.
  void clearRect(const Rect& r);
  void drawImage(const Bitmap& image, const Rect& r);
  // An image already in the drawing library's format (premultiplied ARGB32); paints what
  // drawImage paints for a bitmap of the same pixels.
  void drawImage(const CairoSurface& image, const Rect& r);
  // Two-colour gradients over the whole clip, start colour at location 0, extended at both
  // ends.
  void drawLinearGradient(const RGBAColor& startColor, const RGBAColor& endColor, Point start,
                          Point end);
  void drawRadialGradient(const RGBAColor& startColor, const RGBAColor& endColor, Point startCenter,
                          double startRadius, Point endCenter, double endRadius);

  // --- Transparency groups. Drawing between begin and end goes to a fresh transparent
  // layer clipped to `bounds`, with alpha 1, normal blending, no shadow and no image mask;
  // the end composites the layer as one image with the state in force at the begin.
  void beginTransparencyGroup(const Rect& bounds);
  void endTransparencyGroup();
  // The same end, handing the group's drawing over: compositeGroup composites it again, with
  // the state then in force, as this end does now (drawn again, the group would paint the
  // same pixels).
  CairoPattern endTransparencyGroupKeeping();
  void compositeGroup(const CairoPattern& group);

  // --- Bitmaps.
  // A copy of every pixel (Grey8 for grey contexts). Groups still open are not included.
  Result<Bitmap> snapshot() const;
  // The drawing itself, without a copy, for a colour context whose drawing is done: drawn
  // with drawImage it paints what drawImage(snapshot()) paints. Shared with this context, so
  // it changes if the context draws on.
  CairoSurface finishedPixels() const;

  // The same copy kept in the drawing library's own format, for drawing back into this
  // context: drawCopy(copyPixels()) paints what drawImage(snapshot()) paints, without
  // converting every pixel twice. Only the pixels inside the clip (and the painting window)
  // in force are copied, the rest of the copy is undefined: draw it back under that clip or
  // a narrower one.
  class PixelCopy {
  public:
    PixelCopy() = default;
    PixelCopy(PixelCopy&&) noexcept = default;
    PixelCopy& operator=(PixelCopy&& other) noexcept;
    // The memory goes back to this thread's few spare copies for the next copyPixels (also
    // when the copy is replaced by another).
    ~PixelCopy();

    int width() const { return mWidth; }
    int height() const { return mHeight; }

  private:
    friend class Graphics;
    void release() noexcept;
    CairoSurface mSurface;
    int mWidth = 0;
    int mHeight = 0;
  };
  Result<PixelCopy> copyPixels() const;
  void drawCopy(const PixelCopy& copy, const Rect& r);
  // Tints `base` (a copy of what lay below) by this context's pixels under the clip (a layer
  // drawn over it): the layer's hue and saturation on the base's luminosity (Color blending),
  // multiplied by the layer, kept only where the base has coverage. The pixels are exactly
  // those of the steps it stands for, each painted through the clip and the window: clear,
  // drawCopy(base), then the layer's copy with Color and with Multiply blending; that copied,
  // clear, drawCopy(base) and the copy drawn with SourceAtop. Done in one pass over the pixels,
  // where the steps take eight, two of them through cairo's slowest path. False, with nothing
  // changed, for grey contexts and under an image mask.
  bool drawColorTint(const PixelCopy& base);
  // The same tint with `group` (a layer's drawing, kept) as the layer and this context's
  // pixels as the base: the pixels that clearRect over the whole bitmap, compositeGroup(group)
  // and drawColorTint of a copy of the pixels before give, without the copy, the clearing or
  // the compositing. False, with nothing changed, where those steps would do more than it
  // reckons: grey contexts, an image mask, a shadow, an alpha or blend mode of the state, a
  // group that does not lie on whole device pixels or does not hold every pixel of the clip's
  // part (a layer's group kept from a whole drawing holds them).
  bool drawColorTintOfGroup(const CairoPattern& group);

  // --- Painting window, for drawing a part of a picture again. While one is set, painting
  // changes only the pixels of `window` (columns and rows from the bitmap's top-left corner),
  // and copies hold only those; the window is no part of the clip, so what a drawing takes
  // from the clip (a gradient spans the clip's box) comes out as without it. A shadow is cast
  // by the window's part of what casts it.
  struct PixelWindow {
    int x = 0, y = 0, width = 0, height = 0;
  };
  void setPaintWindow(std::optional<PixelWindow> window) { mWindow = window; }
  bool hasPaintWindow() const { return mWindow.has_value(); }

  // For text layout: glyph outlines go into the current path here, then clip() or fillPath()
  // paints them so that alpha, blend mode, shadow and masks apply. Callers leave cairo's
  // state as they found it.
  cairo_t* cairoContext() const { return mContext.get(); }

private:
  struct Shadow {
    Point offset;
    double blur = 0;
    RGBAColor color;
    bool draft = false;
  };
  struct State {
    double alpha = 1;
    BlendMode blend = BlendMode::Normal;
    InterpolationQuality interpolation = InterpolationQuality::Default;
    std::optional<Shadow> shadow;
    CairoSurface mask; // A8 over the whole bitmap in device pixels; null when none
  };
  struct DeviceRegion {
    int x = 0, y = 0, width = 0, height = 0; // cairo device pixels, y downward
    bool isEmpty() const { return width <= 0 || height <= 0; }
  };

  Graphics() = default;

  const State& state() const { return mStates.back(); }
  State& state() { return mStates.back(); }
  cairo_t* cr() const { return mContext.get(); }

  template <class Prepare>
  void paint(Prepare&& prepare, bool keepPath);
  void composite(const CairoPattern& content, const State& s);
  void paintSource(double alpha, cairo_operator_t op, const CairoSurface& mask);
  void paintSourceInWindow(double alpha, cairo_operator_t op, const CairoSurface& mask);
  void clipToWindow() const;
  // Calls `tintRow` on each row of the clip's part within the painting window: the row's
  // pixels from column `x`, how much of each the clip lets through (as the drawing library
  // reckons it when it paints through the clip), and how many. False, with nothing changed,
  // when that coverage cannot be had.
  using CoveredRow = std::function<void(std::uint32_t* row, int y, int x,
                                        const unsigned char* coverage, int count)>;
  bool tintCoveredRows(const CoveredRow& tintRow);
  void compositePlusDarker(const CairoSurface& image, const DeviceRegion& region, const State& s);
  DeviceRegion deviceClipRegion() const;
  // The clip's part within the painting window and the bitmap: what painting can change.
  DeviceRegion paintablePart() const;
  Result<CairoSurface> renderToDevice(const CairoPattern& pattern, const DeviceRegion& region);
  void reportFailure(const char* where);
  // drawImage's painting of an image surface of iw x ih pixels stretched over r.
  void drawSurface(cairo_surface_t* image, int iw, int ih, const Rect& r);

  int mWidth = 0;
  int mHeight = 0;
  BitmapKind mKind = BitmapKind::RgbaPremultiplied;
  CairoSurface mSurface;
  CairoContext mContext;
  std::vector<State> mStates;
  std::vector<std::size_t> mGroupDepths; // mStates.size() inside each open group
  bool mFailureReported = false;
  std::optional<PixelWindow> mWindow;
};

} // namespace gfx
