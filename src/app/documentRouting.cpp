/*
 * Classifies a path by its kind on disk, its extension and its file type, and maps the icon-file
 * routes to the type identifier the viewer reads them as. refusalReason builds on routeForFile:
 * for icon files it reads the file and reports why the read failed.
 */
#include "app/documentRouting.h"

#include "iconfile/iconFileTypes.h"
#include "iconfile/iconReader.h"

#include <algorithm>
#include <system_error>

documentRoute routeForFile(const std::filesystem::path& file) {
  std::error_code ec;
  // status follows symlinks; any error, such as a missing file, routes the path to ignored.
  const auto status = std::filesystem::status(file, ec);
  if (ec)
    return documentRoute::ignored;
  if (std::filesystem::is_directory(status)) {
    // A package: named as a document, or holding a document's main dictionary.
    const bool named = iconFileTypes::sigilcraft().matchesExtension(
        file.filename().empty() ? file.parent_path() : file);
    // ec is reused here; when this call fails, is_regular_file returns false.
    const bool holdsModel = std::filesystem::is_regular_file(file / "mainData.plist", ec);
    return named || holdsModel ? documentRoute::designDocument : documentRoute::ignored;
  }
  if (!std::filesystem::is_regular_file(status))
    return documentRoute::ignored;
  const std::string type = iconFileTypes::typeIdentifierForFile(file);
  if (type == iconFileTypes::icns().UTI)
    return documentRoute::icnsFile;
  if (type == iconFileTypes::WindowsIconFile().UTI)
    return documentRoute::icoFile;
  return documentRoute::ignored;
}

std::string viewerTypeIdentifier(documentRoute route) {
  switch (route) {
  case documentRoute::icnsFile:
    return iconFileTypes::icns().UTI;
  case documentRoute::icoFile:
    return iconFileTypes::WindowsIconFile().UTI;
  default:
    return {};
  }
}

std::string refusalReason(const std::filesystem::path& file) {
  const documentRoute route = routeForFile(file);
  switch (route) {
  case documentRoute::designDocument:
    return {};
  case documentRoute::icnsFile:
  case documentRoute::icoFile: {
    iconReader::Alert alert;
    // Icon files are read in full here, so a damaged file is refused even though its extension
    // matches.
    if (iconReader::readFile(file, viewerTypeIdentifier(route), &alert))
      return {};
    std::string reason = alert.informativeText;
    // Newlines are flattened so that the reason fits on one error line; an empty alert text gets a
    // fixed fallback.
    std::replace(reason.begin(), reason.end(), '\n', ' ');
    return reason.empty() ? "the icon file cannot be read" : reason;
  }
  case documentRoute::ignored:
    break;
  }
  // An error from exists counts as "no such file".
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    return "no such file";
  return "not a Sigilcraft document, .icns or .ico file";
}
