/*
 * Makes, stores and resolves a file reference as a binary record of an absolute path plus its stat
 * identity. The path constructor stats the normalized path and encodes it. The text constructor
 * reads hex after the prefix, or else takes the text as raw bytes. restoreURL decodes the data,
 * stats the recorded path again and sets the stale and replaced flags. folderitemValue,
 * startAccessing, path and name all call restoreURL first, and movedTo searches the recorded
 * folder by device and inode.
 */
#include "storage/CVBookmark.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

// Marks the hex text form; the text constructor takes text without it byte for byte.
constexpr std::string_view kPrefix = "cvbookmark:";
constexpr std::string_view kMagic = "SGBK";
constexpr std::uint8_t kVersion = 1;
// decode checks the length field against this before taking any path bytes.
constexpr std::uint32_t kMaxPathBytes = 4096;
// Reported only when a failure left no reason and the matching security-scope bit is set.
constexpr const char* kEntitlementsText =
    "Believe the Entitlements file is missing Security Scoped Bookmark access";

// What the data records about the file.
struct FileIdentity {
  std::string path;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  std::int64_t changedSeconds = 0, changedNanoseconds = 0;
  std::int64_t options = 0;

  // Device and inode identify the file itself, whatever its name or contents; restoreURL uses this
  // to set the replaced flag.
  bool sameFileAs(const FileIdentity& o) const { return device == o.device && inode == o.inode; }
  // Any write, or a change of metadata that moves the status-change time, breaks this match down
  // to the nanosecond.
  bool sameContentAs(const FileIdentity& o) const {
    return size == o.size && modifiedSeconds == o.modifiedSeconds &&
           modifiedNanoseconds == o.modifiedNanoseconds && changedSeconds == o.changedSeconds &&
           changedNanoseconds == o.changedNanoseconds;
  }
};

// stat follows symlinks; on failure `why` reads like "No such file or directory: /a/b". The
// options field stays 0.
std::optional<FileIdentity> identityOf(const std::string& path, std::string& why) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    why = std::string(std::strerror(errno)) + ": " + path;
    return std::nullopt;
  }
  FileIdentity id;
  id.path = path;
  id.device = std::uint64_t(info.st_dev);
  id.inode = std::uint64_t(info.st_ino);
  id.size = std::uint64_t(info.st_size);
  id.modifiedSeconds = info.st_mtim.tv_sec;
  id.modifiedNanoseconds = info.st_mtim.tv_nsec;
  id.changedSeconds = info.st_ctim.tv_sec;
  id.changedNanoseconds = info.st_ctim.tv_nsec;
  return id;
}

// Big-endian: 0x0102 is written as 00 00 00 00 00 00 01 02.
void put64(Bytes& out, std::uint64_t v) {
  for (int i = 7; i >= 0; --i)
    out.push_back(std::uint8_t(v >> (8 * i)));
}

// Layout: 4 magic bytes, 1 version byte, eight 64-bit fields, a 4-byte big-endian path length,
// then the path. That is 73 bytes plus the path, so "/a" gives 75.
Bytes encode(const FileIdentity& id) {
  Bytes out(kMagic.begin(), kMagic.end());
  out.push_back(kVersion);
  put64(out, std::uint64_t(id.options));
  put64(out, id.device);
  put64(out, id.inode);
  put64(out, id.size);
  for (const std::int64_t t :
       {id.modifiedSeconds, id.modifiedNanoseconds, id.changedSeconds, id.changedNanoseconds})
    put64(out, std::uint64_t(t));
  const std::uint32_t length = std::uint32_t(id.path.size());
  for (int i = 3; i >= 0; --i)
    out.push_back(std::uint8_t(length >> (8 * i)));
  out.insert(out.end(), id.path.begin(), id.path.end());
  return out;
}

// Reads only the bytes present; nullopt for anything that is not whole, well-formed data.
std::optional<FileIdentity> decode(const Bytes& data) {
  size_t at = 0;
  // Compares n with the bytes remaining instead of adding it to `at`, so a huge n cannot overflow.
  // `at` never passes the data size.
  const auto take = [&](size_t n) -> const std::uint8_t* {
    if (n > data.size() - at)
      return nullptr;
    const std::uint8_t* p = data.data() + at;
    at += n;
    return p;
  };
  const auto get64 = [&](std::uint64_t& v) {
    const std::uint8_t* p = take(8);
    if (!p)
      return false;
    v = 0;
    for (int i = 0; i < 8; ++i)
      v = (v << 8) | p[i];
    return true;
  };
  // Magic and version byte together; data of any other version is rejected.
  const std::uint8_t* magic = take(kMagic.size() + 1);
  if (!magic || std::memcmp(magic, kMagic.data(), kMagic.size()) != 0 ||
      magic[kMagic.size()] != kVersion)
    return std::nullopt;
  FileIdentity id;
  std::uint64_t fields[8];
  // Fields are read in encode's order, and a short read of any field fails the whole decode.
  for (std::uint64_t& f : fields)
    if (!get64(f))
      return std::nullopt;
  id.options = std::int64_t(fields[0]);
  id.device = fields[1];
  id.inode = fields[2];
  id.size = fields[3];
  id.modifiedSeconds = std::int64_t(fields[4]);
  id.modifiedNanoseconds = std::int64_t(fields[5]);
  id.changedSeconds = std::int64_t(fields[6]);
  id.changedNanoseconds = std::int64_t(fields[7]);
  const std::uint8_t* lengthBytes = take(4);
  if (!lengthBytes)
    return std::nullopt;
  const std::uint32_t length = std::uint32_t(lengthBytes[0]) << 24 |
                               std::uint32_t(lengthBytes[1]) << 16 |
                               std::uint32_t(lengthBytes[2]) << 8 | lengthBytes[3];
  const std::uint8_t* path = length <= kMaxPathBytes ? take(length) : nullptr;
  // Trailing bytes are rejected as well, so the data must be exactly 73 plus `length` bytes.
  if (!path || at != data.size())
    return std::nullopt;
  id.path.assign(reinterpret_cast<const char*>(path), length);
  // The path must be absolute and free of NUL, because it is later handed to stat as a C string.
  if (id.path.empty() || id.path.front() != '/' || id.path.find('\0') != std::string::npos)
    return std::nullopt;
  return id;
}

// Accepts both letter cases, although saveData writes only upper case.
int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

} // namespace

bool CVBookmark::useSecurityScopedBookmarks = true;

CVBookmark::CVBookmark(const std::filesystem::path& file, std::int64_t options) {
  // With the flag set, 2048 is added; for example, options 4096 become 6144.
  const std::int64_t all = options | (useSecurityScopedBookmarks ? kCreateWithSecurityScope : 0);
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  std::string why;
  // lexically_normal turns "/x/./y/../z" into "/x/z". If absolute fails, no stat happens and `why`
  // stays empty.
  auto id = ec ? std::nullopt : identityOf(absolute.lexically_normal().string(), why);
  if (!id) {
    merror = why.empty() && (all & kCreateWithSecurityScope) ? kEntitlementsText : why;
    return;
  }
  id->options = all;
  mcreationOptions = all;
  // The handle is not set here, so the first resolve stats the file again.
  mbookmarkData = encode(*id);
}

CVBookmark::CVBookmark(const std::string& savedText) {
  // This is true only when the text starts with the prefix; shorter text compares unequal.
  if (savedText.compare(0, kPrefix.size(), kPrefix) == 0) {
    const std::string_view hex = std::string_view(savedText).substr(kPrefix.size());
    // The prefix alone leaves neither data nor an error.
    if (hex.empty())
      return; // no data
    if (hex.size() % 2 != 0) {
      merror = "Damaged bookmark text";
      return;
    }
    Bytes data;
    data.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
      const int high = hexValue(hex[i]), low = hexValue(hex[i + 1]);
      if (high < 0 || low < 0) {
        merror = "Damaged bookmark text";
        return;
      }
      // "4A" gives 4*16+10 = 74.
      data.push_back(std::uint8_t(high * 16 + low));
    }
    mbookmarkData = std::move(data);
    return;
  }
  // The older "_bookmark:" form is never written by this program and is not read.
  if (savedText.find("_bookmark:") != std::string::npos || savedText.empty())
    return;
  // Validity is not checked here; decode decides it when resolving.
  mbookmarkData = Bytes(savedText.begin(), savedText.end());
}

std::string CVBookmark::saveData(int form) const {
  if (!mbookmarkData)
    return "";
  if (form == 1)
    return std::string(mbookmarkData->begin(), mbookmarkData->end());
  if (form != 0)
    return "";
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(kPrefix);
  text.reserve(kPrefix.size() + mbookmarkData->size() * 2);
  for (const std::uint8_t b : *mbookmarkData) {
    // The high nibble is written first, matching the text constructor: byte 74 becomes "4A".
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

bool CVBookmark::restoreURL(std::int64_t options) {
  std::string why;
  // A handle that still stats is kept without checking its identity, and the stale and replaced
  // flags keep their last values.
  if (mhandle && identityOf(mhandle->string(), why))
    return true;
  // The handle is dropped before any check, so every failure below leaves none.
  mhandle.reset();
  if (!mbookmarkData) {
    merror = "No bookmark data";
    return false;
  }
  // `all` only chooses the error text; it is not stored or compared.
  const std::int64_t all = options | (useSecurityScopedBookmarks ? kResolveWithSecurityScope : 0);
  const auto recorded = decode(*mbookmarkData);
  if (!recorded) {
    merror = "The bookmark data is damaged";
    return false;
  }
  const auto now = identityOf(recorded->path, why);
  if (!now) {
    merror = why.empty() && (all & kResolveWithSecurityScope) ? kEntitlementsText : why;
    return false;
  }
  // An unchanged file clears both flags; replaced implies stale.
  misReplaced = !recorded->sameFileAs(*now);
  misStale = misReplaced || !recorded->sameContentAs(*now);
  // The recorded path becomes the handle even when it is stale.
  mhandle = recorded->path;
  merror.clear();
  return true;
}

std::optional<std::filesystem::path> CVBookmark::folderitemValue(std::int64_t options) {
  if (!restoreURL(options))
    return std::nullopt;
  return mhandle;
}

std::unique_ptr<SSBToken> CVBookmark::startAccessing(const std::string& methodName,
                                                     std::int64_t options) {
  if (!restoreURL(options))
    return nullptr;
  return std::make_unique<SSBToken>(*mhandle, true, methodName);
}

std::string CVBookmark::path() {
  // Each call resolves, so each may stat the file.
  return restoreURL(0) ? mhandle->string() : "";
}

std::string CVBookmark::name() {
  // "/a/b.txt" gives "b.txt".
  return restoreURL(0) ? mhandle->filename().string() : "";
}

std::optional<std::filesystem::path> CVBookmark::movedTo() const {
  // Works from the data alone, never from the current handle.
  const auto recorded = mbookmarkData ? decode(*mbookmarkData) : std::nullopt;
  if (!recorded)
    return std::nullopt;
  std::string why;
  if (identityOf(recorded->path, why))
    return std::nullopt; // still there: not moved
  // Only the recorded folder itself is searched, not its subfolders.
  const std::filesystem::path folder = std::filesystem::path(recorded->path).parent_path();
  std::error_code ec;
  // A folder of any size is looked through only so far: the reference comes from a document.
  int budget = kMovedScanLimit;
  // At most kMovedScanLimit entries are examined, and any iteration error ends the search.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end && budget-- > 0;
       it.increment(ec)) {
    struct stat info {};
    // lstat does not follow links, so symlinks and non-regular entries are skipped.
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      continue;
    if (std::uint64_t(info.st_dev) == recorded->device &&
        std::uint64_t(info.st_ino) == recorded->inode)
      return it->path();
  }
  return std::nullopt;
}
