/*
 * Implements the storage helpers declared in storageFiles.h. The functions stand alone and share
 * no state: the per-user data folder from XDG_DATA_HOME or the home folder, the plain-name test,
 * reads that pass size bounds and link handling to fileRead, and moving items to the trash through
 * GIO's g_file_trash.
 */
#include "storage/storageFiles.h"

#include "base/FileDescriptor.h"
#include "base/readFile.h"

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
  // The two-character view includes the NUL, so both "/" and NUL are searched for; a plain "/\0"
  // literal would stop at the NUL and search for "/" alone.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::optional<Bytes> readFilePrefix(const std::filesystem::path& file, std::uint64_t maxBytes) {
  auto bytes = fileRead::readRegularFilePrefix(file, maxBytes);
  if (!bytes)
    return std::nullopt;
  return std::move(*bytes);
}

Result<Bytes> readFileBounded(const std::filesystem::path& file, std::uint64_t maxBytes,
                              fileRead::Links links) {
  return fileRead::readRegularFile(file, maxBytes, links, kReadWhere);
}

Result<void> moveToTrash(const std::filesystem::path& item) {
  GFile* file = g_file_new_for_path(item.c_str());
  GError* error = nullptr;
  const bool moved = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (moved)
    return {};
  // The GError's message is copied into the Error before the GError is freed, so the returned
  // failure never refers to freed text.
  Error failure{ErrorCode::Io, "storage.moveToTrash",
                error ? error->message : "the trash refused the item", item.string()};
  if (error)
    g_error_free(error);
  return failure;
}

} // namespace storage
