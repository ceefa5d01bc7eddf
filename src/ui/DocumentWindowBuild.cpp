// The document window's build, apply and export commands: the build requests with their save
// or folder dialog and progress window, the export options panels of the target buttons,
// applying the icon to a folder (menu) or to dropped files and folders, and bitmap export.
#include "engine/BuildEngine.h"
#include "engine/IRApplyIcon.h"
#include "engine/IRBitmapExport.h"
#include "engine/IRExportOptions.h"
#include "engine/desktopServices.h"
#include "engine/pngQuantiser.h"
#include "model/IRDocument.h"
#include "model/IRTargetDescription.h"
#include "ui/DocumentWindow.h"
#include "ui/buildDialogs.h"
#include "ui/buttonPanel.h"
#include "ui/exportOptionsPanel.h"
#include "ui/iconButton.h"
#include "ui/progressWindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace fs = std::filesystem;

namespace {

// The save panel's name filter of a one-file build's type.
QString fileTypeFilter(const std::string& fileType) {
  // Only the ICNS and iconset types have filters of their own; every other file type, including an
  // unknown one, falls through to the Windows icon filter.
  if (fileType == IRExportOptions::kICNS)
    return DocumentWindow::tr("Apple icon image (*.icns)");
  if (fileType == IRExportOptions::kIconset)
    return DocumentWindow::tr("Icon set (*.iconset)");
  return DocumentWindow::tr("Windows icon (*.ico)");
}

// Files and folders dragged from a file manager onto a target button (or the target panel)
// get that target's icon.
class targetDropFilter : public QObject {
public:
  // The filter is parented to the area it watches, so Qt deletes it with that widget; turning on
  // drops for the area lets the drag events reach the filter at all.
  targetDropFilter(QWidget* area, std::function<void(bool)> highlight,
                   std::function<void(const std::vector<fs::path>&)> apply)
      : QObject(area), mhighlight(std::move(highlight)), mapply(std::move(apply)) {
    area->setAcceptDrops(true);
  }

protected:
  // A drag is taken only if it carries at least one local file URL. DragLeave and Drop both clear
  // the highlight. Any event not handled here returns false and goes on to the area as usual.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      if (localItems(drag->mimeData()).empty())
        return false;
      drag->acceptProposedAction();
      mhighlight(true);
      return true;
    }
    case QEvent::DragLeave:
      mhighlight(false);
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // The highlight is cleared before the items are checked, so a drop that is then declined
      // leaves no highlight behind.
      mhighlight(false);
      const auto items = localItems(drop->mimeData());
      if (items.empty())
        return false;
      drop->acceptProposedAction();
      mapply(items);
      return true;
    }
    default:
      return false;
    }
  }

private:
  // Keeps only the URLs that name local files, in their given order. Web links are skipped, and
  // null mime data gives an empty list.
  static std::vector<fs::path> localItems(const QMimeData* data) {
    std::vector<fs::path> items;
    if (data)
      for (const QUrl& url : data->urls())
        if (url.isLocalFile())
          items.emplace_back(url.toLocalFile().toStdString());
    return items;
  }
  std::function<void(bool)> mhighlight;
  std::function<void(const std::vector<fs::path>&)> mapply;
};

} // namespace

// When the window's revealItems hook is set, it is used instead of the desktop service.
void DocumentWindow::reveal(const std::vector<fs::path>& items) {
  if (revealItems)
    revealItems(items);
  else
    desktopServices::revealItems(items);
}

void DocumentWindow::startBuild(const std::vector<std::shared_ptr<IRTargetDescription>>& targets) {
  if (generator && generator->isRunning())
    return; // one build at a time; its progress window is in front
  bool isSingleItem = false;
  fs::path destination;
  // A one-file build happens only when the single target's options hold exactly one job with a
  // non-empty fileType. A target with two jobs, or with none, takes the folder dialog below.
  if (targets.size() == 1) {
    DictionaryArray options = IRExportOptions::exportOptions(*targets.front());
    const DictionaryPtr job = options.size() == 1 ? options.front() : nullptr;
    const std::string fileType = job ? job->value("fileType").toString("") : "";
    if (!fileType.empty()) {
      const std::string extension = IRExportOptions::preferredExtension(fileType);
      // The suggestion is the job's stored name plus the type's extension: for example "App" with
      // "icns" gives "App.icns".
      const QString suggested =
          QString::fromStdString(job->value("fileName").toString("") + "." + extension);
      const QString filter = fileTypeFilter(fileType);
      const auto file = askBuildFile
                            ? askBuildFile(suggested, filter)
                            : buildDialogs::askBuildFile(this, suggested, filter,
                                                         QString::fromStdString(extension));
      // An empty result means the user cancelled, so the method returns with nothing stored or
      // marked.
      if (!file)
        return;
      destination = *file;
      // The extension is appended, not substituted: "Icon" becomes "Icon.icns", and "Icon.png"
      // becomes "Icon.png.icns".
      if (destination.extension() != "." + extension)
        destination += "." + extension;
      // The chosen name becomes the job's name (stored, not an undo step).
      job->set("fileName", destination.stem().string());
      // The job is edited inside the copied options array, so the array must be written back for
      // the new name to reach the target.
      IRExportOptions::setExportOptions(*targets.front(), options);
      markChanged();
      isSingleItem = true;
    }
  }
  if (!isSingleItem) {
    const auto folder = askBuildFolder ? askBuildFolder() : buildDialogs::askBuildFolder(this);
    if (!folder)
      return;
    destination = *folder;
  }
  // The engine is created on the first build and reused afterwards; the running check above keeps
  // builds from overlapping on it.
  if (!generator)
    generator = std::make_shared<BuildEngine>();
  // The guard goes null if the window is destroyed, so a reveal queued after that is dropped
  // instead of calling into a deleted window.
  QPointer<DocumentWindow> self(this);
  generator->revealItems = [self](const std::vector<fs::path>& items) {
    // Called on the build's thread: the window's hook runs on the main thread.
    QMetaObject::invokeMethod(
        qApp,
        [self, items] {
          if (self)
            self->reveal(items);
        },
        Qt::QueuedConnection);
  };
  // If the engine refuses to start, no progress window is shown.
  if (!generator->start(*mDocument, targets, destination, isSingleItem))
    return;
  // The progress window is a child of this window and deletes itself when closed, which is why
  // buildProgressWindow finds it only while it is open.
  auto* progress = new progressWindow(generator, this);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  progress->show();
}

progressWindow* DocumentWindow::buildProgressWindow() const {
  return findChild<progressWindow*>();
}

// A null target fails quietly. Any other failure shows a sheet built from the result's message,
// split at its first blank line: "Can't apply.\n\nFolder locked." gives the message "Can't apply."
// and the explanation "Folder locked." Text without a blank line becomes the whole message.
bool DocumentWindow::applyIconToFile(const fs::path& item,
                                     const std::shared_ptr<IRTargetDescription>& target) {
  if (!target)
    return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const IRApplyIcon::result result = IRApplyIcon::applyIconToFile(*mDocument, item, target);
  QApplication::restoreOverrideCursor();
  if (result.applied)
    return true;
  const QString text = QString::fromStdString(result.message);
  const int split = text.indexOf("\n\n");
  sheetRequest request;
  request.message = split < 0 ? text : text.left(split);
  request.explanation = split < 0 ? QString() : text.mid(split + 2);
  request.actionCaption = tr("OK");
  request.showCancel = false;
  presentSheet(this, request);
  return false;
}

void DocumentWindow::applyToFolderCommand() {
  const auto target = mDocument->currentTarget();
  if (!target)
    return;
  const auto folder = askApplyFolder ? askApplyFolder() : buildDialogs::askApplyFolder(this);
  // The folder is revealed only on success; a failure has already shown its sheet.
  if (folder && applyIconToFile(*folder, target))
    reveal({*folder});
}

void DocumentWindow::wireTargetButton(iconButton* button) {
  // A button whose tag is not a target gets no options marker, handler or drop filter.
  const auto target = std::dynamic_pointer_cast<IRTargetDescription>(button->tag);
  if (!target)
    return;
  // The options marker appears only when an export panel exists for the target's type.
  button->setHasOptions(IRExportPanels::panelFor(std::int64_t(target->type())).has_value());
  connect(button, &iconButton::showOptions, this, [this, button] { showExportOptions(button); });
  button->installEventFilter(new targetDropFilter(
      button, [button](bool on) { button->setDragHighlight(on); },
      [this, target](const std::vector<fs::path>& items) {
        // Each dropped item is applied in turn, so every failure shows its own sheet.
        for (const fs::path& item : items)
          applyIconToFile(item, target);
      }));
  // The panel around the buttons takes drops for the current target (set up once).
  if (mTargetPanel && !mTargetPanel->property("takesIconDrops").toBool()) {
    mTargetPanel->setProperty("takesIconDrops", true);
    mTargetPanel->installEventFilter(new targetDropFilter(
        mTargetPanel, [](bool) {},
        [this](const std::vector<fs::path>& items) {
          // The current target is read again for each item at drop time, not captured when the
          // filter is wired.
          for (const fs::path& item : items)
            applyIconToFile(item, mDocument->currentTarget());
        }));
  }
}

// Returns null when the tag is not a target or no panel exists for it. The button stays locked
// while its panel is open.
exportOptionsPanel* DocumentWindow::showExportOptions(iconButton* button) {
  const auto target = std::dynamic_pointer_cast<IRTargetDescription>(button->tag);
  if (!target)
    return nullptr;
  exportOptionsPanel* panel = exportOptionsPanel::create(target, this);
  if (!panel)
    return nullptr;
  button->setLockButton(true);
  panel->displayScripts(IRExportOptions::exportOptions(*target));
  // The guard covers a button deleted before its panel closes.
  QPointer<iconButton> locked(button);
  connect(panel, &exportOptionsPanel::closed, this, [this, locked] {
    if (locked)
      locked->setLockButton(false);
    // Closing the panel marks the document changed even if nothing was edited.
    markChanged();
    emit menusNeedUpdate();
  });
  panel->showBelow(button, button->optionsButtonRect());
  return panel;
}

void DocumentWindow::exportAsBitmapCommand() {
  const DictionaryPtr& settings = mDocument->exportBitmapSettings;
  // The file name saved from the last export is suggested first; otherwise the document's name is
  // used.
  const std::string remembered = settings ? settings->value("suggestedName").toString("") : "";
  const QString suggested =
      remembered.empty() ? documentName() : QString::fromStdString(remembered);
  const auto chosen = askBitmapFile ? askBitmapFile(settings, suggested)
                                    : buildDialogs::askBitmapFile(this, settings, suggested);
  if (!chosen)
    return;
  const fs::path file = chosen->first;
  // When the dialog returns no settings, defaults are used. The chosen file name is stored in them
  // so the next export suggests it.
  DictionaryPtr kept = chosen->second ? chosen->second : IRBitmapExport::defaultSettings();
  kept->set("suggestedName", file.filename().string());
  mDocument->exportBitmapSettings = kept;
  // After the panel has gone: the rendering may take a moment.
  QTimer::singleShot(16, this, [this, file] {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A failure has been told through the document's message handler.
    const bool saved = IRBitmapExport::exportAsBitmapImage(*mDocument, file, pngQuantiser()).ok();
    QApplication::restoreOverrideCursor();
    if (saved)
      reveal({file});
    emit bitmapExported(saved);
  });
}
