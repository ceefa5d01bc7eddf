#include "cli/output.h"

#include "render/ImageCodec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

std::string writeFileAtomically(const std::string& path, const void* data, size_t size) {
  const std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty())
    folder = ".";
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0)
    return std::strerror(errno);
  const auto* bytes = static_cast<const unsigned char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      const std::string message = std::strerror(errno);
      ::close(fd);
      ::unlink(pattern.c_str());
      return message;
    }
    done += size_t(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const std::string message = std::strerror(errno);
    ::unlink(pattern.c_str());
    return message;
  }
  // mkstemp makes the file private; a written picture is an ordinary file.
  ::chmod(pattern.c_str(), 0644);
  if (std::rename(pattern.c_str(), path.c_str()) != 0) {
    const std::string message = std::strerror(errno);
    ::unlink(pattern.c_str());
    return message;
  }
  return {};
}

bool writePNG(const gfx::Bitmap& bitmap, const std::string& path, double dpi, std::ostream& err) {
  gfx::PNGEncodeOptions options;
  options.dpi = {dpi, dpi};
  const auto data = gfx::encodePNG(bitmap, options);
  if (!data) {
    err << "sigilcraft: cannot encode '" << path << "' as PNG\n";
    return false;
  }
  const std::string problem = writeFileAtomically(path, data->data(), data->size());
  if (!problem.empty()) {
    err << "sigilcraft: cannot write '" << path << "': " << problem << "\n";
    return false;
  }
  return true;
}
