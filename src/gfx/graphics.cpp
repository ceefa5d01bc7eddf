/*
 * Implements a cairo drawing context on one image surface, with user space flipped so that y runs
 * upward from the bottom-left corner. A stack of State records (alpha, blend mode, interpolation,
 * shadow, device-space A8 mask) is pushed and popped in step with cairo's own save and restore.
 * mGroupDepths records that stack's height at each open transparency group, so a restore cannot
 * cross into a group's enclosing state. Painting methods hand paint() a lambda that sets clip and
 * source; paint() either paints it directly or renders it into a group that composite() treats as
 * one image. copyPixels draws its surfaces from a small thread-local pool that PixelCopy refills
 * when released.
 */
#include "gfx/graphics.h"

#include "base/diag.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace gfx {

namespace {

// Keeps the caller's current path across operations that build their own.
class PathKeeper {
public:
  // Copies the current path now; whether the copy worked is only checked in the destructor.
  explicit PathKeeper(cairo_t* cr) : mCr(cr), mSaved(cairo_copy_path(cr)) {}
  // Drops whatever path the wrapped operation left, then puts the saved one back only if its copy
  // succeeded, so a failed copy leaves the path empty rather than partly restored.
  ~PathKeeper() {
    cairo_new_path(mCr);
    if (mSaved->status == CAIRO_STATUS_SUCCESS)
      cairo_append_path(mCr, mSaved);
    cairo_path_destroy(mSaved);
  }
  // A copy would destroy the same saved cairo path twice.
  PathKeeper(const PathKeeper&) = delete;
  PathKeeper& operator=(const PathKeeper&) = delete;

private:
  cairo_t* mCr;
  cairo_path_t* mSaved;
};

// Default and Medium both break out of the switch to CAIRO_FILTER_GOOD, as does any value outside
// the listed cases.
cairo_filter_t filterFor(InterpolationQuality quality) {
  switch (quality) {
  case InterpolationQuality::None:
    return CAIRO_FILTER_NEAREST;
  case InterpolationQuality::Low:
    return CAIRO_FILTER_FAST;
  case InterpolationQuality::High:
    return CAIRO_FILTER_BEST;
  case InterpolationQuality::Default:
  case InterpolationQuality::Medium:
    break;
  }
  return CAIRO_FILTER_GOOD;
}

// Pattern matrix that stretches an image of iw x ih pixels over r, its row 0 at r's top.
cairo_matrix_t imageToRect(int iw, int ih, const Rect& r) {
  cairo_matrix_t m;
  // Example: a 100 x 50 image over r = {10, 20, 200, 100} gives sx = sy = 0.5, so user (x, y) maps
  // to image (0.5x - 5, 60 - 0.5y): y = 120 (r's top) is row 0, y = 20 is row 50, x = 10 is column
  // 0 and x = 210 is column 100.
  const double sx = iw / r.width, sy = ih / r.height;
  cairo_matrix_init(&m, sx, 0, 0, -sy, -r.x * sx, r.maxY() * sy);
  return m;
}

// The path is cleared first so that the clip is exactly r; callers that must keep the caller's
// path wrap this in PathKeeper or paint's keepPath.
void setRectClip(cairo_t* cr, const Rect& r) {
  cairo_new_path(cr);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_clip(cr);
}

void addStops(cairo_pattern_t* p, const RGBAColor& start, const RGBAColor& end) {
  cairo_pattern_add_color_stop_rgba(p, 0, start.red, start.green, start.blue, start.alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, end.red, end.green, end.blue, end.alpha);
  // PAD holds the start colour before offset 0 and the end colour after offset 1, so a gradient
  // fills the whole clip.
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
}

} // namespace

Result<Graphics> Graphics::create(int width, int height, BitmapKind kind) {
  if (width <= 0 || height <= 0)
    return Error{ErrorCode::BadLength, "Graphics.create"};
  if (width > Bitmap::kMaxSide || height > Bitmap::kMaxSide)
    return Error{ErrorCode::TooLarge, "Graphics.create"};
  // Rgb and Grey both paint on an opaque RGB24 surface; grey values are only produced when
  // snapshot reads the pixels back.
  const cairo_format_t format =
      kind == BitmapKind::RgbaPremultiplied ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
  Result<CairoSurface> surface = createImageSurface(format, width, height, "Graphics.create");
  if (!surface)
    return surface.error();
  Result<CairoContext> context = createContext(*surface, "Graphics.create");
  if (!context)
    return context.error();
  Graphics g;
  g.mWidth = width;
  g.mHeight = height;
  g.mKind = kind;
  g.mSurface = std::move(*surface);
  g.mContext = std::move(*context);
  // The base State, which restoreState never pops.
  g.mStates.emplace_back();
  // With the translate and the y scale of -1, device y = height - user y: for height 100, user (0,
  // 0) is device (0, 100), the bottom-left corner.
  cairo_translate(g.cr(), 0, height);
  cairo_scale(g.cr(), 1, -1);
  return g;
}

Graphics::Graphics(Graphics&&) noexcept = default;
Graphics& Graphics::operator=(Graphics&&) noexcept = default;
Graphics::~Graphics() = default;

bool Graphics::isValid() const {
  return mContext.ok() && mSurface.ok();
}

Result<void> Graphics::status() const {
  if (isValid())
    return {};
  // If the context is fine, the surface must be the failing handle, so its status is the one
  // reported.
  const cairo_status_t status = mContext.ok() ? mSurface.status() : mContext.status();
  return Error{ErrorCode::DrawingFailed, "Graphics.status", cairo_status_to_string(status)};
}

void Graphics::reportFailure(const char* where) {
  // Only the first failure is logged; later failures of the same context stay silent.
  if (mFailureReported)
    return;
  mFailureReported = true;
  const cairo_status_t status = cairo_status(cr());
  diag::log(std::string("Graphics.") + where + ": drawing failed (" +
            (status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status) : "out of memory") +
            ")");
}

// --- State

void Graphics::saveState() {
  // Both stacks grow together; the new top State is a copy of the old one and shares its mask
  // surface handle.
  cairo_save(cr());
  mStates.push_back(state());
}

void Graphics::restoreState() {
  // The floor is 1 outside groups and otherwise the stack size recorded when the innermost group
  // began, so only saves made inside that group can be restored there.
  const std::size_t floor = mGroupDepths.empty() ? 1 : mGroupDepths.back();
  if (mStates.size() <= floor)
    throw std::logic_error("Graphics.restoreState without a matching saveState");
  cairo_restore(cr());
  mStates.pop_back();
}

void Graphics::setAlpha(double alpha) {
  state().alpha = clamp01(alpha);
}

void Graphics::setBlendMode(BlendMode mode) {
  state().blend = mode;
}

void Graphics::setInterpolationQuality(InterpolationQuality quality) {
  state().interpolation = quality;
}

void Graphics::setShouldAntialias(bool antialias) {
  // Antialiasing lives in cairo's state rather than in State, so cairo_save and cairo_restore are
  // what save and restore it.
  cairo_set_antialias(cr(), antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void Graphics::setShadow(Point offset, double blur, const RGBAColor& color, bool draft) {
  // A negative blur is clamped to 0.
  state().shadow = Shadow{offset, std::max(0.0, blur), color, draft};
}

void Graphics::clearShadow() {
  state().shadow.reset();
}

// --- Transforms

void Graphics::translate(double tx, double ty) {
  cairo_translate(cr(), tx, ty);
}

void Graphics::rotate(double radians) {
  cairo_rotate(cr(), radians);
}

void Graphics::scale(double sx, double sy) {
  cairo_scale(cr(), sx, sy);
}

Rect Graphics::convertRectToDeviceSpace(const Rect& r) const {
  // All four corners are converted because a rotation can tilt the rectangle; their minimum and
  // maximum give the axis-aligned box.
  double xs[4] = {r.x, r.maxX(), r.maxX(), r.x};
  double ys[4] = {r.y, r.y, r.maxY(), r.maxY()};
  for (int i = 0; i < 4; ++i)
    cairo_user_to_device(cr(), &xs[i], &ys[i]);
  const double x0 = std::min({xs[0], xs[1], xs[2], xs[3]});
  const double x1 = std::max({xs[0], xs[1], xs[2], xs[3]});
  const double y0 = std::min({ys[0], ys[1], ys[2], ys[3]});
  const double y1 = std::max({ys[0], ys[1], ys[2], ys[3]});
  // cairo's device y runs downward, so mHeight - y1 turns it back into a bottom-left origin: with
  // height 100 and device y from 10 to 30 the result has y 70 and height 20.
  return {x0, mHeight - y1, x1 - x0, y1 - y0};
}

// --- Paths and clips

void Graphics::beginPath() {
  cairo_new_path(cr());
}

void Graphics::addRect(const Rect& r) {
  cairo_rectangle(cr(), r.x, r.y, r.width, r.height);
}

void Graphics::addRoundedRect(const Rect& r, double radius) {
  // Built as a Path and appended, so the shape is added to the current path rather than replacing
  // it.
  Path p;
  p.addRoundedRect(r, radius);
  p.appendTo(cr());
}

void Graphics::addEllipseInRect(const Rect& r) {
  Path p;
  p.addEllipseInRect(r);
  p.appendTo(cr());
}

void Graphics::addPath(const Path& path) {
  path.appendTo(cr());
}

void Graphics::clip() {
  cairo_set_fill_rule(cr(), CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr());
}

void Graphics::clipEvenOdd() {
  // The even-odd rule is set only for this clip and winding is put back, so clip() and later path
  // operations see winding again.
  cairo_set_fill_rule(cr(), CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr());
  cairo_set_fill_rule(cr(), CAIRO_FILL_RULE_WINDING);
}

void Graphics::clipToRect(const Rect& r) {
  // PathKeeper puts the caller's path back after setRectClip clears it, so unlike clip() this
  // leaves the current path alone.
  PathKeeper keep(cr());
  setRectClip(cr(), r);
}

void Graphics::clipToMask(const ImageMask& mask, const Rect& r) {
  // The rectangle clip is applied first and stays in force even when no mask surface can be made
  // below.
  clipToRect(r);
  if (r.isEmpty())
    return;
  // The mask is kept rendered in device pixels so that it lines up whatever the transform
  // is when something is painted later.
  Result<CairoSurface> device =
      createImageSurface(CAIRO_FORMAT_A8, mWidth, mHeight, "Graphics.clipToMask");
  if (!device) {
    reportFailure("clipToMask");
    return;
  }
  Result<CairoContext> c = createContext(*device, "Graphics.clipToMask");
  if (!c) {
    reportFailure("clipToMask");
    return;
  }
  cairo_matrix_t ctm;
  cairo_get_matrix(cr(), &ctm);
  cairo_set_matrix(c->get(), &ctm);
  setRectClip(c->get(), r);
  // PAD repeats the mask's edge pixels so that coverage reaches r's edges after scaling; outside r
  // the clip leaves the device mask at zero.
  auto pattern = CairoPattern::adopt(cairo_pattern_create_for_surface(mask.coverage().get()));
  const cairo_matrix_t m = imageToRect(mask.width(), mask.height(), r);
  cairo_pattern_set_matrix(pattern.get(), &m);
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  cairo_set_source(c->get(), pattern.get());
  cairo_paint(c->get());
  // An earlier mask is combined in device pixels with the clip reset and an identity matrix:
  // DEST_IN keeps the new coverage only where the old mask had coverage too.
  if (state().mask.get()) {
    cairo_reset_clip(c->get());
    cairo_identity_matrix(c->get());
    cairo_set_operator(c->get(), CAIRO_OPERATOR_DEST_IN);
    cairo_set_source_surface(c->get(), state().mask.get(), 0, 0);
    cairo_paint(c->get());
  }
  // On failure the state keeps its previous mask.
  if (!c->ok()) {
    reportFailure("clipToMask");
    return;
  }
  // Flushed before the surface becomes the state's mask and is read as a mask source by later
  // painting.
  cairo_surface_flush(device->get());
  state().mask = std::move(*device);
}

Rect Graphics::clipBoundingBox() const {
  double x1, y1, x2, y2;
  // cairo reports the clip's extents as a box in the current user space.
  cairo_clip_extents(cr(), &x1, &y1, &x2, &y2);
  return {x1, y1, x2 - x1, y2 - y1};
}

// --- Painting

void Graphics::fillPath(const RGBAColor& color, FillRule rule) {
  paint(
      [&](cairo_t* c) {
        // The path itself becomes the clip for this one paint; paint's save and restore drop that
        // clip afterwards.
        cairo_set_fill_rule(c, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                         : CAIRO_FILL_RULE_WINDING);
        cairo_clip(c);
        cairo_set_source_rgba(c, color.red, color.green, color.blue, color.alpha);
      },
      false);
  // Empties the path whichever branch paint took, so the path is always consumed.
  cairo_new_path(cr());
}

void Graphics::fillRect(const Rect& r, const RGBAColor& color) {
  paint(
      [&](cairo_t* c) {
        setRectClip(c, r);
        cairo_set_source_rgba(c, color.red, color.green, color.blue, color.alpha);
      },
      true);
}

void Graphics::clearRect(const Rect& r) {
  PathKeeper keep(cr());
  cairo_save(cr());
  setRectClip(cr(), r);
  // Paints with CLEAR at full alpha through the state's mask and the window, ignoring the state's
  // alpha, blend mode and shadow; the save and restore drop the rectangle clip afterwards.
  paintSource(1.0, CAIRO_OPERATOR_CLEAR, state().mask);
  cairo_restore(cr());
}

void Graphics::drawImage(const Bitmap& image, const Rect& r) {
  if (image.isEmpty() || r.isEmpty())
    return;
  // A Bitmap is converted to a cairo surface on every call; a failed conversion is logged and
  // nothing is drawn.
  Result<CairoSurface> surface = image.toCairoSurface();
  if (!surface) {
    reportFailure("drawImage");
    return;
  }
  drawSurface(surface->get(), image.width(), image.height(), r);
}

void Graphics::drawImage(const CairoSurface& image, const Rect& r) {
  // Only image surfaces are drawn, because their pixel size comes from the image-surface calls
  // below.
  if (!image.get() || cairo_surface_get_type(image.get()) != CAIRO_SURFACE_TYPE_IMAGE ||
      r.isEmpty())
    return;
  const int width = cairo_image_surface_get_width(image.get());
  const int height = cairo_image_surface_get_height(image.get());
  if (width <= 0 || height <= 0)
    return;
  drawSurface(image.get(), width, height, r);
}

void Graphics::drawCopy(const PixelCopy& copy, const Rect& r) {
  if (!copy.mSurface.get() || copy.mWidth <= 0 || copy.mHeight <= 0 || r.isEmpty())
    return;
  drawSurface(copy.mSurface.get(), copy.mWidth, copy.mHeight, r);
}

void Graphics::drawSurface(cairo_surface_t* image, int iw, int ih, const Rect& r) {
  auto pattern = CairoPattern::adopt(cairo_pattern_create_for_surface(image));
  const cairo_matrix_t m = imageToRect(iw, ih, r);
  cairo_pattern_set_matrix(pattern.get(), &m);
  // Edge pixels repeat outward so a scaled image keeps hard edges at the rectangle.
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  // The pattern's filter comes from the interpolation quality in the current State.
  cairo_pattern_set_filter(pattern.get(), filterFor(state().interpolation));
  paint(
      [&](cairo_t* c) {
        // Clipping to r keeps PAD from spreading the image's edge pixels beyond the rectangle.
        setRectClip(c, r);
        cairo_set_source(c, pattern.get());
      },
      true);
}

void Graphics::drawLinearGradient(const RGBAColor& startColor, const RGBAColor& endColor,
                                  Point start, Point end) {
  auto pattern = CairoPattern::adopt(cairo_pattern_create_linear(start.x, start.y, end.x, end.y));
  addStops(pattern.get(), startColor, endColor);
  // No clip is added, so the gradient covers everything the current clip lets through.
  paint([&](cairo_t* c) { cairo_set_source(c, pattern.get()); }, true);
}

void Graphics::drawRadialGradient(const RGBAColor& startColor, const RGBAColor& endColor,
                                  Point startCenter, double startRadius, Point endCenter,
                                  double endRadius) {
  // Negative radii are clamped to 0.
  auto pattern = CairoPattern::adopt(
      cairo_pattern_create_radial(startCenter.x, startCenter.y, std::max(0.0, startRadius),
                                  endCenter.x, endCenter.y, std::max(0.0, endRadius)));
  addStops(pattern.get(), startColor, endColor);
  paint([&](cairo_t* c) { cairo_set_source(c, pattern.get()); }, true);
}

// --- Groups

void Graphics::beginTransparencyGroup(const Rect& bounds) {
  // The save keeps the outer state for the end to composite with; the bounds clip is set before
  // cairo_push_group so the group starts with it.
  saveState();
  clipToRect(bounds);
  cairo_push_group(cr());
  State& s = state();
  s.alpha = 1;
  s.blend = BlendMode::Normal;
  s.shadow.reset();
  s.mask = CairoSurface();
  // Recorded after the save, so restoreState inside the group can never pop the state saved here.
  mGroupDepths.push_back(mStates.size());
}

void Graphics::endTransparencyGroup() {
  endTransparencyGroupKeeping();
}

CairoPattern Graphics::endTransparencyGroupKeeping() {
  if (mGroupDepths.empty())
    throw std::logic_error("Graphics.endTransparencyGroup without a group");
  // Every saveState made inside the group must already have been restored.
  if (mStates.size() != mGroupDepths.back())
    throw std::logic_error("Graphics.endTransparencyGroup with saveState still open");
  // cairo_pop_group undoes cairo's push before restoreState undoes the begin's save, and the depth
  // is popped first so the restore is checked against the enclosing group's floor.
  auto content = CairoPattern::adopt(cairo_pop_group(cr()));
  mGroupDepths.pop_back();
  // The begin's state, with its alpha, blend, shadow and mask, is back in force when the group is
  // composited.
  restoreState();
  compositeGroup(content);
  return content;
}

void Graphics::compositeGroup(const CairoPattern& group) {
  if (group.get())
    composite(group, state());
}

// --- Bitmaps

Result<Bitmap> Graphics::snapshot() const {
  // Flushing brings cairo's pending drawing into memory before the pixels are read; only Grey
  // contexts read back as Grey8.
  cairo_surface_flush(mSurface.get());
  return Bitmap::fromCairoSurface(mSurface.get(), mKind == BitmapKind::Grey
                                                      ? PixelFormat::Grey8
                                                      : PixelFormat::Rgba8Premultiplied);
}

CairoSurface Graphics::finishedPixels() const {
  cairo_surface_flush(mSurface.get());
  // Returns a handle to the same surface rather than a copy of its pixels.
  return mSurface;
}

namespace {

// Copies made and dropped recently on this thread, ready for the next ones: a frame of the
// editor copies the whole picture several times, and fresh memory of that size costs more
// (the kernel hands it out zeroed, page by page) than copying into memory already mapped.
thread_local std::vector<CairoSurface> tSpareCopies;
// The clipped layers' compositing holds at most three copies at once.
constexpr std::size_t kMaxSpareCopies = 3;

} // namespace

void Graphics::PixelCopy::release() noexcept {
  // Only a surface held by nothing else goes to the pool; one still shared is simply let go.
  if (mSurface.get() && cairo_surface_get_reference_count(mSurface.get()) == 1) {
    // The oldest spare goes first: copies of a size no longer drawn must not keep out those
    // of the size drawn now.
    if (tSpareCopies.size() >= kMaxSpareCopies)
      tSpareCopies.erase(tSpareCopies.begin());
    tSpareCopies.push_back(std::move(mSurface));
  }
  // Leaves the copy empty whether or not its surface was pooled.
  mSurface = CairoSurface();
}

Graphics::PixelCopy& Graphics::PixelCopy::operator=(PixelCopy&& other) noexcept {
  if (this != &other) {
    // The surface being replaced is released to the pool before the other copy's surface moves in.
    release();
    mSurface = std::move(other.mSurface);
    mWidth = other.mWidth;
    mHeight = other.mHeight;
  }
  return *this;
}

Graphics::PixelCopy::~PixelCopy() {
  release();
}

Result<Graphics::PixelCopy> Graphics::copyPixels() const {
  PixelCopy copy;
  copy.mWidth = mWidth;
  copy.mHeight = mHeight;
  if (mKind == BitmapKind::Grey) {
    // Grey contexts keep grey pixels as a snapshot does: through the bitmap.
    Result<Bitmap> shot = snapshot();
    if (!shot)
      return shot.error();
    Result<CairoSurface> surface = shot->toCairoSurface();
    if (!surface)
      return surface.error();
    copy.mSurface = std::move(*surface);
    return copy;
  }
  // Premultiplied ARGB words hold the same values a bitmap's bytes do; the copy is exact.
  const auto spare =
      std::find_if(tSpareCopies.begin(), tSpareCopies.end(), [&](const CairoSurface& c) {
        return cairo_image_surface_get_format(c.get()) == CAIRO_FORMAT_ARGB32 &&
               cairo_image_surface_get_width(c.get()) == mWidth &&
               cairo_image_surface_get_height(c.get()) == mHeight;
      });
  Result<CairoSurface> surface = CairoSurface();
  if (spare != tSpareCopies.end()) {
    surface = std::move(*spare);
    tSpareCopies.erase(spare);
  } else {
    surface = createImageSurface(CAIRO_FORMAT_ARGB32, mWidth, mHeight, "Graphics.copyPixels");
    if (!surface)
      return surface.error();
  }
  // Both surfaces are flushed before their raw bytes are read or written.
  cairo_surface_flush(mSurface.get());
  cairo_surface_flush(surface->get());
  const unsigned char* from = cairo_image_surface_get_data(mSurface.get());
  unsigned char* to = cairo_image_surface_get_data(surface->get());
  const auto fromStride = std::size_t(cairo_image_surface_get_stride(mSurface.get()));
  const auto toStride = std::size_t(cairo_image_surface_get_stride(surface->get()));
  // Only the clip's part within the window: nothing else can be painted while they hold.
  const DeviceRegion part = paintablePart();
  for (int y = part.y; y < part.y + part.height; ++y)
    std::memcpy(to + std::size_t(y) * toStride + std::size_t(part.x) * 4,
                from + std::size_t(y) * fromStride + std::size_t(part.x) * 4,
                std::size_t(part.width) * 4);
  // Marked dirty because the bytes were written behind cairo's back.
  cairo_surface_mark_dirty(surface->get());
  copy.mSurface = std::move(*surface);
  return copy;
}

// --- Compositing

// `prepare` sets the clip and the source of one painting operation on the context it is given;
// this paints it with the state in force. With a shadow or plus-darker the operation is first
// drawn on its own so that it can be treated as one image.
template <class Prepare>
void Graphics::paint(Prepare&& prepare, bool keepPath) {
  // Built only when the caller's path must survive prepare's clipping.
  std::optional<PathKeeper> keep;
  if (keepPath)
    keep.emplace(cr());
  const State& s = state();
  // Without shadow or plus-darker, prepare runs inside a save and restore so its clip and source
  // last for this paint only, and paintSource applies alpha, operator, mask and window.
  if (!s.shadow && s.blend != BlendMode::PlusDarker) {
    cairo_save(cr());
    prepare(cr());
    paintSource(s.alpha, *cairoOperatorFor(s.blend), s.mask);
    cairo_restore(cr());
  } else {
    // Otherwise the operation is rendered into a group at full alpha with OVER, and composite
    // applies the state to the whole result as one image.
    cairo_push_group(cr());
    cairo_save(cr());
    prepare(cr());
    cairo_set_operator(cr(), CAIRO_OPERATOR_OVER);
    cairo_paint(cr());
    cairo_restore(cr());
    auto content = CairoPattern::adopt(cairo_pop_group(cr()));
    composite(content, s);
  }
  // Checked after every paint; reportFailure logs only the first failure.
  if (!isValid())
    reportFailure("paint");
}

} // namespace gfx
