#pragma once

#include "base/Error.h"

#include <cairo.h>

#include <utility>

namespace gfx {

// Owns one reference to a cairo object. Copies take another reference, so a surface can be
// shared (an image mask held by several renderings). cairo never returns null from its
// constructors but an object in an error state; ok() checks for both.
template <class T, T* (*Reference)(T*), void (*Destroy)(T*), cairo_status_t (*Status)(T*)>
class CairoHandle {
public:
  CairoHandle() = default;
  // Takes over a reference the caller owns.
  static CairoHandle adopt(T* object) {
    CairoHandle h;
    h.mObject = object;
    return h;
  }
  CairoHandle(const CairoHandle& other)
      : mObject(other.mObject ? Reference(other.mObject) : nullptr) {}
  CairoHandle(CairoHandle&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
  CairoHandle& operator=(CairoHandle other) noexcept {
    std::swap(mObject, other.mObject);
    return *this;
  }
  ~CairoHandle() {
    if (mObject)
      Destroy(mObject);
  }

  T* get() const { return mObject; }
  cairo_status_t status() const { return mObject ? Status(mObject) : CAIRO_STATUS_NULL_POINTER; }
  bool ok() const { return status() == CAIRO_STATUS_SUCCESS; }

private:
  T* mObject = nullptr;
};

using CairoSurface = CairoHandle<cairo_surface_t, cairo_surface_reference, cairo_surface_destroy,
                                 cairo_surface_status>;
using CairoContext = CairoHandle<cairo_t, cairo_reference, cairo_destroy, cairo_status>;
using CairoPattern = CairoHandle<cairo_pattern_t, cairo_pattern_reference, cairo_pattern_destroy,
                                 cairo_pattern_status>;

// Checked constructors: a failed cairo object becomes an error result naming `where`.
Result<CairoSurface> createImageSurface(cairo_format_t format, int width, int height,
                                        const char* where);
Result<CairoContext> createContext(const CairoSurface& surface, const char* where);
Result<CairoPattern> checkedPattern(cairo_pattern_t* adopted, const char* where);

} // namespace gfx
