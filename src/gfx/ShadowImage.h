#pragma once

#include "base/Error.h"
#include "gfx/CairoHandle.h"
#include "gfx/GraphicsTypes.h"

#include <vector>

namespace gfx {

// The shadow cast by drawn content: its alpha blurred with a separable Gaussian of
// sigma = blur / 2, painted in one colour.
struct ShadowImage {
  CairoSurface surface; // ARGB32, premultiplied
  int x = 0, y = 0;     // its top-left corner relative to the content's
};

// Pixels the blur spreads beyond the content on each side.
int shadowMargin(double blur);

// The normalised weights of offsets -radius .. radius.
std::vector<float> gaussianKernel(double sigma, int radius);

// Blurs a width x height plane of alpha values in place; samples beyond the plane count as 0.
void blurAlphaPlane(std::vector<float>& plane, int width, int height, double sigma);

// `content` is an ARGB32 image surface; the result covers the box of its pixels that are not
// transparent, widened by shadowMargin on every side (nothing when every pixel is).
// `draft`: a wide blur (sigma of kDraftSigma or more) is made on a quarter of the samples (half
// the resolution) and enlarged again, within two levels of the exact shadow in opaque black
// (the editor's frames while the user drags).
Result<ShadowImage> makeShadowImage(cairo_surface_t* content, double blur, const RGBAColor& color,
                                    bool draft = false);
constexpr double kDraftSigma = 4;

} // namespace gfx
