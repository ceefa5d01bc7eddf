/*
 * Creates, removes, selects and offers a context menu for the iconButton lists the document window
 * keeps. The caller owns each vector, and these helpers keep it and the widgets in step.
 */
#include "ui/recordButtons.h"

#include "model/dictionaryWrapper.h"
#include "ui/iconButton.h"

#include <QMenu>

#include <algorithm>

namespace recordButtons {

iconButton* make(QWidget* panel, QSize size, int pictureSize) {
  auto* button = new iconButton(panel);
  button->resize(size);
  button->setIconSize(pictureSize);
  button->show();
  return button;
}

void clear(std::vector<iconButton*>& list) {
  // Each button is disconnected so none of its signals reach a handler again, queued for deletion,
  // and hidden at once because the deletion waits for the event loop.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    (*it)->disconnect();
    (*it)->deleteLater();
    (*it)->hide();
  }
  list.clear();
}

void remove(std::vector<iconButton*>& list, int index) {
  // An index outside the list does nothing.
  if (index < 0 || size_t(index) >= list.size())
    return;
  iconButton* button = list[size_t(index)];
  list.erase(list.begin() + index);
  button->disconnect();
  button->deleteLater();
  button->hide();
}

void showRecordMenu(const std::vector<iconButton*>& list, iconButton* button, QPoint where,
                    const std::function<void(int index)>& removeAt) {
  QMenu menu(button);
  QAction* rename = menu.addAction(QMenu::tr("Rename"));
  QAction* remove = menu.addAction(
      QMenu::tr("Remove \"%1\"...").arg(QString::fromStdString(button->tag->name())));
  // Blocks until the menu closes; a dismissed menu returns null, which matches neither action.
  QAction* chosen = menu.exec(where);
  if (chosen == rename) {
    button->rename();
  } else if (chosen == remove) {
    // The index is looked up when the choice is made; a button no longer in the list removes
    // nothing.
    const auto at = std::find(list.begin(), list.end(), button);
    if (at != list.end())
      removeAt(int(at - list.begin()));
  }
}

void select(const std::vector<iconButton*>& list, const iconButton* chosen) {
  for (iconButton* button : list)
    button->setSelected(button == chosen);
}

} // namespace recordButtons
