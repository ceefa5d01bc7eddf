#pragma once

#include "base/Value.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <utility>

class QWidget;

// The dialogs of the window's build, apply and export commands, shown as sheets of the
// window. Each returns nothing for Cancel. The window uses them unless a test put its own
// answers in their place.
namespace buildDialogs {

// A folder for a build (action button "Export").
std::optional<std::filesystem::path> askBuildFolder(QWidget* window);
// The one file of a one-file build: `filter` is the file type's name filter, `extension` is
// added when the user leaves it out.
std::optional<std::filesystem::path> askBuildFile(QWidget* window, const QString& suggestedName,
                                                  const QString& filter, const QString& extension);
// A folder to put the current icon on.
std::optional<std::filesystem::path> askApplyFolder(QWidget* window);
// The bitmap export's save panel with its accessory showing `settings` (nil: the defaults):
// the chosen file and the accessory's settings.
std::optional<std::pair<std::filesystem::path, DictionaryPtr>>
askBitmapFile(QWidget* window, const DictionaryPtr& settings, const QString& suggestedName);

QString kCaptionExport();
QString kCaptionApplyFolder();

} // namespace buildDialogs
