/*
 * Writes a file by filling a mkstemp temporary beside it and renaming it over the target, and
 * removes temporaries left by processes that died mid-write. The temporary's name carries the
 * writer's pid after kTemporaryMark. makerOf parses that pid back out, so the cleanup can ask the
 * kernel whether the process still exists. newFileMode supplies the bits a fresh file would get
 * without calling umask, which would change process-wide state.
 */
#include "base/atomicWrite.h"

#include "base/FileDescriptor.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr const char* kWhere = "writeFileAtomically";

// Loops because write may store only part of the buffer; EINTR retries, and a zero or negative
// count ends with false.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += std::size_t(n);
  }
  return true;
}

} // namespace

namespace {

// The process that made a temporary file of ours, from its name ".<name>.tmp-<pid>-XXXXXX";
// nothing for any other name.
std::optional<long> makerOf(const std::string& name) {
  // For ".doc.tmp-4711-a1B2c3" the last mark is at 4, the pid parses as 4711 and the rest
  // "-a1B2c3" has the seven characters of the mkstemp suffix; mark < 2 demands the dot plus at
  // least one name character before the mark.
  const std::size_t mark = name.rfind(kTemporaryMark);
  if (name.size() < 2 || name.front() != '.' || mark == std::string::npos || mark < 2)
    return std::nullopt;
  const char* digits = name.c_str() + mark + std::strlen(kTemporaryMark);
  char* rest = nullptr;
  const long pid = std::strtol(digits, &rest, 10);
  if (pid <= 0 || rest == digits || *rest != '-' || std::strlen(rest) != 7)
    return std::nullopt;
  return pid;
}

} // namespace

std::size_t removeAbandonedTemporaryFiles(const std::filesystem::path& folder) {
  std::size_t removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const auto pid = makerOf(it->path().filename().string());
    std::error_code kind;
    if (!pid || !it->is_regular_file(kind) || it->is_symlink(kind))
      continue;
    // A process that still runs may be writing it; only one that is gone left it behind.
    if (::kill(pid_t(*pid), 0) != 0 && errno == ESRCH && ::unlink(it->path().c_str()) == 0)
      ++removed;
  }
  return removed;
}

unsigned newFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0)
      return 0666u & ~unsigned(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 0644;
}

Result<void> writeFileAtomically(const std::filesystem::path& file,
                                 std::span<const std::uint8_t> bytes, AtomicWriteMode rule) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  std::string temporary = (folder / ("." + file.filename().string() + kTemporaryMark +
                                     std::to_string(::getpid()) + "-XXXXXX"))
                              .string();
  // The temporary sits in the target's own folder so that the final rename stays on one file
  // system and replaces the name atomically.
  FileDescriptor out{::mkstemp(temporary.data())};
  if (out.fd < 0)
    return ioError(kWhere, file.string(), errno);
  const auto fail = [&](int errnum) -> Result<void> {
    if (out.fd >= 0)
      ::close(out.release());
    ::unlink(temporary.c_str());
    return ioError(kWhere, file.string(), errnum);
  };

  mode_t mode = mode_t(newFileMode());
  struct stat existing {};
  // stat follows a symbolic link, so the mode comes from the file it points to; the mask keeps
  // permission, setuid, setgid and sticky bits and drops the file type.
  if (rule == AtomicWriteMode::keepExisting && ::stat(file.c_str(), &existing) == 0)
    mode = existing.st_mode & 07777;
  // mkstemp makes the file private; the written file gets the mode chosen above.
  if (!writeAll(out.fd, bytes) || ::fchmod(out.fd, mode) != 0 || ::fsync(out.fd) != 0)
    return fail(errno);
  // release hands the descriptor over so it is not closed twice; close can report a deferred write
  // error, so it is checked before the rename.
  if (::close(out.release()) != 0)
    return fail(errno);
  if (::rename(temporary.c_str(), file.c_str()) != 0)
    return fail(errno);
  FileDescriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0)
    ::fsync(dir.fd); // makes the rename itself durable; failure here loses nothing written
  return {};
}
