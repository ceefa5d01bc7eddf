#pragma once

#include "base/Error.h"
#include "base/Value.h"
#include "base/readFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// File-system helpers of the document storage: the application's data folder, plain-name
// checks for names read from documents, bounded reads and the trash. Files are written with
// writeFileAtomically (base).
namespace storage {

// The per-user application data folder: $XDG_DATA_HOME/Sigilcraft when XDG_DATA_HOME is an
// absolute path, else $HOME/.local/share/Sigilcraft. Not created here. The application shell
// uses this same function, so the editor and the command line agree on where things live.
std::filesystem::path applicationSupportFolder();

// True for a name that can only mean a file directly inside a folder: not empty, not "." or
// "..", no "/" and no NUL. Names taken from documents are used as paths only when this holds.
bool isPlainFileName(std::string_view name);

// The whole file when it is a regular file of at most `maxBytes` bytes; otherwise the error
// (missing, a folder, a FIFO or device, unreadable or too large). Opening never blocks. Files
// of a document package are read with Links::refuse, so a link cannot lead out of it.
Result<Bytes> readFileBounded(const std::filesystem::path& file, std::uint64_t maxBytes,
                              fileRead::Links links = fileRead::Links::follow);

// At most the first `maxBytes` bytes of a regular file; nullopt when it cannot be read.
std::optional<Bytes> readFilePrefix(const std::filesystem::path& file, std::uint64_t maxBytes);

// Moves a file or folder to the user's trash. An error when the trash cannot take it; the
// item is then left where it was.
Result<void> moveToTrash(const std::filesystem::path& item);

} // namespace storage
