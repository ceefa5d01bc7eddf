/*
 * Helpers for commands that write results or check paths. writeOutputFile passes the bytes to
 * writeFileAtomically in keepExisting mode and puts the file name in front of any error. writePNG
 * encodes a bitmap with the same resolution on both axes and hands the bytes to writeOutputFile.
 * The two checks give the system's text for why a file cannot be read or why a folder cannot take
 * new files, and nothing when there is no problem.
 */
#include "cli/output.h"

#include "base/atomicWrite.h"
#include "codec/ImageCodec.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Result<void> writeOutputFile(const std::filesystem::path& file,
                             std::span<const std::uint8_t> bytes) {
  const auto written = writeFileAtomically(file, bytes, AtomicWriteMode::keepExisting);
  if (written)
    return {};
  Error error = written.error();
  error.message = "cannot write '" + file.string() + "': " + error.message;
  return error;
}

Result<void> writePNG(const gfx::Bitmap& bitmap, const std::filesystem::path& path, double dpi) {
  gfx::PNGEncodeOptions options;
  options.dpi = {dpi, dpi};
  const auto data = gfx::encodePNG(bitmap, options);
  if (!data)
    return Error{data.error().code, data.error().where,
                 "cannot encode '" + path.string() + "' as PNG", path.string()};
  return writeOutputFile(path, *data);
}

// The file is actually opened, not just stat'ed, so a missing file or a denied permission comes
// back as strerror text. If fstat fails, the file is not treated as a folder.
std::optional<std::string> unreadableReason(const std::filesystem::path& file, bool folderAllowed) {
  // Without blocking: a FIFO given as a file must not hang the command.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return std::string(std::strerror(errno));
  struct stat status {};
  const bool folder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  ::close(fd);
  if (folder && !folderAllowed)
    return std::string(std::strerror(EISDIR));
  return std::nullopt;
}

std::optional<std::string> unwritableFolderReason(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec)
    return ec.message();
  // create_directories also succeeds when the folder already exists. access then checks that
  // entries can be added to it (W_OK) and that it can be entered (X_OK).
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return std::string(std::strerror(errno));
  return std::nullopt;
}
