#include "picture/DKPictureRep.h"

#include "gfx/CairoHandle.h"
#include "gfx/graphics.h"
#include "picture/SvgEmbeddedImages.h"

#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

struct DKPictureRep::SvgDocument {
  explicit SvgDocument(RsvgHandle* h) : handle(h) {}
  SvgDocument(const SvgDocument&) = delete;
  SvgDocument& operator=(const SvgDocument&) = delete;
  ~SvgDocument() { g_object_unref(handle); }

  // librsvg handles are not safe for concurrent use; pictures sharing a document take turns.
  std::mutex mutex;
  RsvgHandle* handle;
  double width = 0, height = 0; // intrinsic size in pixels
  // The last rasterisation: redrawing at one size (the editor, a build) renders once.
  std::optional<gfx::Bitmap> lastRender;
};

namespace {

constexpr const char* kSvgWhere = "DKPictureRep.svg";

struct GObjectDeleter {
  void operator()(gpointer p) const { g_object_unref(p); }
};

} // namespace

struct DKPictureRep::Reductions {
  std::mutex mutex;
  std::vector<std::shared_ptr<const gfx::Bitmap>> halvings; // 1/2, 1/4, ...
};

namespace {

// Each pixel the rounded mean of a 2 x 2 block (the last row and column repeat at odd sides).
gfx::Bitmap halved(const gfx::Bitmap& in) {
  const int w = (in.width() + 1) / 2, h = (in.height() + 1) / 2;
  gfx::Bitmap out = gfx::Bitmap::create(w, h, in.format()).value();
  const int bpp = in.bytesPerPixel();
  for (int y = 0; y < h; ++y) {
    const auto top = in.row(2 * y);
    const auto bottom = in.row(std::min(2 * y + 1, in.height() - 1));
    const auto row = out.row(y);
    for (int x = 0; x < w; ++x) {
      const std::size_t left = std::size_t(2 * x * bpp);
      const std::size_t right = std::size_t(std::min(2 * x + 1, in.width() - 1) * bpp);
      for (int c = 0; c < bpp; ++c)
        row[std::size_t(x * bpp + c)] = static_cast<unsigned char>(
            (top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c] + 2) / 4);
    }
  }
  return out;
}

} // namespace

DKPictureRep DKPictureRep::bitmap(gfx::Bitmap pixels, gfx::ImageResolution dpi) {
  DKPictureRep rep;
  rep.mSize = {pixels.width(), pixels.height()};
  rep.mDpi = dpi;
  rep.mBitmap = std::make_shared<const gfx::Bitmap>(std::move(pixels));
  rep.mReductions = std::make_shared<Reductions>();
  return rep;
}

std::shared_ptr<const gfx::Bitmap> DKPictureRep::reducedFor(int width, int height) const {
  if (!mBitmap || !mReductions)
    return mBitmap;
  std::lock_guard lock(mReductions->mutex);
  std::shared_ptr<const gfx::Bitmap> level = mBitmap;
  for (std::size_t k = 0;; ++k) {
    // The last scaling stays at least twofold: its filter then still removes detail finer
    // than the destination's pixels, which a halving to nearly that size would let beat.
    if (level->width() < 4 * width || level->height() < 4 * height || level->width() < 2 ||
        level->height() < 2)
      return level;
    if (k == mReductions->halvings.size())
      mReductions->halvings.push_back(std::make_shared<const gfx::Bitmap>(halved(*level)));
    level = mReductions->halvings[k];
  }
}

Result<DKPictureRep> DKPictureRep::svg(std::span<const std::uint8_t> bytes) {
  if (bytes.empty())
    return Error{ErrorCode::Truncated, kSvgWhere};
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
  auto doc = std::make_shared<SvgDocument>(handle);
  rsvg_handle_set_dpi(handle, 96); // CSS units: 96 pixels to the inch

  double width = 0, height = 0;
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
  if (!(width >= 0.5 && height >= 0.5) || !std::isfinite(width) || !std::isfinite(height))
    return Error{ErrorCode::BadLength, kSvgWhere};
  if (width > gfx::Bitmap::kMaxSide + 0.5 || height > gfx::Bitmap::kMaxSide + 0.5)
    return Error{ErrorCode::TooLarge, kSvgWhere};
  doc->width = width;
  doc->height = height;

  DKPictureRep rep;
  rep.mSize = {int(std::lround(width)), int(std::lround(height))};
  rep.mSvg = std::move(doc);
  return rep;
}

DKPictureRep DKPictureRep::forPixelGrid() const {
  DKPictureRep rep = *this;
  rep.mGrid = mSvg != nullptr;
  return rep;
}

Result<gfx::Bitmap> DKPictureRep::render(int width, int height) const {
  if (mBitmap && mSize.width == width && mSize.height == height)
    return *mBitmap;
  if (mBitmap) {
    Result<gfx::Graphics> g = gfx::Graphics::create(width, height);
    if (!g)
      return g.error();
    g->setInterpolationQuality(gfx::InterpolationQuality::High);
    g->drawImage(*mBitmap, {0, 0, double(width), double(height)});
    return g->snapshot();
  }
  if (!mSvg)
    return Error{ErrorCode::BadLength, "DKPictureRep.render"};
  {
    std::lock_guard lock(mSvg->mutex);
    if (mSvg->lastRender && mSvg->lastRender->width() == width &&
        mSvg->lastRender->height() == height)
      return *mSvg->lastRender;
  }

  Result<gfx::CairoSurface> surface =
      gfx::createImageSurface(CAIRO_FORMAT_ARGB32, width, height, "DKPictureRep.render");
  if (!surface)
    return surface.error();
  Result<gfx::CairoContext> cr = gfx::createContext(*surface, "DKPictureRep.render");
  if (!cr)
    return cr.error();
  bool rendered = false;
  {
    std::lock_guard lock(mSvg->mutex);
    // Stretch the document's own size over the whole bitmap, as bitmaps are stretched.
    cairo_scale(cr->get(), width / mSvg->width, height / mSvg->height);
    const RsvgRectangle viewport{0, 0, mSvg->width, mSvg->height};
    GError* error = nullptr;
    rendered = rsvg_handle_render_document(mSvg->handle, cr->get(), &viewport, &error);
    if (error)
      g_error_free(error);
  }
  if (!rendered || !cr->ok())
    return Error{ErrorCode::Corrupt, "DKPictureRep.render"};
  cairo_surface_flush(surface->get());
  Result<gfx::Bitmap> pixels = gfx::Bitmap::fromCairoSurface(surface->get());
  if (pixels) {
    std::lock_guard lock(mSvg->mutex);
    mSvg->lastRender = *pixels;
  }
  return pixels;
}
