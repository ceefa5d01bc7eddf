#pragma once

#include "base/Error.h"
#include "gfx/Bitmap.h"
#include "model/IRKeys.h"

#include <memory>
#include <string_view>

class IRFiller;
class IRRenderingOptions;
class IRTargetDescription;

// Store listings take their large marketing icon without an alpha channel and refuse one
// that has it. These helpers find such icons among the PNG files of a build and flatten them.
namespace marketingIcon {

inline constexpr int kSide = 1024;

// Whether a PNG file of a build is a store's marketing icon: "appStore-LargeIcon.png" (in
// any letter case) in any target, or any file of 1024 x 1024 pixels of the iOS target.
bool isMarketingIcon(std::string_view fileName, int width, int height, IRKeys::targetType target);

// The fill the target's design stands on: the background fill of its lowest visible shape
// layer, looked up in the options' fill table; null when there is none.
std::shared_ptr<IRFiller> backgroundFill(IRTargetDescription& target,
                                         const IRRenderingOptions& options);

// Whether any pixel of the picture is not fully opaque.
bool hasTransparency(const gfx::Bitmap& picture);

// The picture composited over the fill, over white (so a translucent fill, or none, still
// gives opaque pixels): every pixel of the result is opaque.
Result<gfx::Bitmap> flattened(const gfx::Bitmap& picture, const IRFiller* fill);

} // namespace marketingIcon
