// Taking images into a document package: from files, from pasted pictures, and the record's
// reference to its source file.
#include "base/atomicWrite.h"
#include "base/diag.h"
#include "base/readFile.h"
#include "codec/ImageCodec.h"
#include "model/IRImageContainer.h"
#include "picture/DKPicture.h"
#include "storage/CVBookmark.h"
#include "storage/derivedPicture.h"
#include "storage/documentPackage.h"
#include "storage/imageStorage.h"
#include "storage/storageFiles.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <span>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The extension a copied file is stored under: its own, else one for its format.
std::string storedExtension(const fs::path& file) {
  // The extension includes its dot, so size > 1 rejects a bare "." and substr drops the dot. For
  // example, "photo.PNG" gives "PNG". A file with no usable extension is named by its first 64
  // bytes: a PNG header gives "png", and an unreadable or unknown file gives "data".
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
  // The record's image count is the index, so each stored image gets a new name; the callers raise
  // the count after a successful write. A name starting with '-' is refused as well.
  const std::string name = record.storedFileName(record.imageCount(), extension);
  if (!storage::isPlainFileName(name) || name.front() == '-') {
    diag::log("imageStorage.setImageFile the image ID cannot name a file: \"" +
              record.value("ID").toString("") + "\"");
    return "";
  }
  return name;
}

} // namespace

namespace {

// A file of the package: read only when it is a regular file there, never through a link.
std::shared_ptr<DKPicture> openPackageFile(const fs::path& file, const std::string& caller) {
  // Reads at most DKPicture::kMaxFileBytes and refuses links. Io errors are returned silently as
  // null, and other errors are logged under `caller`.
  const auto bytes =
      storage::readFileBounded(file, DKPicture::kMaxFileBytes, fileRead::Links::refuse);
  if (!bytes) {
    if (bytes.error().code != ErrorCode::Io)
      diag::log(caller + " " + bytes.error().text());
    return nullptr;
  }
  return DKPicture::openData(*bytes, file.string());
}

} // namespace

// call_once installs the opener a single time, even for concurrent callers; later calls do
// nothing. The opener logs under the undo caller's name.
void imageStorage::installPictureFileOpener() {
  static std::once_flag once;
  std::call_once(once, [] {
    IRImageContainer::setPictureFileOpener([](const fs::path& file) {
      return openPackageFile(file, "IRImageContainer.Event_performUndo");
    });
  });
}

// The name is checked before it is joined to the package folder, so only plain names are read. A
// file that opens but is not a valid picture is logged and gives null.
std::shared_ptr<DKPicture> imageStorage::openStoredImage(const documentPackage& package,
                                                         const std::string& name,
                                                         const std::string& caller) {
  if (!storage::isPlainFileName(name)) {
    diag::log(caller + " the image file name is not a plain file name: \"" + name + "\"");
    return nullptr;
  }
  auto picture = openPackageFile(package.child(name), caller);
  if (!picture || !picture->isValid()) {
    diag::log(caller + " unable to read the image file \"" + name + "\"");
    return nullptr;
  }
  return picture;
}

namespace {

// Whether the file claims to be a picture: a picture format by its first bytes, or an extension
// only pictures carry.
bool claimsPicture(std::span<const std::uint8_t> bytes, const fs::path& file) {
  // Content is checked first, then the extension compared in lower case, so "SCAN.TIF" counts. A
  // file that claims a picture but does not decode is refused rather than drawn as a page.
  if (gfx::sniffImageFormat(bytes) != gfx::ImageFormat::unknown)
    return true;
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  static const char* const kPictureExtensions[] = {
      ".png", ".jpg", ".jpeg", ".jpe",  ".tif", ".tiff", ".gif",  ".bmp",
      ".svg", ".jp2", ".j2k",  ".icns", ".ico", ".webp", ".heic", ".avif"};
  return std::find(std::begin(kPictureExtensions), std::end(kPictureExtensions), extension) !=
         std::end(kPictureExtensions);
}

// The reader's reason a file that claims to be a picture gives none.
std::string undecodableReason(std::span<const std::uint8_t> bytes) {
  // Only PNG, JPEG and TIFF are decoded again to obtain the decoder's message. Other known
  // formats, or a decode that now succeeds, give the generic text. An unknown format reaches this
  // function only through its extension.
  Error error;
  switch (gfx::sniffImageFormat(bytes)) {
  case gfx::ImageFormat::png:
    if (auto decoded = gfx::decodePNG(bytes); !decoded)
      error = decoded.error();
    break;
  case gfx::ImageFormat::jpeg:
    if (auto decoded = gfx::decodeJPEG(bytes); !decoded)
      error = decoded.error();
    break;
  case gfx::ImageFormat::tiff:
    if (auto decoded = gfx::decodeTIFF(bytes); !decoded)
      error = decoded.error();
    break;
  case gfx::ImageFormat::unknown:
    return "its contents are not in a picture format this program reads";
  default:
    break;
  }
  return error.message.empty() ? std::string("it is damaged or in a form this program cannot read")
                               : error.message;
}

} // namespace

// Three outcomes: a readable picture; an error for a file that claims to be a picture but cannot
// be read; or, for any other readable file, documentPage. Read errors are passed through
// unchanged.
Result<imageStorage::chosenPicture> imageStorage::examinePictureFile(const fs::path& file) {
  auto bytes = fileRead::readRegularFile(file, DKPicture::kMaxFileBytes);
  if (!bytes)
    return bytes.error();
  const auto picture = DKPicture::openData(*bytes, file.string());
  if (picture && picture->isValid())
    return chosenPicture::picture;
  if (claimsPicture(*bytes, file))
    return Error{ErrorCode::Corrupt, "imageStorage.examinePictureFile",
                 "The picture cannot be read: " + undecodableReason(*bytes) + ".", file.string()};
  return chosenPicture::documentPage;
}

bool imageStorage::setImageFile(IRImageContainer& record, const std::optional<fs::path>& file,
                                const std::shared_ptr<documentPackage>& package) {
  // No file empties the stored name and clears the record; the result is still false.
  if (!file) {
    record.setValue("bundleFileName", "");
    record.clear();
    return false;
  }
  bool derived = false;
  // Read once: the picture and the stored copy are the same bytes, whatever happens to the
  // file meanwhile; opening never blocks on a FIFO or device.
  auto bytes = fileRead::readRegularFile(*file, DKPicture::kMaxFileBytes);
  auto picture = bytes ? DKPicture::openData(*bytes, file->string()) : nullptr;
  // A file that neither decodes nor claims to be a picture is drawn as a page by derivedPicture
  // and stored as TIFF. A file that claims to be a picture but does not decode fails here.
  if (!picture || !picture->isValid()) {
    if (!bytes || claimsPicture(*bytes, *file))
      return false;
    const auto page = derivedPicture::forFile(*file);
    picture = page ? DKPicture::initWithCGImageRef(*page) : nullptr;
    if (!picture || !picture->isValid())
      return false;
    derived = true;
  }
  // Without a package the picture is only shown. No file is stored, and neither the count nor the
  // name changes.
  if (!package) {
    record.setNSImage(std::move(picture));
    return true;
  }

  const std::string name = nextStoredName(record, derived ? "tiff" : storedExtension(*file));
  if (name.empty())
    return false;
  const fs::path stored = package->child(name);
  std::string why;
  bool written = false;
  // A derived page is encoded as TIFF. Otherwise the bytes already read are copied atomically, so
  // the stored copy matches the picture that was decoded.
  if (derived) {
    written = documentPackage::writeImageToDisk(*picture, "public.tiff", stored, 1);
  } else if (const auto copied = writeFileAtomically(stored, *bytes); copied) {
    written = true;
  } else {
    why = ": " + copied.error().text();
  }
  // A partial file is removed, and the record is left unchanged, as on every earlier failure path.
  if (!written) {
    diag::log("imageStorage.setImageFile unable to store \"" + name + "\" in the package" + why);
    std::error_code ec;
    fs::remove(stored, ec);
    return false;
  }
  record.setNSImage(std::move(picture));
  record.setBundleFolder(package->packageFile());
  // The count rises after the name was taken from the old count. For example, count 2 stores index
  // 2, and the next image gets index 3.
  record.setImageCount(record.imageCount() + 1);
  record.setValue("bundleFileName", name);
  auto reference = std::make_shared<CVBookmark>(*file, CVBookmark::kCreateSecurityScopeReadOnly);
  // The reference is kept only when it produced bookmark data; otherwise the stored bookmark is
  // cleared.
  setBookmark(record, reference->bookmarkData() ? reference : nullptr);
  record.setName(file->filename().string());
  return true;
}

bool imageStorage::setImageFromClipboard(IRImageContainer& record,
                                         const std::shared_ptr<DKPicture>& picture,
                                         const std::shared_ptr<documentPackage>& package) {
  // A pasted picture needs a package, since it has no source file to fall back on.
  if (!picture || !picture->isValid() || !package)
    return false;
  const std::string name = nextStoredName(record, "tiff");
  if (name.empty())
    return false;
  const fs::path stored = package->child(name);
  std::error_code ec;
  // Any file already at this name is removed before the write.
  fs::remove(stored, ec);
  if (!documentPackage::writeImageToDisk(*picture, "public.tiff", stored, 1)) {
    diag::log("imageStorage.setImageFromClipboard unable to store \"" + name + "\" in the package");
    return false;
  }
  record.setNSImage(picture);
  record.setBundleFolder(package->packageFile());
  record.setImageCount(record.imageCount() + 1);
  record.setValue("bundleFileName", name);
  // The title uses the new count. For example, a record with count 0 stores at index 0 and is
  // named "Pasted image-1".
  record.setName("Pasted image-" + std::to_string(record.imageCount()));
  setBookmark(record, nullptr);
  return true;
}

// Built lazily from the stored "bookmark" text; a non-text value leaves the cache null. In the
// code shown, only CVBookmark objects are put in the cache, which the cast relies on.
std::shared_ptr<CVBookmark> imageStorage::bookmark(IRImageContainer& record) {
  if (!record.bookmarkCache) {
    const Value stored = record.value("bookmark");
    if (stored.isString())
      record.bookmarkCache = std::make_shared<CVBookmark>(stored.asString());
  }
  return std::static_pointer_cast<CVBookmark>(record.bookmarkCache);
}

// The cache and the stored text are always set together; a null reference stores empty text.
void imageStorage::setBookmark(IRImageContainer& record, std::shared_ptr<CVBookmark> reference) {
  const std::string text = reference ? reference->saveData(0) : "";
  record.bookmarkCache = std::move(reference);
  record.setBookmarkText(text);
}
