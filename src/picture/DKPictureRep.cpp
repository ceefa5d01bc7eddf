/*
 * Builds and renders the representations of a multi-resolution picture: a shared bitmap, a bitmap
 * decoded lazily through a Deferred holder, or an SVG document parsed by librsvg and held in an
 * SvgDocument. Copies of a representation share these holders through shared_ptr, so a deferred
 * decoding and the cached SVG rasterisation serve every copy. render produces an owned bitmap at
 * an exact size, scaling bitmaps or rasterising the vector, while renderForDrawing returns a cairo
 * surface and keeps each thread's last vector rasterisation for reuse. Uses of a librsvg handle
 * and of the cached render take the document's mutex.
 */
#include "picture/DKPictureRep.h"

#include "gfx/CairoHandle.h"
#include "gfx/graphics.h"
#include "picture/SvgEmbeddedImages.h"

#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <mutex>
#include <optional>

// Owns one librsvg handle and unreferences it on destruction; copying is deleted so the handle is
// released once.
struct DKPictureRep::SvgDocument {
  explicit SvgDocument(RsvgHandle* h) : handle(h) {}
  SvgDocument(const SvgDocument&) = delete;
  SvgDocument& operator=(const SvgDocument&) = delete;
  ~SvgDocument() { g_object_unref(handle); }

  // librsvg handles are not safe for concurrent use; pictures sharing a document take turns.
  std::mutex mutex;
  RsvgHandle* handle;
  // Set by svg() from the intrinsic size or the view box, each at least 0.5; rasterise divides by
  // them to find its scale.
  double width = 0, height = 0; // intrinsic size in pixels
  // The last rasterisation: redrawing at one size (the editor, a build) renders once.
  std::optional<gfx::Bitmap> lastRender;
};

// Shared by every copy of a deferred representation, so the first pixels() call on any copy
// decodes for all of them.
struct DKPictureRep::Deferred {
  std::mutex mutex;
  Decoder decode; // released once it has run
  std::shared_ptr<const gfx::Bitmap> bitmap;
  std::optional<Error> failure;

  // The mutex is held while the decoder runs, so a second thread asking at the same time waits and
  // then sees the kept bitmap or failure instead of decoding again; after a failure the bitmap
  // stays null and each later call returns null.
  const gfx::Bitmap* get() {
    std::lock_guard lock(mutex);
    if (decode) {
      Result<gfx::Bitmap> decoded = decode();
      // Clearing the decoder marks it as run, so later calls go straight to returning the kept
      // outcome.
      decode = nullptr;
      if (decoded)
        bitmap = std::make_shared<const gfx::Bitmap>(std::move(*decoded));
      else
        failure = decoded.error();
    }
    return bitmap.get();
  }
};

namespace {

constexpr const char* kSvgWhere = "DKPictureRep.svg";

struct GObjectDeleter {
  void operator()(gpointer p) const { g_object_unref(p); }
};

} // namespace

DKPictureRep DKPictureRep::bitmap(gfx::Bitmap pixels, gfx::ImageResolution dpi) {
  DKPictureRep rep;
  rep.mSize = {pixels.width(), pixels.height()};
  rep.mDpi = dpi;
  rep.mBitmap = std::make_shared<const gfx::Bitmap>(std::move(pixels));
  return rep;
}

DKPictureRep DKPictureRep::deferred(DKPixelSize size, gfx::ImageResolution dpi, Decoder decode) {
  DKPictureRep rep;
  // The size comes from the caller, not from decoding, so sizes can be compared before anything is
  // decoded.
  rep.mSize = size;
  rep.mDpi = dpi;
  rep.mDeferred = std::make_shared<Deferred>();
  rep.mDeferred->decode = std::move(decode);
  return rep;
}

const gfx::Bitmap* DKPictureRep::pixels() const {
  if (mDeferred)
    return mDeferred->get();
  return mBitmap.get();
}

// Answers true only once a decode has been tried and failed; an undecoded deferred representation
// answers false.
bool DKPictureRep::failedToDecode() const {
  if (!mDeferred)
    return false;
  std::lock_guard lock(mDeferred->mutex);
  return mDeferred->failure.has_value();
}

Result<DKPictureRep> DKPictureRep::svg(std::span<const std::uint8_t> bytes) {
  if (bytes.empty())
    return Error{ErrorCode::Truncated, kSvgWhere};
  // Refuses the bytes with the checker's own error before any parsing when the embedded-image
  // check fails.
  if (const auto embedded = svgEmbeddedImages::checkEmbeddedImages(bytes); !embedded)
    return embedded.error();
  // The stream reads the caller's bytes in place; the handle has parsed everything before
  // this function returns.
  std::unique_ptr<GInputStream, GObjectDeleter> stream(
      g_memory_input_stream_new_from_data(bytes.data(), gssize(bytes.size()), nullptr));
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_stream_sync(stream.get(), nullptr,
                                                        RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
  if (!handle) {
    if (error)
      g_error_free(error);
    return Error{ErrorCode::Corrupt, kSvgWhere};
  }
  // Wrapping the handle at once means each early return below releases it through the SvgDocument
  // destructor.
  auto doc = std::make_shared<SvgDocument>(handle);
  rsvg_handle_set_dpi(handle, 96); // CSS units: 96 pixels to the inch

  double width = 0, height = 0;
  // When the document has no width and height usable as pixels, the view box size is used, so a
  // document with only viewBox="0 0 24 24" becomes 24 x 24.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength w{}, h{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox,
                                         &viewBox);
    if (!hasViewBox)
      return Error{ErrorCode::Unsupported, kSvgWhere};
    width = viewBox.width;
    height = viewBox.height;
  }
  // Written as a negated comparison so NaN fails it too; a side under 0.5 would round to zero
  // pixels.
  if (!(width >= 0.5 && height >= 0.5) || !std::isfinite(width) || !std::isfinite(height))
    return Error{ErrorCode::BadLength, kSvgWhere};
  // The 0.5 margin admits sides that round to kMaxSide, so the rounded pixel size never exceeds
  // the bitmap cap.
  if (width > gfx::Bitmap::kMaxSide + 0.5 || height > gfx::Bitmap::kMaxSide + 0.5)
    return Error{ErrorCode::TooLarge, kSvgWhere};
  doc->width = width;
  doc->height = height;

  DKPictureRep rep;
  // lround rounds halves away from zero: a 23.5 x 0.5 document becomes 24 x 1 pixels.
  rep.mSize = {int(std::lround(width)), int(std::lround(height))};
  rep.mSvg = std::move(doc);
  return rep;
}

DKPictureRep DKPictureRep::forPixelGrid() const {
  DKPictureRep rep = *this;
  // Only a vector becomes a grid drawing; a bitmap copy keeps mGrid false.
  rep.mGrid = mSvg != nullptr;
  return rep;
}

Result<gfx::Bitmap> DKPictureRep::render(int width, int height) const {
  // Covers stored bitmaps and deferred ones, decoding the latter now if not yet tried.
  if (const gfx::Bitmap* bitmap = pixels()) {
    if (bitmap->width() == width && bitmap->height() == height)
      return *bitmap;
    // Any other size is drawn stretched onto a fresh canvas of exactly width x height with
    // high-quality interpolation.
    Result<gfx::Graphics> g = gfx::Graphics::create(width, height);
    if (!g)
      return g.error();
    g->setInterpolationQuality(gfx::InterpolationQuality::High);
    g->drawImage(*bitmap, {0, 0, double(width), double(height)});
    return g->snapshot();
  }
  // Reached only when a deferred decode failed; its kept error is returned, or Corrupt when none
  // was recorded.
  if (mDeferred) {
    std::lock_guard lock(mDeferred->mutex);
    return mDeferred->failure.value_or(Error{ErrorCode::Corrupt, "DKPictureRep.render"});
  }
  // A representation holding neither bitmap, deferred holder nor document renders nothing.
  if (!mSvg)
    return Error{ErrorCode::BadLength, "DKPictureRep.render"};
  {
    // The lock is released before rasterise, which takes the same non-recursive mutex itself.
    std::lock_guard lock(mSvg->mutex);
    if (mSvg->lastRender && mSvg->lastRender->width() == width &&
        mSvg->lastRender->height() == height)
      return *mSvg->lastRender;
  }

  Result<gfx::CairoSurface> surface = rasterise(width, height);
  if (!surface)
    return surface.error();
  Result<gfx::Bitmap> pixels = gfx::Bitmap::fromCairoSurface(surface->get());
  // Only a successful rasterisation replaces the cached one; two threads rasterising the same new
  // size both render, and the later result is kept.
  if (pixels) {
    std::lock_guard lock(mSvg->mutex);
    mSvg->lastRender = *pixels;
  }
  return pixels;
}

Result<gfx::CairoSurface> DKPictureRep::rasterise(int width, int height) const {
  Result<gfx::CairoSurface> surface =
      gfx::createImageSurface(CAIRO_FORMAT_ARGB32, width, height, "DKPictureRep.render");
  if (!surface)
    return surface.error();
  Result<gfx::CairoContext> cr = gfx::createContext(*surface, "DKPictureRep.render");
  if (!cr)
    return cr.error();
  bool rendered = false;
  {
    // Stretches without keeping proportions: a 24 x 24 document drawn into 48 x 36 pixels is
    // scaled by 2 across and 1.5 down.
    std::lock_guard lock(mSvg->mutex);
    // Stretch the document's own size over the whole bitmap, as bitmaps are stretched.
    cairo_scale(cr->get(), width / mSvg->width, height / mSvg->height);
    const RsvgRectangle viewport{0, 0, mSvg->width, mSvg->height};
    GError* error = nullptr;
    rendered = rsvg_handle_render_document(mSvg->handle, cr->get(), &viewport, &error);
    if (error)
      g_error_free(error);
  }
  // An error state on the cairo context fails the render even when librsvg reported success.
  if (!rendered || !cr->ok())
    return Error{ErrorCode::Corrupt, "DKPictureRep.render"};
  // Completes pending drawing so the surface's pixel memory can be read directly by the caller.
  cairo_surface_flush(surface->get());
  return surface;
}

Result<gfx::CairoSurface> DKPictureRep::renderForDrawing(int width, int height,
                                                         sizeReuse reuse) const {
  // Non-vectors go through render (decoded, then scaled) and are converted; nothing is kept per
  // thread for them.
  if (!mSvg) {
    Result<gfx::Bitmap> pixels = render(width, height);
    if (!pixels)
      return pixels.error();
    return pixels->toCairoSurface();
  }
  // This thread's last rasterisation. Kept per thread: a surface painted from on two threads at
  // once is not safe in the drawing library, and each thread redraws its own pictures (the
  // editor its canvas, a build's renderer its sizes).
  struct LastRaster {
    // A weak pointer, so the cache never keeps a document alive; once the document is gone lock()
    // yields null and the entry stops matching.
    std::weak_ptr<SvgDocument> document;
    int width = 0, height = 0;
    gfx::CairoSurface surface;
  };
  thread_local LastRaster last;
  // With had = 100, close serves a wanted size from 75 to 110, nearby from 50 to 133, exact only
  // 100; width and height must each pass.
  const auto serves = [reuse](int had, int wanted) {
    switch (reuse) {
    case sizeReuse::exact:
      return had == wanted;
    case sizeReuse::close:
      return 4 * wanted >= 3 * had && 10 * wanted <= 11 * had;
    case sizeReuse::nearby:
      return 2 * wanted >= had && 3 * wanted <= 4 * had;
    }
    return false;
  };
  // Under close or nearby the surface returned can differ in size from the one asked for.
  if (last.surface.get() && last.document.lock() == mSvg && serves(last.width, width) &&
      serves(last.height, height))
    return last.surface;
  Result<gfx::CairoSurface> surface = rasterise(width, height);
  // Only a successful rasterisation replaces this thread's entry, so a failure leaves the previous
  // surface reusable.
  if (surface)
    last = LastRaster{mSvg, width, height, *surface};
  return surface;
}
