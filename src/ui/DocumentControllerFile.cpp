// The document controller's files: new, open, save, revert, auto-save and the closing rules.
#include "ui/DocumentController.h"

#include "storage/IRDocumentStorage.h"
#include "ui/DocumentOps.h"

#include <QCoreApplication>

// False for an untitled document even after it has been auto-saved, because documentFile returns
// nothing while a temporary ID is set.
bool DocumentController::hasFile() const {
  return !DocumentOps::documentFile(*mDocument).empty();
}

QString DocumentController::documentName() const {
  const auto file = DocumentOps::documentFile(*mDocument);
  if (file.empty())
    return tr("Untitled");
  return QString::fromStdString(DocumentOps::displayName(file));
}

// The explanation is the error's text, with the advice after a blank line when there is any.
void DocumentController::tellFailure(const QString& message, const Error& error,
                                     const QString& advice) {
  QString explanation = QString::fromStdString(error.text());
  if (!advice.isEmpty())
    explanation += "\n\n" + advice;
  mQuestions.tell(message, explanation);
}

void DocumentController::newFile() {
  // The background is set after the reset and the changed state is cleared afterwards, so the
  // default background does not count as an edit.
  mDocument->newFile();
  mDocument->backgroundName = mSettings.defaultBackgroundName().toStdString();
  mDocument->setChanged(false);
  // The old current layer belongs to the previous contents and must not outlive them.
  mCurrentLayer.reset();
  mCurrentLayerID.clear();
  emit documentShown();
  emit backgroundChanged();
  emit editorSizeChanged();
  emit titleChanged();
  emit menusNeedUpdate();
}

bool DocumentController::openFile(const std::filesystem::path& package) {
  // A document of a newer build is opened only when the user says so.
  const auto openNewerAnyway = [this](const std::string& message, const std::string& explanation) {
    // Returns true only when the user picks the Open Anyway action; any other answer declines.
    sheetRequest request;
    request.message = QString::fromStdString(message);
    request.explanation = QString::fromStdString(explanation);
    request.actionCaption = QString::fromStdString(localized(IRDocument::kOpenAnyway));
    return mQuestions.ask(request) == sheetAnswer::action;
  };
  // Loaded into a fresh document, so that a failure leaves this one as it was.
  auto opened = std::make_unique<IRDocument>();
  // The package is read into a fresh IRDocument before this one is replaced.
  const auto result = DocumentOps::open(*opened, package, openNewerAnyway);
  if (!result) {
    // A declined question needs no message: the user chose.
    if (result.error().code != ErrorCode::Cancelled)
      tellFailure(tr("The document \"%1\" could not be opened.")
                      .arg(QString::fromStdString(DocumentOps::displayName(package))),
                  result.error());
    return false;
  }
  // The previous document is dropped here; wireDocument is called for the new object before any
  // signal reaches the views.
  mDocument = std::move(opened);
  wireDocument();
  mDocument->setChanged(false);
  mCurrentLayer.reset();
  mCurrentLayerID.clear();
  // A document just read from its file has nothing yet to auto-save.
  mAutoSavedSinceChange = true;
  emit documentShown();
  emit backgroundChanged();
  emit editorSizeChanged();
  emit titleChanged();
  emit menusNeedUpdate();
  return true;
}

bool DocumentController::save(const std::optional<std::filesystem::path>& file) {
  std::filesystem::path chosen;
  if (file) {
    chosen = *file;
  } else {
    // For an untitled document this suggests "Untitled.sigilcraft"; otherwise the display name
    // with the same extension.
    const QString suggested = (hasFile() ? documentName() : tr("Untitled")) + ".sigilcraft";
    const auto answer =
        mQuestions.askSaveLocation ? mQuestions.askSaveLocation(suggested) : std::nullopt;
    if (!answer)
      return false; // Cancel in the save panel: nothing to tell
    chosen = *answer;
  }
  const auto saved = DocumentOps::save(*mDocument, chosen);
  if (!saved) {
    // Placement errors carry their own full message, shown alone without the generic heading or
    // advice.
    if (IRDocumentStorage::isPlacementError(saved.error()))
      mQuestions.tell(QString::fromStdString(saved.error().message));
    else
      tellFailure(tr("The document \"%1\" could not be saved.").arg(documentName()), saved.error(),
                  tr("Please try saving it elsewhere with Save As."));
  } else if (!saved->warnings.empty()) {
    // The document itself is safe; what it could not write besides is said once.
    QString explanation;
    // The warnings are joined with line breaks: ["a", "b"] gives "a\nb".
    for (const std::string& warning : saved->warnings)
      explanation += (explanation.isEmpty() ? "" : "\n") + QString::fromStdString(warning);
    mQuestions.tell(tr("The document \"%1\" was saved, but not all of it.").arg(documentName()),
                    explanation);
  }
  // Sent after failures as well, since a failed save can still have changed what the title and
  // menus show.
  emit titleChanged();
  emit menusNeedUpdate();
  // True only when the document was written; saves that only produced warnings count as success.
  return saved.ok();
}

bool DocumentController::saveToOwnFile() {
  const auto file = DocumentOps::documentFile(*mDocument);
  // An untitled document goes through the save panel instead.
  return save(file.empty() ? std::nullopt : std::optional(file));
}

bool DocumentController::revert() {
  const auto file = DocumentOps::documentFile(*mDocument);
  // An untitled document has no file to revert to.
  if (file.empty())
    return false;
  // A fresh document: the undo history goes with the changes.
  return openFile(file);
}

void DocumentController::askAndRevert() {
  sheetRequest request;
  request.message =
      tr("Do you want to revert to the most recently saved version of \"%1\"?").arg(documentName());
  request.explanation = tr("Your current changes will be lost.");
  request.actionCaption = tr("Revert");
  if (mQuestions.ask(request) == sheetAnswer::action)
    revert();
}

bool DocumentController::mayClose() {
  // An unchanged document closes without any question.
  if (!mDocument->isChanged())
    return true;
  const QString title = documentName();
  // With a file and without the confirm setting, closing saves silently, and the window stays open
  // if that save fails.
  if (hasFile() && !mSettings.closeAlwaysConfirmsChanges())
    return saveToOwnFile();
  sheetRequest request;
  if (!hasFile()) {
    request.message = tr("Do you want to keep this new document \"%1\"?").arg(title);
    request.explanation = tr("You can choose to save your changes, or delete this document "
                             "immediately. You can't undo this action.");
    request.alternateCaption = tr("Delete");
  } else {
    request.message = tr("Do you wish to save the changes made to the document \"%1\"?").arg(title);
    request.explanation =
        tr("You can revert to undo the changes since you last opened the document.");
    request.alternateCaption = tr("Revert Changes");
  }
  request.actionCaption = tr("Save");
  // Marks the alternate button as destructive: Delete or Revert Changes.
  request.destructiveAlternate = true;
  switch (mQuestions.ask(request)) {
  case sheetAnswer::action:
    return saveToOwnFile();
  case sheetAnswer::alternate:
    // For a document with a file, trashAutoSave finds no temporary ID and succeeds without doing
    // anything. Closing goes ahead even when the trash refuses, with only a log line.
    if (const auto trashed = DocumentOps::trashAutoSave(*mDocument); !trashed)
      qWarning("DocumentController.mayClose unable to move the auto-saved document to the "
               "trash: %s",
               trashed.error().text().c_str());
    return true;
  case sheetAnswer::cancel:
    return false;
  }
  // Reached only for an answer outside the three listed.
  return false;
}

bool DocumentController::autoSaveIfUntitled() {
  // Writes at most once per change, and only for an untitled, changed document.
  if (hasFile() || !mDocument->isChanged() || mAutoSavedSinceChange)
    return false;
  // A failed write leaves the flag false, so the next call tries again.
  mAutoSavedSinceChange = DocumentOps::autoSave(*mDocument);
  return mAutoSavedSinceChange;
}
