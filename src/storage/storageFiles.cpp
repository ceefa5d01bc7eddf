#include "storage/storageFiles.h"

#include "base/FileDescriptor.h"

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

constexpr const char* kReadWhere = "storage.readFileBounded";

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

Result<Bytes> readFileBounded(const std::filesystem::path& file, std::uint64_t maxBytes) {
  FileDescriptor in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0)
    return ioError(kReadWhere, file.string(), errno, "cannot open");
  struct stat info {};
  if (::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode))
    return Error{ErrorCode::Unsupported, kReadWhere, "not a regular file", file.string()};
  if (std::uint64_t(info.st_size) > maxBytes)
    return Error{ErrorCode::TooLarge, kReadWhere,
                 "larger than " + std::to_string(maxBytes) + " bytes", file.string()};
  Bytes bytes(size_t(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(in.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return ioError(kReadWhere, file.string(), errno, "cannot read");
    if (n == 0)
      break; // the file shrank while being read: keep what is there
    done += size_t(n);
  }
  bytes.resize(done);
  return bytes;
}

Result<void> moveToTrash(const std::filesystem::path& item) {
  GFile* file = g_file_new_for_path(item.c_str());
  GError* error = nullptr;
  const bool moved = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (moved)
    return {};
  Error failure{ErrorCode::Io, "storage.moveToTrash",
                error ? error->message : "the trash refused the item", item.string()};
  if (error)
    g_error_free(error);
  return failure;
}

} // namespace storage
