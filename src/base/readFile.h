#pragma once

#include "base/Error.h"

#include <cstdint>
#include <filesystem>
#include <vector>

// Reading files that come from outside. A file is opened without blocking, so a FIFO or a
// device named like a document part, a logo or an icon file never hangs the program, and it
// is read only when it is a regular file. Files inside a document package are read without
// following a symbolic link, so a package cannot make us read a file elsewhere.
namespace fileRead {

enum class Links { follow, refuse };

// The whole file, at most maxBytes of it (a larger file is a TooLarge error). Errors name the
// file: Io with the errno text, Unsupported "not a regular file" (or "a symbolic link" when
// links are refused).
Result<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& file,
                                                  std::uint64_t maxBytes,
                                                  Links links = Links::follow,
                                                  const char* where = "fileRead.readRegularFile");

// At most the first maxBytes bytes; a larger file is no error.
Result<std::vector<std::uint8_t>> readRegularFilePrefix(const std::filesystem::path& file,
                                                        std::uint64_t maxBytes,
                                                        Links links = Links::follow);

} // namespace fileRead
