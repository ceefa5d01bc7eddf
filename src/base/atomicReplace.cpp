/*
 * Builds a new folder in a private staging folder beside a target and moves it into the target's
 * name, first clearing staging folders that dead processes left behind. makeStagingFolder runs
 * removeAbandonedStaging and then creates the folder with mkdtemp. The caller fills it and hands
 * it to moveIntoPlace, which exchanges or renames it and then flushes the parent folder.
 */
#include "base/atomicReplace.h"

#include "base/FileDescriptor.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kWhere = "atomicReplace";

// A bare name such as "doc" has no parent path, so its folder is the current one.
fs::path folderOf(const fs::path& target) {
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

std::string stagingPrefix(const fs::path& target) {
  return "." + target.filename().string() + ".new-";
}

void syncFolder(const fs::path& folder) {
  FileDescriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0)
    ::fsync(dir.fd); // durability only: a failure here loses nothing already in place
}

} // namespace

namespace atomicReplace {

void removeAbandonedStaging(const fs::path& target) {
  const std::string prefix = stagingPrefix(target);
  std::error_code ec;
  // An error ends the scan without being reported, and removal failures are ignored.
  for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0 || !it->is_directory(ec) || it->is_symlink(ec))
      continue;
    char* rest = nullptr;
    // For ".doc.new-4711-a1B2c3" the digits give 4711 and rest is "-a1B2c3", seven characters; any
    // other shape is skipped.
    const long pid = std::strtol(name.c_str() + prefix.size(), &rest, 10);
    if (pid <= 0 || !rest || *rest != '-' || std::string(rest).size() != 7)
      continue;
    // Signal 0 only probes: ESRCH means no process has that pid, while EPERM (another user's
    // process) keeps the folder.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  }
}

Result<fs::path> makeStagingFolder(const fs::path& target) {
  removeAbandonedStaging(target);
  std::string pattern =
      (folderOf(target) / (stagingPrefix(target) + std::to_string(::getpid()) + "-XXXXXX"))
          .string();
  // mkdtemp rewrites the six X's inside the string and creates the folder with mode 0700, so
  // pattern then holds the real path.
  if (!::mkdtemp(pattern.data()))
    return ioError(kWhere, folderOf(target).string(), errno);
  return fs::path(pattern);
}

Result<void> moveIntoPlace(const fs::path& built, const fs::path& target, bool mayReplace) {
  // RENAME_EXCHANGE swaps two existing names in one step; RENAME_NOREPLACE fails with EEXIST
  // rather than overwrite.
  const unsigned flags = mayReplace ? RENAME_EXCHANGE : RENAME_NOREPLACE;
  if (::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, target.c_str(), flags) != 0) {
    const int failure = errno;
    // An exchange needs both names to exist, so a missing target fails with ENOENT and is retried
    // as a plain no-replace move.
    if (mayReplace && failure == ENOENT && !fs::exists(fs::symlink_status(target)))
      return moveIntoPlace(built, target, false); // nothing to exchange with
    if (failure != EINVAL && failure != ENOSYS)
      return ioError(kWhere, target.string(), failure);
    // A file system without these flags: the old target steps aside into the staging
    // place first and comes back when the new one cannot take its name.
    std::error_code ec;
    const bool exists = fs::exists(fs::symlink_status(target, ec));
    if (exists && !mayReplace)
      return ioError(kWhere, target.string(), EEXIST);
    // The renames mirror an exchange: the old target goes aside, built takes the target's name,
    // and the old one then moves to built's former name.
    const fs::path aside = built.string() + ".old";
    if (exists && ::rename(target.c_str(), aside.c_str()) != 0)
      return ioError(kWhere, target.string(), errno);
    if (::rename(built.c_str(), target.c_str()) != 0) {
      const int err = errno;
      if (exists)
        ::rename(aside.c_str(), target.c_str());
      return ioError(kWhere, target.string(), err);
    }
    if (exists && ::rename(aside.c_str(), built.c_str()) != 0)
      fs::remove_all(aside, ec);
  }
  syncFolder(folderOf(target));
  return {};
}

} // namespace atomicReplace
