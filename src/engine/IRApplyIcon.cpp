/*
 * Renders the document's icon at eight sizes into ICNS, ICO and PNG data and applies it to a file,
 * folder or disk. applyIconToFile first checks that the item exists, is writable and is not an
 * application, then renders, then picks a path by kind. A disk gets three icon files plus entries
 * in its autorun and volume-info files, a folder gets a PNG and a directory entry, and a plain
 * file gets a hash-named PNG in a shared folder; each path then asks the desktop to set a custom
 * icon. replacedFiles records every file's earlier contents before its first write, so a failing
 * path can call putBack to restore them all. After success, a folder's or disk's stale icon files
 * from other systems are removed and the item is touched.
 */
#include "engine/IRApplyIcon.h"

#include "base/atomicWrite.h"
#include "base/diag.h"
#include "base/readFile.h"
#include "engine/IROutputFiles.h"
#include "engine/desktopEntryFile.h"
#include "engine/desktopServices.h"
#include "iconfile/iconWriter.h"
#include "model/IRDocument.h"
#include "picture/DKPicture.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"
#include "storage/applicationIdentity.h"
#include "storage/storageFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Other systems' custom-icon files a folder may hold; removed once the new icon is in place.
constexpr const char* kStaleFiles[] = {"Icon\r", "._.VolumeIcon.icns", ".DS_Store"};
// Files we replace are read first so that a failure can put them back; a larger one (or a
// link, a folder, a device) is left alone and the apply fails.
constexpr std::uint64_t kMaxReplacedFile = 64u << 20;

// Files written during one apply, each remembered as it was before.
class replacedFiles {
public:
  // Only the first write of a path records what was there (bytes, or nullopt when absent), so
  // putBack restores the state from before the apply even if a path is written twice. An existing
  // file that readRegularFile refuses (too large, a link, not regular) fails the write before
  // anything is changed.
  Result<void> write(const fs::path& file, std::span<const std::uint8_t> bytes) {
    if (!remembered(file)) {
      std::error_code ec;
      const fs::file_status status = fs::symlink_status(file, ec);
      if (fs::exists(status)) {
        auto old = fileRead::readRegularFile(file, kMaxReplacedFile, fileRead::Links::refuse,
                                             "IRApplyIcon.applyIconToFile");
        if (!old)
          return old.error();
        mprevious.emplace_back(file, std::move(*old));
      } else {
        mprevious.emplace_back(file, std::nullopt);
      }
    }
    // Only successful writes are listed in mwritten; a failed write leaves its remembered state in
    // mprevious, so putBack still restores or removes it.
    auto written = writeFileAtomically(file, bytes, AtomicWriteMode::keepExisting);
    if (written)
      mwritten.push_back(file);
    return written;
  }
  // What a file holds now when it is a regular file we may replace; empty when absent.
  Result<std::string> text(const fs::path& file) const {
    // A missing file reads as empty text, so editEntry builds a new file from nothing. The read
    // uses the same size and link limits as write.
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec)))
      return std::string();
    auto bytes = fileRead::readRegularFile(file, kMaxReplacedFile, fileRead::Links::refuse,
                                           "IRApplyIcon.applyIconToFile");
    if (!bytes)
      return bytes.error();
    return std::string(bytes->begin(), bytes->end());
  }
  // Every file back as it was, the last written first.
  void putBack() {
    // Walks backwards, so the earliest state of each file is what remains. A file that did not
    // exist is removed. A failed restore is only logged, and the loop goes on with the rest.
    for (auto it = mprevious.rbegin(); it != mprevious.rend(); ++it) {
      std::error_code ec;
      if (it->second) {
        if (const auto restored =
                writeFileAtomically(it->first, *it->second, AtomicWriteMode::keepExisting);
            !restored)
          diag::log("IRApplyIcon.applyIconToFile unable to put back " + restored.error().text());
      } else {
        fs::remove(it->first, ec);
      }
    }
    // Cleared so that a failed apply reports no written files in result::written.
    mwritten.clear();
  }
  const std::vector<fs::path>& written() const { return mwritten; }

private:
  // Linear scan; one apply writes at most five files.
  bool remembered(const fs::path& file) const {
    for (const auto& [path, bytes] : mprevious)
      if (path == file)
        return true;
    return false;
  }
  std::vector<std::pair<fs::path, std::optional<Bytes>>> mprevious;
  std::vector<fs::path> mwritten;
};

struct renderedIcon {
  iconWriter icns;
  iconWriter ico;
  // Filled from the first row of imageList, the 512-pixel one.
  Bytes png; // the largest image
};

// One options object is reused for every row: only the area and DPI change, and run variables are
// flushed after each picture. settings.createPicture, when set, replaces the renderer. Any row
// that fails to render, draw or encode aborts the whole icon.
Result<renderedIcon> renderIcon(IRDocument& document,
                                const std::shared_ptr<IRTargetDescription>& target,
                                const IRApplyIcon::settings& settings) {
  renderedIcon icon;
  const auto options =
      IRRenderer::prepareOptions(document, IRKeys::renderingMode::build, {0, 0, 512, 512}, 144);
  options->target = target;
  for (const IRApplyIcon::image& row : IRApplyIcon::imageList()) {
    options->iconArea.width = row.pixels;
    options->iconArea.height = row.pixels;
    options->DPI = row.dpi;
    auto picture = settings.createPicture ? settings.createPicture(*options)
                                          : IRRenderer::renderIconToPicture(*options);
    options->flushRunVariables();
    if (!picture)
      return picture.error();
    const std::shared_ptr<DKPicture> rendered = *picture;
    std::optional<gfx::Bitmap> bitmap;
    if (rendered && rendered->isValid())
      bitmap = rendered->pictureValue(row.pixels, row.pixels);
    if (!bitmap)
      return Error(ErrorCode::DrawingFailed, "IRApplyIcon.applyIconToFile",
                   "the image of " + std::to_string(row.pixels) + " pixels could not be drawn");
    auto iconPicture =
        std::make_shared<IconPicture>(IconPicture{std::move(*bitmap), rendered->resolution()});
    // The ICNS gets every row. The ICO gets the 72-dpi rows plus the 64-pixel row, which only
    // exists at 144 dpi. So it holds 256, 128, 64, 32 and 16 pixels.
    icon.icns.setPicture(row.id, iconPicture);
    // One image per pixel size for Windows, the single-density one where there are two.
    if (row.dpi == 72 || row.pixels == 64)
      icon.ico.setPicture(std::to_string(row.pixels), iconPicture);
    // Encoded once, from the first picture, with "public.png" metadata.
    if (icon.png.empty()) {
      auto png = IROutputFiles::encodePNG(*rendered, IROutputFiles::createMetaData("public.png"));
      if (!png)
        return Error(ErrorCode::Io, "IRApplyIcon.applyIconToFile",
                     "the image could not be encoded");
      icon.png = std::move(*png);
    }
  }
  return icon;
}

// Locked: no write permission for anybody, or the immutable or append-only flag; unwritable:
// the system refuses us write access (a read-only disk included).
bool isLockedOrUnwritable(const fs::path& item, const struct stat& status) {
  // 0222 tests the write bits of owner, group and others together. access() then asks the system
  // whether this process may write.
  if ((status.st_mode & 0222) == 0 || access(item.c_str(), W_OK) != 0)
    return true;
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
    return false; // a device or FIFO is never opened
  // O_NONBLOCK and O_NOCTTY keep the open from waiting or taking a terminal. If the file cannot be
  // opened or FS_IOC_GETFLAGS is unsupported, the item counts as not locked.
  const int fd = open(item.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return false;
  int flags = 0;
  const bool known = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  close(fd);
  return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  // Lowers ASCII letters only, so other bytes, including UTF-8, must match exactly; no locale is
  // involved.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

bool hasApplicationExtension(const fs::path& item) {
  // ".APP" and ".App" match as well.
  return sameIgnoringCase(item.extension().string(), ".app");
}

// The name of an existing file in the folder equal to `name` without regard to ASCII case (a
// FAT disk written by Windows may hold "AUTORUN.INF"); `name` itself when there is none.
fs::path caseInsensitiveChild(const fs::path& folder, const std::string& name) {
  // If the folder cannot be listed, the error goes into ec and the result falls back to folder /
  // name.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (sameIgnoringCase(entry.path().filename().string(), name))
      return entry.path();
  }
  return folder / name;
}

std::string hexHash(const std::string& text) {
  // 64-bit FNV-1a over the path's bytes. The loop then writes the low nibble into the last place
  // and shifts, so a hash ending in 0xab gives a string ending in "ab". The same path always maps
  // to the same picture, so applying again overwrites it.
  std::uint64_t hash = 14695981039346656037ull; // FNV-1a
  for (const unsigned char c : text)
    hash = (hash ^ c) * 1099511628211ull;
  static const char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4)
    out[std::size_t(i)] = digits[hash & 15];
  return out;
}

Result<void> editEntry(replacedFiles& files, const fs::path& file, std::string_view group,
                       std::string_view key, const std::string& value, bool ignoreCase,
                       std::string_view newline) {
  // Both the read and the write go through files, so the edited file is remembered and can be put
  // back.
  auto text = files.text(file);
  if (!text)
    return text.error();
  const std::string edited =
      desktopEntryFile::setEntry(*text, group, key, value, ignoreCase, newline);
  return files.write(
      file, std::span(reinterpret_cast<const std::uint8_t*>(edited.data()), edited.size()));
}

struct texts {
  std::string type;
  std::string name;
  // Tokens are replaced in turn: <type>, then <fileName>, then <error>, which stays empty when no
  // error is given.
  std::string say(const LocalText& text, const std::string& error = {}) const {
    std::string out = replaceToken(localized(text), "<type>", type);
    out = replaceToken(std::move(out), "<fileName>", name);
    return replaceToken(std::move(out), "<error>", error);
  }
};

// The three files of a disk; the GIO attribute on its root is a bonus.
bool applyToDisk(const fs::path& root, renderedIcon& icon, replacedFiles& files,
                 const IRApplyIcon::settings& settings, const texts& say, IRApplyIcon::result& r) {
  // The writes are chained through done, so the first failure skips the rest and putBack restores
  // whatever was written.
  const Bytes icns = icon.icns.createICNSData();
  const Bytes ico = icon.ico.createICOData();
  Result<void> done = files.write(root / IRApplyIcon::kVolumeICNS, icns);
  if (done)
    done = files.write(root / IRApplyIcon::kVolumeICO, ico);
  if (done)
    done = files.write(root / IRApplyIcon::kVolumePNG, icon.png);
  if (done)
    done = editEntry(files, caseInsensitiveChild(root, IRApplyIcon::kAutorun), "autorun", "icon",
                     IRApplyIcon::kVolumeICO, true, "\r\n");
  if (done)
    done = editEntry(files, root / IRApplyIcon::kVolumeInfo, "Volume Info", "IconFile",
                     IRApplyIcon::kVolumePNG, false, "\n");
  if (!done) {
    files.putBack();
    r.message = say.say(IRApplyIcon::kApplyErrorMessageIOException, done.error().text());
    return false;
  }
  // Once the files are in place, a failure here does not fail the apply; it is only recorded.
  // Unsupported marks the attribute as unavailable rather than refused.
  const auto set = settings.setCustomIcon(root, root / IRApplyIcon::kVolumePNG);
  r.customIconSet = set.ok();
  if (!set) {
    r.customIconProblem = set.error().message;
    r.customIconUnavailable = set.error().code == ErrorCode::Unsupported;
  }
  return true;
}

// The apply succeeds if either the directory entry or the custom icon is set. Only when both fail
// are the files put back. In that case entry and set both hold errors, which the message joins.
bool applyToFolder(const fs::path& folder, renderedIcon& icon, replacedFiles& files,
                   const IRApplyIcon::settings& settings, const texts& say,
                   IRApplyIcon::result& r) {
  const fs::path picture = folder / IRApplyIcon::kFolderIconFile;
  if (const auto written = files.write(picture, icon.png); !written) {
    r.message = say.say(IRApplyIcon::kApplyErrorMessageIOException, written.error().text());
    return false;
  }
  const auto entry = editEntry(files, folder / IRApplyIcon::kDirectoryFile, "Desktop Entry", "Icon",
                               std::string("./") + IRApplyIcon::kFolderIconFile, false, "\n");
  r.directoryEntrySet = entry.ok();
  const auto set = settings.setCustomIcon(folder, picture);
  r.customIconSet = set.ok();
  if (!set) {
    r.customIconProblem = set.error().message;
    r.customIconUnavailable = set.error().code == ErrorCode::Unsupported;
  }
  if (r.directoryEntrySet || r.customIconSet)
    return true;
  files.putBack();
  r.message = say.say(IRApplyIcon::kApplyErrorMessageIOException,
                      entry.error().text() + "; " + set.error().message);
  return false;
}

bool applyToFile(const fs::path& item, renderedIcon& icon, replacedFiles& files,
                 const IRApplyIcon::settings& settings, const texts& say, IRApplyIcon::result& r) {
  // create_directories errors are ignored; an unusable folder shows up as a failed write of the
  // picture.
  const fs::path folder = settings.fileIconFolder.empty()
                              ? storage::applicationSupportFolder() / "Custom Icons"
                              : settings.fileIconFolder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path picture = folder / (hexHash(item.string()) + ".png");
  if (const auto written = files.write(picture, icon.png); !written) {
    r.message = say.say(IRApplyIcon::kApplyErrorMessageIOException, written.error().text());
    return false;
  }
  // For a plain file the custom icon is the only way to apply it, so its failure puts the picture
  // back and is reported as a rejection.
  const auto set = settings.setCustomIcon(item, picture);
  r.customIconSet = set.ok();
  if (set)
    return true;
  r.customIconProblem = set.error().message;
  r.customIconUnavailable = set.error().code == ErrorCode::Unsupported;
  files.putBack();
  r.message = say.say(IRApplyIcon::kApplyErrorMessageRejected, set.error().message);
  return false;
}

} // namespace

const std::vector<IRApplyIcon::image>& IRApplyIcon::imageList() {
  // Each row holds an ICNS id, a pixel size and a DPI. The largest comes first, which the PNG in
  // renderIcon relies on.
  static const std::vector<image> images{{"ic14", 512, 144}, {"ic08", 256, 72}, {"ic13", 256, 144},
                                         {"ic07", 128, 72},  {"ic12", 64, 144}, {"il32", 32, 72},
                                         {"ic11", 32, 144},  {"is32", 16, 72}};
  return images;
}

IRApplyIcon::result IRApplyIcon::applyIconToFile(IRDocument& document, const fs::path& itemPath,
                                                 const std::shared_ptr<IRTargetDescription>& target,
                                                 const settings& given) {
  // Only a missing target throws; every other failure is returned in result::message with applied
  // left false.
  if (!target)
    throw std::invalid_argument("IRApplyIcon.applyIconToFile: no target");
  // Copied so the default setCustomIcon can be filled in without changing the caller's settings.
  settings options = given;
  if (!options.setCustomIcon)
    options.setCustomIcon = desktopServices::setCustomIcon;

  result r;
  const fs::path item = desktopServices::cleanPath(itemPath);
  texts say;
  // A root path such as "/" has no file name, so the whole path is shown.
  say.name = item.has_relative_path() ? item.filename().string() : item.string();
  struct stat status {};
  // stat follows links. Since the kind is not known yet, the message calls it an "item".
  if (stat(item.c_str(), &status) != 0) {
    say.type = "item";
    r.message = say.say(kApplyErrorMessageIOException, std::strerror(errno));
    return r;
  }
  r.isFolder = S_ISDIR(status.st_mode);
  // Only a folder can be a disk; settings.isDisk overrides the mount-root test.
  r.isDisk =
      r.isFolder && (options.isDisk ? options.isDisk(item) : desktopServices::isMountRoot(item));
  say.type = desktopServices::kindDescription(item, r.isFolder, r.isDisk);
  // Checked before rendering, so a locked item costs no rendering.
  if (isLockedOrUnwritable(item, status)) {
    r.message = say.say(kApplyErrorMessageLocked);
    return r;
  }
  if (hasApplicationExtension(item)) {
    r.message = replaceToken(localized(kApplyErrorMessageApplication), "<appName>",
                             applicationIdentity::current().localizedName);
    return r;
  }

  auto icon = renderIcon(document, target, options);
  if (!icon) {
    r.message = say.say(kApplyErrorMessageIOException, icon.error().text());
    return r;
  }
  replacedFiles files;
  // r.written is taken after the path has run; after a putBack it is empty.
  const bool done = r.isDisk     ? applyToDisk(item, *icon, files, options, say, r)
                    : r.isFolder ? applyToFolder(item, *icon, files, options, say, r)
                                 : applyToFile(item, *icon, files, options, say, r);
  r.written = files.written();
  if (!done)
    return r;
  // Disks count too, since isDisk implies isFolder. A stale file that is absent is skipped
  // silently: remove returns false with no error.
  if (r.isFolder)
    for (const char* stale : kStaleFiles) {
      std::error_code ec;
      if (fs::remove(item / stale, ec))
        r.removed.push_back(item / stale);
      else if (ec)
        diag::log("IRApplyIcon.applyIconToFile unable to remove \"" + (item / stale).string() +
                  "\": " + ec.message());
    }
  // A failed touch is only logged; the icon still counts as applied.
  if (const auto touched = desktopServices::touchItem(item); !touched)
    diag::log("IRApplyIcon.applyIconToFile " + touched.error().text());
  r.applied = true;
  return r;
}
