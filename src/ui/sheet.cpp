#include "ui/sheet.h"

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
  box.setEscapeButton(cancel ? static_cast<QAbstractButton*>(cancel) : action);
  box.exec();
  const QAbstractButton* chosen = box.clickedButton();
  if (chosen == action)
    return sheetAnswer::action;
  if (alternate && chosen == alternate)
    return sheetAnswer::alternate;
  return request.showCancel ? sheetAnswer::cancel : sheetAnswer::action;
}
