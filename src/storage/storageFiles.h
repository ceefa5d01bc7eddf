#pragma once

#include "base/Value.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// File-system helpers of the document storage: the application's data folder, plain-name
// checks for names read from documents, bounded reads and atomic writes.
namespace storage {

// The per-user application data folder: $XDG_DATA_HOME/Sigilcraft when XDG_DATA_HOME is an
// absolute path, else $HOME/.local/share/Sigilcraft. Not created here. The application shell
// uses this same function, so the editor and the command line agree on where things live.
std::filesystem::path applicationSupportFolder();

// True for a name that can only mean a file directly inside a folder: not empty, not "." or
// "..", no "/" and no NUL. Names taken from documents are used as paths only when this holds.
bool isPlainFileName(std::string_view name);

// The whole file when it is a regular file of at most `maxBytes` bytes; nullopt otherwise
// (missing, a folder, unreadable or too large), with the reason in `why` when given.
std::optional<Bytes> readFileBounded(const std::filesystem::path& file, std::uint64_t maxBytes,
                                     std::string* why = nullptr);

// At most the first `maxBytes` bytes of a regular file; nullopt when it cannot be read.
std::optional<Bytes> readFilePrefix(const std::filesystem::path& file, std::uint64_t maxBytes);

// Writes the bytes to a temporary file in the destination's folder, flushes it to the disk and
// renames it over the destination, so readers see either the old file or the whole new one.
// Returns false (with the reason in `why`) and leaves the destination untouched on failure.
bool writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                         std::string* why = nullptr);

// Moves a file or folder to the user's trash. False (with the reason) when the trash cannot
// take it; the item is then left where it was.
bool moveToTrash(const std::filesystem::path& item, std::string* why = nullptr);

} // namespace storage
