#include "storage/storageFiles.h"

#include <gio/gio.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

void setWhy(std::string* why, std::string text) {
  if (why)
    *why = std::move(text);
}

std::string errnoText(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// Closes a descriptor on every path out.
struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0)
      ::close(fd);
  }
};

} // namespace

std::filesystem::path applicationSupportFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/')
    return std::filesystem::path(dataHome) / "Sigilcraft";
  const char* home = std::getenv("HOME");
  const std::filesystem::path base = home && home[0] == '/' ? home : g_get_home_dir();
  return base / ".local" / "share" / "Sigilcraft";
}

bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::optional<Bytes> readFilePrefix(const std::filesystem::path& file, std::uint64_t maxBytes) {
  FileDescriptor in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat info {};
  if (in.fd < 0 || ::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  Bytes bytes(size_t(std::min<std::uint64_t>(maxBytes, std::uint64_t(info.st_size))));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(in.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return std::nullopt;
    if (n == 0)
      break;
    done += size_t(n);
  }
  bytes.resize(done);
  return bytes;
}

std::optional<Bytes> readFileBounded(const std::filesystem::path& file, std::uint64_t maxBytes,
                                     std::string* why) {
  FileDescriptor in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) {
    setWhy(why, errnoText("cannot open"));
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    setWhy(why, "not a regular file");
    return std::nullopt;
  }
  if (std::uint64_t(info.st_size) > maxBytes) {
    setWhy(why, "larger than " + std::to_string(maxBytes) + " bytes");
    return std::nullopt;
  }
  Bytes bytes(size_t(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(in.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      setWhy(why, errnoText("cannot read"));
      return std::nullopt;
    }
    if (n == 0)
      break; // the file shrank while being read: keep what is there
    done += size_t(n);
  }
  bytes.resize(done);
  return bytes;
}

bool writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                         std::string* why) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  FileDescriptor out{::mkstemp(pattern.data())};
  if (out.fd < 0) {
    setWhy(why, errnoText("cannot create a temporary file"));
    return false;
  }
  const auto fail = [&](const std::string& text) {
    ::unlink(pattern.c_str());
    setWhy(why, text);
    return false;
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(out.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return fail(errnoText("cannot write"));
    done += size_t(n);
  }
  // mkstemp makes the file private; documents get the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(out.fd, 0666 & ~mask) != 0 || ::fsync(out.fd) != 0)
    return fail(errnoText("cannot flush"));
  if (::close(out.fd) != 0) {
    out.fd = -1;
    return fail(errnoText("cannot close"));
  }
  out.fd = -1;
  if (::rename(pattern.c_str(), file.c_str()) != 0)
    return fail(errnoText("cannot rename"));
  FileDescriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0)
    ::fsync(dir.fd); // makes the rename itself durable; failure here loses nothing written
  return true;
}

bool moveToTrash(const std::filesystem::path& item, std::string* why) {
  GFile* file = g_file_new_for_path(item.c_str());
  GError* error = nullptr;
  const bool moved = g_file_trash(file, nullptr, &error);
  if (!moved) {
    setWhy(why, error ? error->message : "the trash refused the item");
    if (error)
      g_error_free(error);
  }
  g_object_unref(file);
  return moved;
}

} // namespace storage
