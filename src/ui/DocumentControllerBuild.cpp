// The document controller's builds, applied icons and bitmap exports.
#include "ui/DocumentController.h"

#include "engine/BuildEngine.h"
#include "engine/IRApplyIcon.h"
#include "engine/IRBitmapExport.h"
#include "engine/IRExportOptions.h"
#include "engine/desktopServices.h"
#include "engine/pngQuantiser.h"
#include "model/IRTargetDescription.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace fs = std::filesystem;

namespace {

// The save panel's name filter of a one-file build's type.
QString fileTypeFilter(const std::string& fileType) {
  if (fileType == IRExportOptions::kICNS)
    return DocumentController::tr("Apple icon image (*.icns)");
  if (fileType == IRExportOptions::kIconset)
    return DocumentController::tr("Icon set (*.iconset)");
  // Any other type, unknown ones included, gets the Windows icon filter.
  return DocumentController::tr("Windows icon (*.ico)");
}

} // namespace

// When the questions supply a revealItems hook, it replaces the desktop service entirely;
// otherwise desktopServices reveals the items.
void DocumentController::reveal(const std::vector<fs::path>& items) {
  if (mQuestions.revealItems)
    mQuestions.revealItems(items);
  else
    desktopServices::revealItems(items);
}

// An empty target list does nothing, and startBuild checks for it again.
void DocumentController::buildAllSelected() {
  if (const auto targets = mDocument->targetsToBuild(); !targets.empty())
    startBuild(targets);
}

// Without a current target nothing is built and nothing is asked.
void DocumentController::buildCurrentOnly() {
  if (const auto target = mDocument->currentTarget())
    startBuild({target});
}

void DocumentController::startBuild(
    const std::vector<std::shared_ptr<IRTargetDescription>>& targets) {
  // The engine is shared across builds, so its running state is what keeps a second build out;
  // returning early asks the user nothing.
  if (targets.empty() || (mEngine && mEngine->isRunning()))
    return; // one build at a time; its progress window is in front
  bool isSingleItem = false;
  fs::path destination;
  // Only one target whose export options hold exactly one job with a file type is built into a
  // single file chosen in a save panel. Every other case, zero or several jobs included, leaves
  // job null and fileType empty and goes to the folder panel.
  if (targets.size() == 1) {
    DictionaryArray options = IRExportOptions::exportOptions(*targets.front());
    const DictionaryPtr job = options.size() == 1 ? options.front() : nullptr;
    const std::string fileType = job ? job->value("fileType").toString("") : "";
    if (!fileType.empty()) {
      const std::string extension = IRExportOptions::preferredExtension(fileType);
      // The job's name plus the preferred extension; if that extension is "ico", a job named "App"
      // suggests "App.ico".
      const QString suggested =
          QString::fromStdString(job->value("fileName").toString("") + "." + extension);
      // A missing askBuildFile hook is treated like Cancel in the panel.
      const auto file = mQuestions.askBuildFile
                            ? mQuestions.askBuildFile(suggested, fileTypeFilter(fileType))
                            : std::nullopt;
      if (!file)
        return;
      destination = *file;
      // The extension is appended, not replaced, when it differs: with "ico" expected, "Logo"
      // becomes "Logo.ico" and "Logo.png" becomes "Logo.png.ico".
      if (destination.extension() != "." + extension)
        destination += "." + extension;
      // The chosen name becomes the job's name (kept with the document, not an undo step).
      job->set("fileName", destination.stem().string());
      // The edited job list is written back to the target and the document marked changed, so that
      // the new name is saved with it.
      IRExportOptions::setExportOptions(*targets.front(), options);
      markChanged();
      isSingleItem = true;
    }
  }
  if (!isSingleItem) {
    // A missing askBuildFolder hook cancels the build, like a cancelled panel.
    const auto folder = mQuestions.askBuildFolder ? mQuestions.askBuildFolder() : std::nullopt;
    if (!folder)
      return;
    destination = *folder;
  }
  // Made on the first build only and reused after that.
  if (!mEngine)
    mEngine = std::make_shared<BuildEngine>();
  // The QPointer turns null if the controller is destroyed before a queued reveal is delivered.
  QPointer<DocumentController> self(this);
  // The hook is set again on each start, each time with this controller's guard.
  mEngine->revealItems = [self](const std::vector<fs::path>& items) {
    // Called on the build's thread: the controller's reveal runs on the main thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, items] {
          // Tested on the main thread at delivery, not when the build thread queued the call.
          if (self)
            self->reveal(items);
        },
        Qt::QueuedConnection);
  };
  // When the engine refuses to start, buildStarted is not emitted, so no progress window opens.
  if (!mEngine->start(*mDocument, targets, destination, isSingleItem))
    return;
  emit buildStarted(mEngine);
}

bool DocumentController::applyIconToFile(const fs::path& item,
                                         const std::shared_ptr<IRTargetDescription>& target) {
  // A null target fails without any message to the user.
  if (!target)
    return false;
  // The apply runs on the main thread; the wait cursor is restored before any message, so the
  // dialog does not show a busy cursor.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const IRApplyIcon::result result = IRApplyIcon::applyIconToFile(*mDocument, item, target);
  QGuiApplication::restoreOverrideCursor();
  if (result.applied)
    return true;
  const QString text = QString::fromStdString(result.message);
  // The message is split at its first blank line: "A\n\nB\n\nC" shows "A" with the explanation
  // "B\n\nC". Text without a blank line is all message, with an empty explanation.
  const int split = text.indexOf("\n\n");
  mQuestions.tell(split < 0 ? text : text.left(split), split < 0 ? QString() : text.mid(split + 2));
  return false;
}

void DocumentController::applyToFolder() {
  const auto target = mDocument->currentTarget();
  if (!target)
    return;
  // No hook, or a cancelled panel, does nothing; the folder is revealed only after a successful
  // apply.
  const auto folder = mQuestions.askApplyFolder ? mQuestions.askApplyFolder() : std::nullopt;
  if (folder && applyIconToFile(*folder, target))
    reveal({*folder});
}

void DocumentController::exportAsBitmap() {
  const DictionaryPtr& settings = mDocument->exportBitmapSettings;
  // The name of the last export is suggested again; before any export, or when none was recorded,
  // the document's name is suggested.
  const std::string remembered = settings ? settings->value("suggestedName").toString("") : "";
  const QString suggested =
      remembered.empty() ? documentName() : QString::fromStdString(remembered);
  const auto chosen =
      mQuestions.askBitmapFile ? mQuestions.askBitmapFile(settings, suggested) : std::nullopt;
  if (!chosen)
    return;
  const fs::path file = chosen->first;
  // When the panel gives back no settings, the defaults are kept. The chosen file name, such as
  // "Icon.png", becomes the next suggestion.
  DictionaryPtr kept = chosen->second ? chosen->second : IRBitmapExport::defaultSettings();
  kept->set("suggestedName", file.filename().string());
  // Stored before rendering, so the choices are remembered even if the export then fails.
  mDocument->exportBitmapSettings = kept;
  // After the panel has gone: the rendering may take a moment.
  QTimer::singleShot(16, this, [this, file] {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto saved = IRBitmapExport::exportAsBitmapImage(*mDocument, file, pngQuantiser());
    QGuiApplication::restoreOverrideCursor();
    if (saved) {
      reveal({file});
    } else {
      const QString text =
          QString::fromStdString(IRBitmapExport::unableToSaveMessage(file.filename().string()));
      const int split = text.indexOf("\n\n");
      mQuestions.tell(split < 0 ? text : text.left(split),
                      split < 0 ? QString() : text.mid(split + 2));
    }
    // Emitted on success and on failure alike, carrying which of the two it was.
    emit bitmapExported(saved.ok());
  });
}
