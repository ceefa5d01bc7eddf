#pragma once

#include "base/Value.h"
#include "ui/sheet.h"

#include <QCoreApplication>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Everything a document window asks the user or shows outside itself. The window fills each
// member with its own dialog, as a sheet of itself; tests replace them to answer without a
// dialog. An empty answer (nullopt) is Cancel.
struct editorQuestions {
  // A message or a question in a sheet of the window.
  std::function<sheetAnswer(const sheetRequest& request)> presentSheet;
  // The save panel for a document, given the suggested file name.
  std::function<std::optional<std::filesystem::path>(const QString& suggestedName)> askSaveLocation;
  // The folder a build writes into.
  std::function<std::optional<std::filesystem::path>()> askBuildFolder;
  // The one file of a one-file build, given the suggested name and the file type's filter.
  std::function<std::optional<std::filesystem::path>(const QString& suggestedName,
                                                     const QString& filter)>
      askBuildFile;
  // The folder "Apply selected icon to a folder..." puts the icon on.
  std::function<std::optional<std::filesystem::path>()> askApplyFolder;
  // The bitmap export's save panel: given the settings it shows (nil the first time) and the
  // suggested name, the chosen file and the panel's settings.
  std::function<std::optional<std::pair<std::filesystem::path, DictionaryPtr>>(
      const DictionaryPtr& settings, const QString& suggestedName)>
      askBitmapFile;
  // The open panel for a layer's image.
  std::function<std::optional<std::filesystem::path>()> askImageFile;
  // Shows items in the file manager.
  std::function<void(const std::vector<std::filesystem::path>& items)> revealItems;

  // A message with an OK button only.
  void tell(const QString& message, const QString& explanation = {}) const {
    sheetRequest request;
    request.message = message;
    request.explanation = explanation;
    request.actionCaption = QCoreApplication::translate("DocumentWindow", "OK");
    request.showCancel = false;
    if (presentSheet)
      presentSheet(request);
  }
  // The answer, or Cancel when nothing can ask.
  sheetAnswer ask(const sheetRequest& request) const {
    return presentSheet ? presentSheet(request) : sheetAnswer::cancel;
  }
};
