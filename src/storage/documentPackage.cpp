/*
 * Manages a document package folder: its Info.plist, the PkgInfo file and a text file derived from
 * it, QuickLook images, copying, and moving to the trash. setPackageInfo merges new keys into the
 * stored Info.plist and stamps the running application's identity from applicationIdentity. It
 * rewrites the derived files when that identity changed or the files are missing. Dictionaries go
 * to disk as XML property lists through writeDictionary and come back through readDictionary, and
 * both log under the caller's name.
 */
#include "storage/documentPackage.h"

#include "base/atomicWrite.h"
#include "base/diag.h"
#include "codec/ImageCodec.h"
#include "picture/DKPicture.h"
#include "storage/PropertyList.h"
#include "storage/applicationIdentity.h"
#include "storage/storageFiles.h"

#include <cmath>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::span<const std::uint8_t> asBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The first four characters of the text with "????" appended.
std::string fourCharacterCode(const Value& value) {
  return (value.toString("") + "????").substr(0, 4);
}

// Compares canonical paths component by component: folder /a/b holds /a/b and /a/b/c but not
// /a/bc.
bool isInside(const fs::path& item, const fs::path& folder) {
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(item, ec);
  const fs::path b = fs::weakly_canonical(folder, ec);
  auto [end, rest] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end == b.end();
}

// Copies the folder's items one by one; items the listing cannot give are skipped.
bool copyFolder(const fs::path& source, const fs::path& destination) {
  std::error_code ec;
  fs::create_directories(destination, ec);
  // Fails only when the destination cannot be made a folder or the source cannot be listed;
  // per-item errors are logged and the copy goes on.
  if (!fs::is_directory(destination))
    return false;
  fs::directory_iterator it(source, ec), end;
  if (ec)
    return false;
  for (; it != end; it.increment(ec)) {
    if (ec)
      break;
    const fs::path from = it->path();
    const fs::path to = destination / from.filename();
    const fs::file_status status = fs::symlink_status(from, ec);
    if (ec)
      continue;
    // Links are copied as links, replacing whatever sits at the target; subfolders recurse and
    // their result is ignored; other file kinds are skipped.
    if (fs::is_symlink(status)) {
      fs::remove(to, ec);
      fs::copy_symlink(from, to, ec);
    } else if (fs::is_directory(status)) {
      copyFolder(from, to);
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    }
    if (ec)
      diag::log("documentPackage.copyTo unable to copy \"" + from.string() + "\": " + ec.message());
  }
  return true;
}

} // namespace

// With openExisting false, the folder is created when missing (one level, no parents); errors are
// swallowed, so callers check for the folder themselves.
documentPackage::documentPackage(fs::path folder, bool openExisting)
    : mpackageFile(std::move(folder)) {
  std::error_code ec;
  if (!openExisting && !fs::exists(mpackageFile, ec))
    fs::create_directory(mpackageFile, ec);
}

std::shared_ptr<documentPackage> documentPackage::open(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    return nullptr;
  return std::make_shared<documentPackage>(folder, true);
}

std::shared_ptr<documentPackage> documentPackage::create(const fs::path& folder,
                                                         const DictionaryPtr& info) {
  // The constructor creates the folder, and the check that follows catches a failed creation or a
  // non-folder in the way.
  auto package = std::make_shared<documentPackage>(folder, false);
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    return nullptr;
  const DictionaryPtr dict = info ? info : Dictionary::make();
  // These two keys always overwrite whatever info carries.
  dict->set("documentDisplayType", documentFileType::kName);
  dict->set("CFBundlePackageType", documentFileType::kMacTypeCode);
  package->setPackageInfo(dict);
  return package;
}

Result<void> documentPackage::writeDictionary(const Dictionary& dictionary, const fs::path& file,
                                              const std::string& callerName) {
  // A failed conversion takes the file path as its subject when the converter gave none, and
  // nothing is written.
  const auto xml = plist::toXML(dictionary);
  if (!xml) {
    diag::log(callerName + " failed to convert the dictionary to a NSDictionary.");
    diag::log(callerName + " " + xml.error().message);
    Error failure = xml.error();
    if (failure.subject.empty())
      failure.subject = file.string();
    return failure;
  }
  if (auto written = writeFileAtomically(file, asBytes(*xml)); !written) {
    diag::log(callerName + " failed to write the dictionary to disk.");
    diag::log(callerName + " " + written.error().text());
    return written;
  }
  return {};
}

DictionaryPtr documentPackage::readDictionary(const fs::path& file, const std::string& callerName) {
  const auto bytes = storage::readFileBounded(file, plist::kMaxFileBytes, fileRead::Links::refuse);
  if (!bytes) {
    // Errors with code Io give null without a log entry; other errors are logged first.
    if (bytes.error().code != ErrorCode::Io)
      diag::log(callerName + " " + bytes.error().text());
    return nullptr;
  }
  return plist::dictionaryFromBytes(*bytes);
}

DictionaryPtr documentPackage::packageInfo() const {
  return readDictionary(child("Info.plist"), "documentPackage.packageInfo");
}

bool documentPackage::setPackageInfo(const DictionaryPtr& info) {
  // Keys from info overwrite stored ones and keys found only in the file stay; an unreadable
  // Info.plist starts from empty.
  DictionaryPtr current = packageInfo();
  if (!current)
    current = Dictionary::make();
  if (info)
    for (const auto& [key, value] : *info)
      current->set(key, value);

  const applicationIdentity& app = applicationIdentity::current();
  bool changed = false;
  // An empty string removes its key. Any other value is written when the stored one is missing,
  // unequal, or of another kind even though it compares equal. changed records only these creator
  // entries, and the build number keeps only float precision.
  const std::pair<const char*, Value> creator[] = {
      {"CFBundleInfoDictionaryVersion", 6.0},
      {"creatorApplicationBuild", double(float(app.buildNumber))},
      {"creatorApplicationDisplayVersion", app.versionText},
      {"creatorApplicationName", app.localizedName},
      {"CFBundleSignature", app.bundleSignature}};
  for (const auto& [key, value] : creator) {
    if (value.isString() && value.asString().empty()) {
      changed = current->remove(key) || changed;
      continue;
    }
    const Value* stored = current->find(key);
    if (!stored || !(*stored == value) || stored->kind() != value.kind()) {
      current->set(key, value);
      changed = true;
    }
  }
  // Only the Info.plist write decides the return value; failures writing PkgInfo or the text file
  // are only logged.
  const bool written =
      writeDictionary(*current, child("Info.plist"), "documentPackage.setPackageInfo").ok();

  std::error_code ec;
  if (changed || !fs::exists(child("PkgInfo"), ec)) {
    const std::string pkgInfo = fourCharacterCode(current->value("CFBundlePackageType")) +
                                fourCharacterCode(current->value("CFBundleSignature"));
    if (const auto stored = writeFileAtomically(child("PkgInfo"), asBytes(pkgInfo)); !stored)
      diag::log("documentPackage.setPackageInfo " + stored.error().text());
  }
  const std::string textName = current->value("documentDisplayType").toString("") + ".txt";
  // The text file is named from documentDisplayType plus ".txt"; a name that is no plain file
  // name, or an empty type, is logged and nothing is written.
  if (!storage::isPlainFileName(textName) || textName == ".txt") {
    diag::log("documentPackage.setPackageInfo the document type name is not a file name: \"" +
              textName + "\"");
  } else if (changed || !fs::exists(child(textName), ec)) {
    // For example "Made with Sigilcraft 0.1.0", with the web address on a second line when one is
    // set.
    std::string text = "Made with " + app.localizedName + " " + app.versionText;
    if (!app.productWebAddress.empty())
      text += "\n" + app.productWebAddress;
    if (const auto stored = writeFileAtomically(child(textName), asBytes(text)); !stored)
      diag::log("documentPackage.setPackageInfo " + stored.error().text());
  }
  return written;
}

Result<void> documentPackage::deletePackage() const {
  return storage::moveToTrash(mpackageFile);
}

std::string documentPackage::displayName(const fs::path& file) {
  // "/x/My.sigilcraft/" has an empty file name, so the parent's name is used and "My" comes back;
  // "notes.txt" is returned as it is.
  const fs::path name = file.filename().empty() ? file.parent_path().filename() : file.filename();
  if (name.extension() == std::string(".") + documentFileType::kExtension)
    return name.stem().string();
  return name.string();
}

fs::path documentPackage::withDocumentExtension(const fs::path& file) {
  const std::string extension = std::string(".") + documentFileType::kExtension;
  const fs::path named = file.filename().empty() ? file.parent_path() : file;
  // "/x/Doc" and "/x/Doc/" both become "/x/Doc.sigilcraft"; a path that already has the extension,
  // or an empty path, comes back unchanged, trailing slash included.
  if (named.empty() || named.extension() == extension)
    return file;
  fs::path out = named;
  out += extension;
  return out;
}

std::shared_ptr<documentPackage> documentPackage::copyTo(const fs::path& destination) const {
  // A destination inside the package is refused, since the copy would be written into the folder
  // being listed.
  if (isInside(destination, mpackageFile)) {
    diag::log("documentPackage.copyTo the destination lies inside the package: \"" +
              destination.string() + "\"");
    return nullptr;
  }
  if (!copyFolder(mpackageFile, destination))
    return nullptr;
  return std::make_shared<documentPackage>(destination, true);
}

std::string documentPackage::preferredExtension(const std::string& typeIdentifier) {
  // Any other type gives an empty extension, which makes writeQuickLook return false before it
  // touches the disk.
  if (typeIdentifier == "public.png")
    return "png";
  if (typeIdentifier == "public.tiff")
    return "tiff";
  if (typeIdentifier == "public.jpeg")
    return "jpeg";
  return "";
}

bool documentPackage::writeQuickLook(const DKPicture& picture, const std::string& typeIdentifier,
                                     double quality, const std::string& baseName) {
  const std::string extension = preferredExtension(typeIdentifier);
  if (extension.empty())
    return false;
  std::error_code ec;
  fs::create_directories(child("QuickLook"), ec);
  // Writes QuickLook/<baseName>.<extension>, such as QuickLook/Thumbnail.png; a failure to create
  // the folder shows up as a failed write.
  return writeImageToDisk(picture, typeIdentifier,
                          child("QuickLook") / (baseName + "." + extension), quality);
}

bool documentPackage::setThumbnail(const DKPicture& picture, const std::string& typeIdentifier,
                                   double quality) {
  return writeQuickLook(picture, typeIdentifier, quality, "Thumbnail");
}

bool documentPackage::setPreview(const DKPicture& picture, const std::string& typeIdentifier,
                                 double quality) {
  return writeQuickLook(picture, typeIdentifier, quality, "Preview");
}

bool documentPackage::writeImageToDisk(const DKPicture& picture, const std::string& typeIdentifier,
                                       const fs::path& file, double quality) {
  const DKPixelSize size = picture.maximumPixelSize();
  // A non-positive side from maximumPixelSize is passed on as -1.
  const auto pixels =
      picture.pictureValue(size.width > 0 ? size.width : -1, size.height > 0 ? size.height : -1);
  if (!pixels)
    return false;
  const gfx::ImageResolution dpi{std::round(picture.resolution().x),
                                 std::round(picture.resolution().y)};
  const applicationIdentity& app = applicationIdentity::current();
  const std::string software = app.localizedName + " " + app.versionText;
  // Starts as an Unsupported error, so an unknown type falls into the encode-failure branch;
  // quality reaches only the JPEG encoder, and the software name only the PNG and TIFF encoders.
  Result<gfx::ByteBuffer> encoded = Error{ErrorCode::Unsupported, typeIdentifier};
  if (typeIdentifier == "public.png")
    encoded = gfx::encodePNG(*pixels, {dpi, software});
  else if (typeIdentifier == "public.tiff")
    encoded = gfx::encodeTIFF(std::span(&*pixels, 1), {dpi, true, software});
  else if (typeIdentifier == "public.jpeg")
    encoded = gfx::encodeJPEG(*pixels, {dpi, quality});
  if (!encoded) {
    diag::log("documentPackage.writeImageToDisk unable to encode \"" + file.string() + "\" as " +
              typeIdentifier);
    return false;
  }
  if (const auto written = writeFileAtomically(file, encoded.value()); !written) {
    diag::log("documentPackage.writeImageToDisk " + written.error().text());
    return false;
  }
  return true;
}
