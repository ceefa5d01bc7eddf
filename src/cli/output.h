#pragma once

#include <iosfwd>
#include <string>

namespace gfx {
class Bitmap;
}

// Writes a bitmap as a PNG stamped with the resolution, replacing the file atomically; on
// failure tells the user on `err` and returns false.
bool writePNG(const gfx::Bitmap& bitmap, const std::string& path, double dpi, std::ostream& err);
