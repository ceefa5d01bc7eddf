#pragma once

#include "base/Error.h"
#include "gfx/Bitmap.h"

namespace gfx {

// `source` enlarged to width x height pixels with a bicubic (Catmull-Rom) filter: smooth
// gradations where cairo's best filter turns a large enlargement into square blocks. Edge
// pixels extend outward, as drawn images do. Premultiplied colours stay within their alpha.
// A side smaller than the source's gives BadLength; sides above Bitmap::kMaxSide TooLarge.
Result<Bitmap> enlargeBicubic(const Bitmap& source, int width, int height);

} // namespace gfx
