/*
 * Asks a warning question in a window-modal QMessageBox, blocking in exec until it closes. The
 * finished signal maps the clicked button to a sheetAnswer and reports it through a completion
 * handler that writes the local answer.
 */
#include "ui/sheet.h"

#include "ui/completionHandler.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

sheetAnswer showSheet(QWidget* parent, const sheetRequest& request) {
  QMessageBox box(parent);
  box.setWindowModality(Qt::WindowModal);
  box.setIcon(QMessageBox::Warning);
  box.setText(request.message);
  box.setInformativeText(request.explanation);
  QPushButton* action = box.addButton(request.actionCaption, QMessageBox::AcceptRole);
  QPushButton* alternate = nullptr;
  if (!request.alternateCaption.isEmpty())
    alternate = box.addButton(request.alternateCaption, request.destructiveAlternate
                                                            ? QMessageBox::DestructiveRole
                                                            : QMessageBox::NoRole);
  QPushButton* cancel = nullptr;
  if (request.showCancel)
    cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(action);
  // Without Cancel, Escape acts as the action button.
  box.setEscapeButton(cancel ? static_cast<QAbstractButton*>(cancel) : action);
  // The answer comes back as the result code of the sheet's completion handler.
  sheetAnswer answer = request.showCancel ? sheetAnswer::cancel : sheetAnswer::action;
  const completionHandler::resultCallback done =
      completionHandler::wrap([&answer](int code) { answer = sheetAnswer(code); });
  QObject::connect(&box, &QDialog::finished, &box, [&box, action, alternate, &request, done] {
    const QAbstractButton* chosen = box.clickedButton();
    if (chosen == action)
      done(int(sheetAnswer::action));
    else if (alternate && chosen == alternate)
      done(int(sheetAnswer::alternate));
    else
      done(int(request.showCancel ? sheetAnswer::cancel : sheetAnswer::action));
  });
  box.exec();
  // By now exec has returned, and the finished handler has already set the answer.
  return answer;
}
