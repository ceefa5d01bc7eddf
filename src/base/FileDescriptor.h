#pragma once

#include <unistd.h>
#include <utility>

// Owns a POSIX file descriptor and closes it on every path out; -1 holds none.
struct FileDescriptor {
  int fd = -1;

  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0)
      ::close(fd);
  }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd, -1); }
};
