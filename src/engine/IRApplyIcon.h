#pragma once

#include "base/Error.h"
#include "base/LocalText.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DKPicture;
class IRDocument;
class IRRenderingOptions;
class IRTargetDescription;

// Puts a target's design on an existing file, folder or disk as the icon the desktop shows
// for it, without a window:
// - a file or folder: the GIO attribute "metadata::custom-icon" names a PNG of the design
//   kept where it lasts (a hidden file inside a folder; for a file, one in the user's data
//   folder); a folder also gets the Icon= line of its ".directory". Either is enough.
// - a disk (the root of a mounted file system): ".VolumeIcon.icns" (read by Macs), an ".ico"
//   named by autorun.inf's icon= (Windows) and ".xdg-volume-info" with IconFile= (Linux file
//   managers), the same icon in all three.
// New files are written atomically before anything old is removed; a failure puts back every
// file it replaced and leaves the item as it was.
class IRApplyIcon {
public:
  struct result {
    bool applied = false;
    // When not applied: the message for the user (one of the texts below).
    std::string message;
    bool isFolder = false;
    bool isDisk = false;
    // The GIO attribute took; otherwise why not (GIO's words).
    bool customIconSet = false;
    std::string customIconProblem;
    // The attribute could not be set because nothing serves the desktop's file metadata (no
    // session bus, or no metadata daemon on it), rather than for the item itself.
    bool customIconUnavailable = false;
    // Folders: the Icon= line of ".directory" was written.
    bool directoryEntrySet = false;
    // Files written, then stale files of other systems' custom icons removed, in order.
    std::vector<std::filesystem::path> written;
    std::vector<std::filesystem::path> removed;
  };

  struct settings {
    // Whether a folder is a disk (default: the root of a mounted file system).
    std::function<bool(const std::filesystem::path& folder)> isDisk;
    // Where the PNGs of files' icons are kept (default: "Custom Icons" in the application's
    // data folder).
    std::filesystem::path fileIconFolder;
    // Renders one image (default: the renderer).
    std::function<Result<std::shared_ptr<DKPicture>>(IRRenderingOptions& options)> createPicture;
    // Sets the GIO attribute (default: desktopServices::setCustomIcon).
    std::function<Result<void>(const std::filesystem::path& item,
                               const std::filesystem::path& picture)>
        setCustomIcon;
  };

  // The images of an applied icon: ICNS type, pixels (square) and dpi, 512 down to 16.
  struct image {
    const char* id;
    int pixels;
    int dpi;
  };
  static const std::vector<image>& imageList();

  // Applies the target's icon (rendered from `document`) to the item. A locked or unwritable
  // item and an application bundle are refused before anything is rendered.
  static result applyIconToFile(IRDocument& document, const std::filesystem::path& item,
                                const std::shared_ptr<IRTargetDescription>& target,
                                const settings& options = {});

  // Names of the files this writes.
  static constexpr const char* kFolderIconFile = ".folder-icon.png";
  static constexpr const char* kDirectoryFile = ".directory";
  static constexpr const char* kVolumeICNS = ".VolumeIcon.icns";
  static constexpr const char* kVolumeICO = ".VolumeIcon.ico";
  static constexpr const char* kVolumePNG = ".VolumeIcon.png";
  static constexpr const char* kAutorun = "autorun.inf";
  static constexpr const char* kVolumeInfo = ".xdg-volume-info";

  static constexpr LocalText kApplyErrorMessageLocked{
      "DocumentWindow.kApplyErrorMessageLocked",
      "Unable to apply the icon to the <type> \"<fileName>\" because we can't write data "
      "there.\n\nPlease make sure that you can write to that <type> before trying again."};
  static constexpr LocalText kApplyErrorMessageRejected{
      "DocumentWindow.kApplyErrorMessageRejected",
      "The system refused to let us apply the icon to the <type> \"<fileName>\".\n\nPlease make "
      "sure that you have write ability to that <type> before trying again, the system said: "
      "<error>"};
  static constexpr LocalText kApplyErrorMessageIOException{
      "DocumentWindow.kApplyErrorMessageIOException",
      "Applying the icon to the <type> \"<fileName>\" wasn't completed correctly.\n\nPlease make "
      "sure that you have write ability to that <type> before trying again, we received the "
      "error: <error>"};
  static constexpr LocalText kApplyErrorMessageApplication{
      "DocumentWindow.kApplyErrorMessageApplication",
      "\"<appName>\" doesn't yet support adding icons to existing applications."};
};
