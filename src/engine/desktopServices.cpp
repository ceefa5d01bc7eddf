/*
 * Bridges the program to GIO and the session bus for custom icons, kind descriptions, mount
 * checks, touching items and revealing them in a file manager. Three small owners release GLib
 * references, errors and strings when they leave scope, so every early return frees what GIO
 * handed out. Paths go through cleanPath, and fileURI builds on it, so icon values, ShowItems
 * requests and fallback folder launches all carry absolute, normalised paths.
 */
#include "engine/desktopServices.h"

#include "base/diag.h"

#include <gio/gio.h>

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace desktopServices {

namespace {

// Owns one GObject reference.
template <class T>
struct gobjectRef {
  // Not copyable, so each GObject reference is unreffed once, when its owner leaves scope; a null
  // object is skipped.
  T* object = nullptr;
  explicit gobjectRef(T* o) : object(o) {}
  ~gobjectRef() {
    if (object)
      g_object_unref(object);
  }
  gobjectRef(const gobjectRef&) = delete;
  gobjectRef& operator=(const gobjectRef&) = delete;
};

// Filled by passing &error.error to a GIO call; message() gives an empty string when no error was
// set, so log lines stay well formed.
struct gerrorRef {
  GError* error = nullptr;
  ~gerrorRef() {
    if (error)
      g_error_free(error);
  }
  std::string message() const { return error && error->message ? error->message : ""; }
};

struct gcharRef {
  gchar* text = nullptr;
  explicit gcharRef(gchar* t) : text(t) {}
  ~gcharRef() { g_free(text); }
  gcharRef(const gcharRef&) = delete;
  gcharRef& operator=(const gcharRef&) = delete;
};

// Fallback of revealItems: GIO launches the default handler for the folder's file: URI, and GIO's
// message is logged when that fails.
bool openWithDefaultApplication(const fs::path& folder) {
  gerrorRef error;
  const std::string uri = fileURI(folder);
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error.error))
    return true;
  diag::log("desktopServices.revealItems unable to open \"" + folder.string() +
            "\": " + error.message());
  return false;
}

} // namespace

fs::path cleanPath(const fs::path& path) {
  fs::path clean = fs::absolute(path).lexically_normal();
  // lexically_normal keeps a trailing separator as an empty filename; stripping it turns
  // "/media/stick/" into "/media/stick". The has_relative_path test stops at the root, whose
  // parent is itself.
  while (clean.has_relative_path() && clean.filename().empty())
    clean = clean.parent_path();
  return clean;
}

std::string fileURI(const fs::path& path) {
  gcharRef uri(g_filename_to_uri(cleanPath(path).c_str(), nullptr, nullptr));
  return uri.text ? std::string(uri.text) : std::string();
}

Result<void> setCustomIcon(const fs::path& item, const fs::path& picture) {
  gobjectRef<GFile> file(g_file_new_for_path(item.c_str()));
  const std::string uri = fileURI(picture);
  gerrorRef error;
  if (g_file_set_attribute_string(file.object, kCustomIconAttribute, uri.c_str(),
                                  G_FILE_QUERY_INFO_NONE, nullptr, &error.error))
    return {};
  // GIO reports a missing metadata store as not supported, and that case is told apart from other
  // failures.
  const bool unsupported = g_error_matches(error.error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED);
  return Error(unsupported ? ErrorCode::Unsupported : ErrorCode::Io,
               "desktopServices.setCustomIcon", error.message(), item.string());
}

std::string customIcon(const fs::path& item) {
  gobjectRef<GFile> file(g_file_new_for_path(item.c_str()));
  gobjectRef<GFileInfo> info(g_file_query_info(file.object, kCustomIconAttribute,
                                               G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  if (!info.object)
    return {};
  const char* value = g_file_info_get_attribute_string(info.object, kCustomIconAttribute);
  return value ? std::string(value) : std::string();
}

std::string kindDescription(const fs::path& item, bool isFolder, bool isDisk) {
  if (isDisk)
    return "disk";
  if (isFolder)
    return "folder";
  gboolean uncertain = false;
  // The type is guessed from the file name alone, with no data passed, so an uncertain guess falls
  // back to "file" rather than a vague description.
  gcharRef type(g_content_type_guess(item.filename().c_str(), nullptr, 0, &uncertain));
  if (!type.text || uncertain)
    return "file";
  gcharRef description(g_content_type_get_description(type.text));
  return description.text && *description.text ? std::string(description.text) : "file";
}

bool isMountRoot(const fs::path& folder) {
  const fs::path absolute = cleanPath(folder);
  const fs::path parent = absolute.has_relative_path() ? absolute.parent_path() : absolute;
  struct stat self {};
  struct stat above {};
  if (stat(absolute.c_str(), &self) != 0 || stat(parent.c_str(), &above) != 0)
    return false;
  if (self.st_dev != above.st_dev)
    return true;
  return self.st_ino == above.st_ino; // "/" is its own parent
}

Result<void> touchItem(const fs::path& item) {
  // UTIME_NOW in both entries sets access and modification times to the current time.
  const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
  if (utimensat(AT_FDCWD, item.c_str(), now, 0) != 0)
    return ioError("desktopServices.touchItem", item.string(), errno);
  return {};
}

bool revealItems(const std::vector<fs::path>& items,
                 const std::function<bool(const fs::path& folder)>& open) {
  if (items.empty())
    return false;
  gerrorRef error;
  // When the session bus cannot be reached, the code skips straight to the folder fallback and
  // keeps the bus error for the log line.
  if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error.error)) {
    gobjectRef<GDBusConnection> connection(bus);
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (const fs::path& item : items)
      g_variant_builder_add(&uris, "s", fileURI(item).c_str());
    // One call carries every item's URI as an array of strings plus an empty second string; the
    // 5000 ms timeout bounds how long a silent bus keeps the caller waiting.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error.error);
    if (reply) {
      g_variant_unref(reply);
      return true;
    }
  }
  diag::log("desktopServices.revealItems no file manager answered: " + error.message());
  // A set folds items sharing a folder into one open: "/a/x.txt" and "/a/y.txt" open "/a" once,
  // and a root path stands for itself.
  std::set<fs::path> folders;
  for (const fs::path& item : items) {
    const fs::path absolute = cleanPath(item);
    folders.insert(absolute.has_relative_path() ? absolute.parent_path() : absolute);
  }
  bool shown = false;
  for (const fs::path& folder : folders)
    shown = (open ? open(folder) : openWithDefaultApplication(folder)) || shown;
  return shown;
}

} // namespace desktopServices
