#pragma once

#include "base/Error.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What the Linux desktop offers for files, reached through GIO and D-Bus: the custom icon a
// file manager shows for a file or folder, the description of an item's kind, showing items
// in the file manager, and touching an item so that file managers look at it again. Safe to
// call from any thread; nothing here goes through a shell.
namespace desktopServices {

// The GIO attribute file managers read a file's or folder's own icon from.
inline constexpr const char* kCustomIconAttribute = "metadata::custom-icon";

// Sets the item's custom icon to the picture file (stored as its file: URI). Without a
// desktop session (no metadata service on the session bus) GIO answers "not supported": that
// is ErrorCode::Unsupported; other refusals are ErrorCode::Io. The error's message is GIO's.
Result<void> setCustomIcon(const std::filesystem::path& item, const std::filesystem::path& picture);
// The URI the attribute holds; empty when none is set or it cannot be read.
std::string customIcon(const std::filesystem::path& item);

// How the desktop names the item's kind in a sentence: "folder", "disk", or the description
// of a file's content type ("PDF document"); "file" when nothing better is known.
std::string kindDescription(const std::filesystem::path& item, bool isFolder, bool isDisk);

// Whether the folder is the root of a mounted file system (its device differs from its
// parent's, or it is "/").
bool isMountRoot(const std::filesystem::path& folder);

// Sets the item's access and modification times to now (utimensat, following a link), so
// that file managers refresh its icon. An Io error when the system refuses.
Result<void> touchItem(const std::filesystem::path& item);

// Shows the items, selected, in the desktop's file manager: one ShowItems call of
// org.freedesktop.FileManager1 on the session bus. When no file manager answers, each folder
// holding them is opened with `open` (default: the desktop's default application for
// folders). False when nothing was shown.
bool revealItems(const std::vector<std::filesystem::path>& items,
                 const std::function<bool(const std::filesystem::path& folder)>& open = {});

// The file: URI of a path (percent-encoded).
std::string fileURI(const std::filesystem::path& path);
// The absolute, normalised path without a trailing separator ("/media/stick/" names the
// folder "stick").
std::filesystem::path cleanPath(const std::filesystem::path& path);

} // namespace desktopServices
