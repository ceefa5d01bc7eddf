#pragma once

#include "base/Error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

// How a replaced file gets its permission bits.
enum class AtomicWriteMode : int {
  fromUmask = 0,    // 0666 less the process umask, like any newly created file
  keepExisting = 1, // the mode of the file being replaced; fromUmask when there is none
};

// Replaces `file` with `bytes` so that readers see either the old file or the whole new one:
// the bytes go into a private temporary file in the same folder (mkstemp, named
// ".<name>.tmp-<pid>-XXXXXX" after the file and the writing process), which is flushed
// to the disk, given its mode, renamed over `file`, and the folder is flushed too. Nothing
// process-wide changes (the umask is read, never set), so any thread may call it. On failure
// the temporary file is removed, `file` is left as it was, and the error names `file`.
Result<void> writeFileAtomically(const std::filesystem::path& file,
                                 std::span<const std::uint8_t> bytes,
                                 AtomicWriteMode mode = AtomicWriteMode::fromUmask);

// Removes the temporary files of writeFileAtomically in `folder` whose process is gone (one
// killed mid-write leaves its file behind); files of running processes and every other name
// are left alone. Returns how many were removed.
std::size_t removeAbandonedTemporaryFiles(const std::filesystem::path& folder);

// The mark between a temporary file's name and its process ID.
inline constexpr const char* kTemporaryMark = ".tmp-";

// The mode a newly created file gets: 0666 less the process umask, read from
// /proc/self/status without changing it (0644 where the kernel does not tell).
unsigned newFileMode();
