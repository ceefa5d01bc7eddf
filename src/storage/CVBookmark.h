#pragma once

#include "base/Value.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class SSBToken;

// A persistent reference to a file the user chose. The data records the file's absolute path
// and its identity when the reference was made (device, inode, size, modification and status
// change times), so that resolving can tell whether the file there is still the same one.
//
// Saved text form: "cvbookmark:" followed by the data in upper-case hexadecimal.
class CVBookmark {
public:
  // Option bits as callers pass them; the security-scope ones are recorded in the data but
  // grant nothing on this platform (files are reachable by path).
  static constexpr std::int64_t kResolveWithSecurityScope = 1024;
  static constexpr std::int64_t kCreateWithSecurityScope = 2048;
  static constexpr std::int64_t kCreateSecurityScopeReadOnly = 4096;
  // When true, creation adds 2048 and resolution adds 1024 to the options given.
  static bool useSecurityScopedBookmarks;

  // Makes the data for the file. On failure `bookmarkData` stays empty and `error` says why.
  CVBookmark(const std::filesystem::path& file, std::int64_t options);
  // From the saved text form; text without the prefix is taken byte for byte as the data.
  explicit CVBookmark(const std::string& savedText);

  // Form 0: the saved text form; form 1: the raw data as a byte string; otherwise, or without
  // data, empty.
  std::string saveData(int form = 0) const;

  // Resolves and returns the file, or nullopt (with `error` set).
  std::optional<std::filesystem::path> folderitemValue(std::int64_t options = 0);
  // Resolves and returns an access token, or nil when the reference cannot be resolved.
  std::unique_ptr<SSBToken> startAccessing(const std::string& methodName, std::int64_t options = 0);
  // Resolves first; empty when the reference cannot be resolved.
  std::string path();
  std::string name();

  const std::optional<Bytes>& bookmarkData() const { return mbookmarkData; }
  const std::string& error() const { return merror; }
  // The file at the recorded path is not the one recorded (replaced, or changed since).
  bool isStale() const { return misStale; }
  // Of a stale reference: another file now has the recorded path (not the recorded one edited).
  bool isReplaced() const { return misReplaced; }
  // When the recorded path is gone: the file the data records, renamed within its folder, if
  // it is still there (same device and inode). Looks at the folder's entries only, at most
  // kMovedScanLimit of them.
  std::optional<std::filesystem::path> movedTo() const;
  static constexpr int kMovedScanLimit = 20000;
  std::int64_t creationOptions() const { return mcreationOptions; }

  // Resolving: keeps a file that is still reachable, else checks the data against the file
  // system. False with `error` set when there is no data, the data is damaged, or the file
  // is gone.
  bool restoreURL(std::int64_t options);

private:
  std::optional<std::filesystem::path> mhandle;
  std::optional<Bytes> mbookmarkData;
  std::string merror;
  bool misStale = false;
  bool misReplaced = false;
  std::int64_t mcreationOptions = 0;
};

// Holds access to a resolved file for as long as it lives.
class SSBToken {
public:
  SSBToken(std::filesystem::path url, bool gained, std::string caller)
      : URLRef(std::move(url)), accessGained(gained), methodName(std::move(caller)) {}
  const std::filesystem::path URLRef;
  const bool accessGained;
  const std::string methodName;
};
