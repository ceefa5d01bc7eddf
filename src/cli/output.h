#pragma once

#include <iosfwd>
#include <string>

namespace gfx {
class Bitmap;
}

// Writes a bitmap as a PNG stamped with the resolution, replacing the file atomically; on
// failure tells the user on `err` and returns false.
bool writePNG(const gfx::Bitmap& bitmap, const std::string& path, double dpi, std::ostream& err);

// Writes bytes to a file through a temporary file in the same folder and a rename, so a
// reader never sees half a file. Returns an error message, empty on success.
std::string writeFileAtomically(const std::string& path, const void* data, size_t size);
