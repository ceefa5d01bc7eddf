#pragma once

#include "base/Error.h"

#include <filesystem>

// Replacing a whole folder (a document package) so that its name always holds either the old
// folder or the complete new one, even when the process is killed: the new folder is built in
// a private staging folder beside the target and put in place with one rename.
namespace atomicReplace {

// A new private folder (mode 0700) beside `target`, named ".<target's name>.new-<pid>-XXXXXX"
// so that it never shows as a document. Staging folders of earlier runs for the same target
// whose process is gone (killed before it could clean up) are removed first.
Result<std::filesystem::path> makeStagingFolder(const std::filesystem::path& target);

// Removes the staging folders beside `target` whose process is gone ("<...>.new-<pid>-XXXXXX"
// with a pid that no longer runs); those of running processes are left alone.
void removeAbandonedStaging(const std::filesystem::path& target);

// Puts the folder or file `built` in the place of `target` in one step. With `mayReplace`, an
// existing `target` is exchanged with it, so the old one ends up at `built` (for the caller to
// remove); without, an existing `target` is an error (EEXIST) and nothing moves. The folder
// holding `target` is flushed to the disk. On failure nothing has moved.
Result<void> moveIntoPlace(const std::filesystem::path& built, const std::filesystem::path& target,
                           bool mayReplace);

} // namespace atomicReplace
