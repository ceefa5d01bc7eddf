#pragma once

#include "base/Error.h"
#include "codec/ImageCodec.h"
#include "gfx/Bitmap.h"
#include "gfx/CairoHandle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

// A pixel size, pixels wide by pixels high.
struct DKPixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const DKPixelSize&) const = default;
};

// One representation of a multi-resolution picture: a bitmap with its resolution, or an SVG
// document kept as a vector and rasterised at whatever pixel size is asked. Immutable once
// made; copies share the pixels or the document, so pictures cloned for a build thread cost
// nothing. Safe to use from several threads at once (the SVG document is guarded).
class DKPictureRep {
public:
  static DKPictureRep bitmap(gfx::Bitmap pixels, gfx::ImageResolution dpi = {});
  // Parses an SVG document from memory. It may not reach outside files (no base location).
  // The intrinsic size (width and height, else the view box) is its pixel size; a document
  // with neither, or sides above the bitmap cap, is refused.
  static Result<DKPictureRep> svg(std::span<const std::uint8_t> bytes);
  // A bitmap known by its size and resolution before it is decoded (an element of an icon
  // file): `decode` runs on first use, once for all copies, and its outcome is kept, so a
  // picture decodes only the representations it draws.
  using Decoder = std::function<Result<gfx::Bitmap>()>;
  static DKPictureRep deferred(DKPixelSize size, gfx::ImageResolution dpi, Decoder decode);

  bool isVector() const { return mSvg != nullptr; }
  // The same SVG document as a drawing made for its own pixel size on the pixel grid (a
  // 16 or 32 pixel drawing of artwork): chosen for that size and for twice it, never for
  // others. A bitmap stays an ordinary representation.
  DKPictureRep forPixelGrid() const;
  bool isGridDrawing() const { return mGrid; }
  bool isDeferred() const { return mDeferred != nullptr; }
  // Whether a deferred bitmap was decoded and failed: pictures then choose another.
  bool failedToDecode() const;
  DKPixelSize pixelSize() const { return mSize; }
  gfx::ImageResolution resolution() const { return mDpi; }
  // The stored bitmap (a deferred one decoded now); null for a vector or a failed decoding.
  const gfx::Bitmap* pixels() const;

  // The representation at exactly width x height pixels: the bitmap itself when the size
  // matches, otherwise scaled (bitmaps, with the given interpolation) or rasterised (SVG,
  // stretched to fill).
  Result<gfx::Bitmap> render(int width, int height) const;
  // The same in the drawing library's format, to be drawn (never changed) on this thread: a
  // vector is rasterised straight into it, and this thread's last rasterisation is reused.
  // The editor's drawing while the user drags may stretch a vector's last rasterisation on
  // this thread to another size, so that a picture being resized is not rasterised again for
  // every step: `close`, for sizes from 3/4 of the rasterisation's to 11/10 of it (mostly
  // shrunk, which keeps edges sharp), or, for fast drawing, `nearby`, from half of it to 4/3.
  enum class sizeReuse { exact, close, nearby };
  Result<gfx::CairoSurface> renderForDrawing(int width, int height,
                                             sizeReuse reuse = sizeReuse::exact) const;

private:
  Result<gfx::CairoSurface> rasterise(int width, int height) const; // an SVG document's
  struct SvgDocument;
  struct Deferred;

  DKPixelSize mSize;
  gfx::ImageResolution mDpi;
  std::shared_ptr<const gfx::Bitmap> mBitmap;
  std::shared_ptr<SvgDocument> mSvg;
  std::shared_ptr<Deferred> mDeferred;
  bool mGrid = false;
};
