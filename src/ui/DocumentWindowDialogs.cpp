// How the document window asks: every question as a sheet or dialog of the window.
#include "ui/DocumentOps.h"
#include "ui/DocumentWindow.h"
#include "ui/buildDialogs.h"
#include "ui/completionHandler.h"

#include <QFileDialog>
#include <QFileInfo>

namespace fs = std::filesystem;

namespace {

// The open panel's filter: every picture the core opens, then anything.
QString imageFilter() {
  return DocumentWindow::tr("Images (*.png *.tif *.tiff *.jpg *.jpeg *.gif *.bmp *.svg *.icns "
                            "*.ico *.jp2 *.pdf);;All files (*)");
}

} // namespace

void DocumentWindow::askWithDialogs() {
  questions.presentSheet = [this](const sheetRequest& request) { return showSheet(this, request); };
  questions.askSaveLocation = [this](const QString& suggested) -> std::optional<fs::path> {
    const QString chosen = QFileDialog::getSaveFileName(this, tr("Save"), suggested,
                                                        tr("Sigilcraft document (*.sigilcraft)"),
                                                        nullptr, QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
      return std::nullopt;
    return DocumentOps::withDocumentExtension(chosen.toStdString());
  };
  questions.askBuildFolder = [this] { return buildDialogs::askBuildFolder(this); };
  questions.askBuildFile = [this](const QString& suggested, const QString& filter) {
    return buildDialogs::askBuildFile(this, suggested, filter, QFileInfo(suggested).suffix());
  };
  questions.askApplyFolder = [this] { return buildDialogs::askApplyFolder(this); };
  questions.askBitmapFile = [this](const DictionaryPtr& settings, const QString& suggested) {
    return buildDialogs::askBitmapFile(this, settings, suggested);
  };
  questions.askImageFile = [this]() -> std::optional<fs::path> {
    // A sheet of this window: the other documents stay usable meanwhile.
    QFileDialog dialog(this, tr("Choose an image"), QString(), imageFilter());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (completionHandler::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return std::nullopt;
    return fs::path(dialog.selectedFiles().front().toStdString());
  };
  // Unset, the controller shows items in the desktop's file manager.
  questions.revealItems = nullptr;
}
