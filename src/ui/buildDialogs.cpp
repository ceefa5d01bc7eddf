/*
 * Builds each file dialog for the build, apply and bitmap export commands the same way: Qt's own
 * non-native dialog, window-modal, opened in the home folder, with a relabelled accept button, and
 * run through completionHandler::exec. Cancel or an empty selection gives nullopt; otherwise the
 * result is the first selected path as a std::filesystem::path. Both folder choosers share
 * chooseFolder. The bitmap dialog places an IRExportPanel under the dialog's grid and returns that
 * panel's settings together with the path.
 */
#include "ui/buildDialogs.h"

#include "ui/DocumentWindow.h"
#include "ui/IRExportPanel.h"
#include "ui/completionHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>

namespace fs = std::filesystem;

namespace buildDialogs {

QString kCaptionExport() {
  // The "DocumentWindow" context lets these captions share translations with the window's own
  // strings.
  return QCoreApplication::translate("DocumentWindow", "Export");
}

QString kCaptionApplyFolder() {
  return QCoreApplication::translate("DocumentWindow",
                                     "Select the folder to put the current icon on.");
}

namespace {

// Dialogs open in the home folder unless a path was suggested.
void startAtHome(QFileDialog& dialog) {
  dialog.setDirectory(QDir::homePath());
}

std::optional<fs::path> chooseFolder(QWidget* window, const QString& prompt,
                                     const QString& action) {
  QFileDialog dialog(window, prompt);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setLabelText(QFileDialog::Accept, action);
  dialog.setWindowModality(Qt::WindowModal);
  startAtHome(dialog);
  // completionHandler::exec returns Rejected unless the dialog finished with Accepted. An accepted
  // dialog with nothing selected is also treated as Cancel.
  if (completionHandler::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  // The first selection is converted through toStdString before it becomes a path.
  return fs::path(dialog.selectedFiles().front().toStdString());
}

} // namespace

std::optional<fs::path> askBuildFolder(QWidget* window) {
  return chooseFolder(window, DocumentWindow::kCaptionSelectExportFolder(), kCaptionExport());
}

std::optional<fs::path> askApplyFolder(QWidget* window) {
  return chooseFolder(window, kCaptionApplyFolder(),
                      QCoreApplication::translate("DocumentWindow", "Apply"));
}

std::optional<fs::path> askBuildFile(QWidget* window, const QString& suggestedName,
                                     const QString& filter, const QString& extension) {
  QFileDialog dialog(window, kCaptionExport());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(filter);
  // The suffix is added only when the name the user types has none.
  dialog.setDefaultSuffix(extension);
  dialog.setLabelText(QFileDialog::Accept, kCaptionExport());
  startAtHome(dialog);
  // This is called after startAtHome, so a bare suggested name lands in the home folder.
  dialog.selectFile(suggestedName);
  dialog.setWindowModality(Qt::WindowModal);
  if (completionHandler::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return fs::path(dialog.selectedFiles().front().toStdString());
}

std::optional<std::pair<fs::path, DictionaryPtr>>
askBitmapFile(QWidget* window, const DictionaryPtr& settings, const QString& suggestedName) {
  QFileDialog dialog(window, QCoreApplication::translate("DocumentWindow", "Export as Bitmap"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setLabelText(QFileDialog::Accept, kCaptionExport());
  dialog.setWindowModality(Qt::WindowModal);
  startAtHome(dialog);
  // The accessory is a child of the dialog and is destroyed with it when the function returns.
  auto* accessory = new IRExportPanel(&dialog);
  accessory->setSettings(settings);
  // The non-native dialog lays itself out in a grid: the accessory goes under it.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
  dialog.selectFile(suggestedName);
  accessory->setSavePanel(&dialog);
  if (completionHandler::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  // The accessory's settings are read here, while the dialog and its accessory still exist.
  return std::pair(fs::path(dialog.selectedFiles().front().toStdString()), accessory->settings());
}

} // namespace buildDialogs
