#include "build/IROutputFiles.h"

#include "render/DKPicture.h"
#include "render/ImageCodec.h"
#include "storage/applicationIdentity.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// 0666 less the umask, read without changing the process's umask (other threads may be
// creating files).
mode_t newFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0)
      return mode_t(0666) & ~mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 0644;
}

} // namespace

namespace IROutputFiles {

bool isValidOutputName(std::string_view name) {
  const auto first = name.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return false;
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return false;
  return name != "." && name != "..";
}

DictionaryPtr createMetaData(std::string_view typeIdentifier) {
  if (typeIdentifier != "public.png")
    return nullptr;
  const applicationIdentity& app = applicationIdentity::current();
  return Dictionary::make(
      {{"{PNG}", Dictionary::make({{"Software", app.localizedName + " " + app.versionText}})}});
}

std::optional<Bytes> encodePNG(const DKPicture& picture, const DictionaryPtr& properties) {
  const DKPixelSize size = picture.maximumPixelSize();
  if (size.width <= 0 || size.height <= 0)
    return std::nullopt;
  const std::optional<gfx::Bitmap> bitmap = picture.pictureValue(size.width, size.height);
  if (!bitmap)
    return std::nullopt;
  gfx::PNGEncodeOptions options;
  options.dpi = picture.resolution();
  options.software.clear();
  if (properties)
    if (const Value png = properties->value("{PNG}"); png.isDictionary())
      options.software = png.asDictionary()->value("Software").toString("");
  options.dropAlphaWhenOpaque = true;
  auto encoded = gfx::encodePNG(*bitmap, options);
  if (!encoded)
    return std::nullopt;
  return Bytes(encoded.value().begin(), encoded.value().end());
}

std::string writeFileReplacing(const fs::path& file, const Bytes& bytes) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0)
    return std::strerror(errno);
  const auto fail = [&](int error) {
    ::close(fd);
    ::unlink(pattern.c_str());
    return std::string(std::strerror(error));
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return fail(errno);
    }
    written += std::size_t(n);
  }
  // mkstemp makes the file readable by its owner only; outputs get the usual mode.
  if (::fchmod(fd, newFileMode()) != 0)
    return fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(pattern.c_str());
    return std::strerror(error);
  }
  if (::rename(pattern.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(pattern.c_str());
    return std::strerror(error);
  }
  return {};
}

} // namespace IROutputFiles
