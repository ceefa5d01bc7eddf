/*
 * Wraps cairo's constructors so that a failed object becomes an error result naming the caller.
 * Each function adopts the object before checking its status, so the handle releases it even when
 * creation failed.
 */
#include "gfx/CairoHandle.h"

namespace gfx {

namespace {

ErrorCode codeForStatus(cairo_status_t status) {
  switch (status) {
  case CAIRO_STATUS_INVALID_SIZE:
    return ErrorCode::TooLarge;
  case CAIRO_STATUS_INVALID_FORMAT:
  case CAIRO_STATUS_INVALID_CONTENT:
    return ErrorCode::Unsupported;
  default:
    // Every other status, including a null pointer, is reported as NoMemory.
    return ErrorCode::NoMemory;
  }
}

} // namespace

Result<CairoSurface> createImageSurface(cairo_format_t format, int width, int height,
                                        const char* where) {
  auto surface = CairoSurface::adopt(cairo_image_surface_create(format, width, height));
  if (!surface.ok())
    return Error{codeForStatus(surface.status()), where};
  return surface;
}

Result<CairoContext> createContext(const CairoSurface& surface, const char* where) {
  auto context = CairoContext::adopt(cairo_create(surface.get()));
  if (!context.ok())
    return Error{codeForStatus(context.status()), where};
  return context;
}

Result<CairoPattern> checkedPattern(cairo_pattern_t* adopted, const char* where) {
  auto pattern = CairoPattern::adopt(adopted);
  if (!pattern.ok())
    return Error{codeForStatus(pattern.status()), where};
  return pattern;
}

} // namespace gfx
