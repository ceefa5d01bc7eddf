// Taking images into a document package: from files, from pasted pictures, and the record's
// reference to its source file.
#include "base/diag.h"
#include "model/IRImageContainer.h"
#include "picture/DKPicture.h"
#include "storage/CVBookmark.h"
#include "storage/derivedPicture.h"
#include "storage/documentPackage.h"
#include "storage/imageStorage.h"
#include "storage/storageFiles.h"

#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The extension a copied file is stored under: its own, else one for its format.
std::string storedExtension(const fs::path& file) {
  std::string extension = file.extension().string();
  if (extension.size() > 1 && storage::isPlainFileName(extension))
    return extension.substr(1);
  const auto head = storage::readFilePrefix(file, 64);
  switch (head ? gfx::sniffImageFormat(*head) : gfx::ImageFormat::unknown) {
  case gfx::ImageFormat::png:
    return "png";
  case gfx::ImageFormat::tiff:
    return "tiff";
  case gfx::ImageFormat::jpeg:
    return "jpeg";
  case gfx::ImageFormat::svg:
    return "svg";
  case gfx::ImageFormat::gif:
    return "gif";
  case gfx::ImageFormat::bmp:
    return "bmp";
  case gfx::ImageFormat::jpeg2000:
    return "jp2";
  case gfx::ImageFormat::icns:
    return "icns";
  case gfx::ImageFormat::ico:
    return "ico";
  default:
    return "data";
  }
}

// The next stored name, or empty (logged) when the record's ID cannot be part of a file name.
std::string nextStoredName(const IRImageContainer& record, const std::string& extension) {
  const std::string name = record.storedFileName(record.imageCount(), extension);
  if (!storage::isPlainFileName(name) || name.front() == '-') {
    diag::log("imageStorage.setImageFile the image ID cannot name a file: \"" +
              record.value("ID").toString("") + "\"");
    return "";
  }
  return name;
}

} // namespace

void imageStorage::installPictureFileOpener() {
  static std::once_flag once;
  std::call_once(once, [] {
    IRImageContainer::setPictureFileOpener(
        [](const fs::path& file) { return DKPicture::open(file.string()); });
  });
}

std::shared_ptr<DKPicture> imageStorage::openStoredImage(const documentPackage& package,
                                                         const std::string& name,
                                                         const std::string& caller) {
  if (!storage::isPlainFileName(name)) {
    diag::log(caller + " the image file name is not a plain file name: \"" + name + "\"");
    return nullptr;
  }
  auto picture = DKPicture::open(package.child(name).string());
  if (!picture || !picture->isValid()) {
    diag::log(caller + " unable to read the image file \"" + name + "\"");
    return nullptr;
  }
  return picture;
}

bool imageStorage::setImageFile(IRImageContainer& record, const std::optional<fs::path>& file,
                                const std::shared_ptr<documentPackage>& package) {
  if (!file) {
    record.setValue("bundleFileName", "");
    record.clear();
    return false;
  }
  bool derived = false;
  auto picture = DKPicture::open(file->string());
  if (!picture || !picture->isValid()) {
    const auto page = derivedPicture::forFile(*file);
    picture = page ? DKPicture::initWithCGImageRef(*page) : nullptr;
    if (!picture || !picture->isValid())
      return false;
    derived = true;
  }
  if (!package) {
    record.setNSImage(std::move(picture));
    return true;
  }

  const std::string name = nextStoredName(record, derived ? "tiff" : storedExtension(*file));
  if (name.empty())
    return false;
  const fs::path stored = package->child(name);
  std::error_code ec;
  fs::remove(stored, ec);
  const bool written = derived
                           ? documentPackage::writeImageToDisk(*picture, "public.tiff", stored, 1)
                           : fs::copy_file(*file, stored, ec);
  if (!written) {
    diag::log("imageStorage.setImageFile unable to store \"" + name + "\" in the package" +
              (ec ? ": " + ec.message() : std::string()));
    fs::remove(stored, ec);
    return false;
  }
  record.setNSImage(std::move(picture));
  record.setBundleFolder(package->packageFile());
  record.setImageCount(record.imageCount() + 1);
  record.setValue("bundleFileName", name);
  auto reference = std::make_shared<CVBookmark>(*file, CVBookmark::kCreateSecurityScopeReadOnly);
  setBookmark(record, reference->bookmarkData() ? reference : nullptr);
  record.setName(file->filename().string());
  return true;
}

bool imageStorage::setImageFromClipboard(IRImageContainer& record,
                                         const std::shared_ptr<DKPicture>& picture,
                                         const std::shared_ptr<documentPackage>& package) {
  if (!picture || !picture->isValid() || !package)
    return false;
  const std::string name = nextStoredName(record, "tiff");
  if (name.empty())
    return false;
  const fs::path stored = package->child(name);
  std::error_code ec;
  fs::remove(stored, ec);
  if (!documentPackage::writeImageToDisk(*picture, "public.tiff", stored, 1)) {
    diag::log("imageStorage.setImageFromClipboard unable to store \"" + name + "\" in the package");
    return false;
  }
  record.setNSImage(picture);
  record.setBundleFolder(package->packageFile());
  record.setImageCount(record.imageCount() + 1);
  record.setValue("bundleFileName", name);
  record.setName("Pasted image-" + std::to_string(record.imageCount()));
  setBookmark(record, nullptr);
  return true;
}

std::shared_ptr<CVBookmark> imageStorage::bookmark(IRImageContainer& record) {
  if (!record.bookmarkCache) {
    const Value stored = record.value("bookmark");
    if (stored.isString())
      record.bookmarkCache = std::make_shared<CVBookmark>(stored.asString());
  }
  return std::static_pointer_cast<CVBookmark>(record.bookmarkCache);
}

void imageStorage::setBookmark(IRImageContainer& record, std::shared_ptr<CVBookmark> reference) {
  const std::string text = reference ? reference->saveData(0) : "";
  record.bookmarkCache = std::move(reference);
  record.setBookmarkText(text);
}
