#pragma once

#include "gfx/Bitmap.h"

#include <filesystem>
#include <optional>

// A picture standing for a file that is no image, as a desktop preview would show it, at
// most kMaxSide pixels on its longer side: a PDF's first page, a page of a text file's first
// lines, or else a page naming the file and its kind. Nullopt when the file cannot be read.
namespace derivedPicture {

inline constexpr int kMaxSide = 1024;

std::optional<gfx::Bitmap> forFile(const std::filesystem::path& file);

} // namespace derivedPicture
