#pragma once

#include "base/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace gfx {
class Bitmap;
}

// Writes a bitmap as a PNG stamped with the resolution, replacing the file atomically. The
// error says what failed for the user.
Result<void> writePNG(const gfx::Bitmap& bitmap, const std::filesystem::path& path, double dpi);

// Replaces the file with the bytes atomically. The error reads "cannot write '<file>':
// <the system's reason>".
Result<void> writeOutputFile(const std::filesystem::path& file,
                             std::span<const std::uint8_t> bytes);

// The system's reason the file cannot be read ("No such file or directory", "Is a directory"
// unless `folderAllowed`), nothing when it can be.
std::optional<std::string> unreadableReason(const std::filesystem::path& file,
                                            bool folderAllowed = false);
// Makes the folder when missing. The reason nothing can be written into it ("Permission
// denied", "Not a directory"), nothing when files can be made there.
std::optional<std::string> unwritableFolderReason(const std::filesystem::path& folder);
