/*
 * Reads a regular file through one descriptor, either whole up to a limit or only its first bytes.
 * Both public functions call the shared read, with a flag that decides whether an oversize file is
 * an error.
 */
#include "base/readFile.h"

#include "base/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fileRead {

namespace {

Result<std::vector<std::uint8_t>> read(const std::filesystem::path& file, std::uint64_t maxBytes,
                                       Links links, bool whole, const char* where) {
  // O_NONBLOCK keeps open from waiting for a FIFO writer, and O_NOCTTY keeps a terminal from
  // becoming the controlling one.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (links == Links::refuse)
    flags |= O_NOFOLLOW;
  FileDescriptor in{::open(file.c_str(), flags)};
  if (in.fd < 0) {
    // O_NOFOLLOW makes open fail with ELOOP when the last path component is a symbolic link.
    if (errno == ELOOP && links == Links::refuse)
      return Error{ErrorCode::Unsupported, where, "a symbolic link", file.string()};
    return ioError(where, file.string(), errno, "cannot open");
  }
  struct stat info {};
  // The checks run on the opened descriptor, so the file checked is the file read even if its name
  // changes meanwhile.
  if (::fstat(in.fd, &info) != 0)
    return ioError(where, file.string(), errno, "cannot read");
  if (!S_ISREG(info.st_mode))
    return Error{ErrorCode::Unsupported, where,
                 S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file",
                 file.string()};
  const std::uint64_t size = std::uint64_t(info.st_size);
  if (whole && size > maxBytes)
    return Error{ErrorCode::TooLarge, where, "larger than " + std::to_string(maxBytes) + " bytes",
                 file.string()};
  // For a 10-byte file and maxBytes 4, the prefix read allocates and fills 4 bytes; bytes beyond
  // the size fstat reported are never read.
  std::vector<std::uint8_t> bytes(size_t(std::min(size, maxBytes)));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(in.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return ioError(where, file.string(), errno, "cannot read");
    if (n == 0)
      break; // the file shrank while being read: keep what is there
    done += size_t(n);
  }
  bytes.resize(done);
  return bytes;
}

} // namespace

Result<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& file,
                                                  std::uint64_t maxBytes, Links links,
                                                  const char* where) {
  return read(file, maxBytes, links, true, where);
}

Result<std::vector<std::uint8_t>> readRegularFilePrefix(const std::filesystem::path& file,
                                                        std::uint64_t maxBytes, Links links) {
  return read(file, maxBytes, links, false, "fileRead.readRegularFilePrefix");
}

} // namespace fileRead
