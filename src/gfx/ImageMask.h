#pragma once

#include "base/Error.h"
#include "gfx/Bitmap.h"
#include "gfx/CairoHandle.h"

namespace gfx {

// A clip mask made from a grey image: sample 0 lets paint through, 255 blocks it, values
// between let part of it through. Copies share the same immutable pixels.
class ImageMask {
public:
  // Only Grey8 bitmaps make masks (Unsupported otherwise); an empty bitmap gives BadLength.
  static Result<ImageMask> fromGrey(const Bitmap& grey);

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  // An A8 surface whose alpha is the share of paint let through (255 - sample).
  const CairoSurface& coverage() const { return mCoverage; }

private:
  int mWidth = 0;
  int mHeight = 0;
  CairoSurface mCoverage;
};

} // namespace gfx
