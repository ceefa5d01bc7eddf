#include "app/MainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

MainMenuBar::MainMenuBar(QMainWindow* window, menuHost* host, applicationHandlers application)
    : QObject(window), mWindow(window), mHost(host), mApplication(std::move(application)) {
  QMenuBar* bar = window->menuBar();
  using M = menuItem;
  const QKeySequence none;

  QMenu* file = bar->addMenu(tr("&File"));
  add(file, M::FileNew, tr("New"), QKeySequence("Ctrl+N"), true);
  add(file, M::FileOpen, tr("Open..."), QKeySequence("Ctrl+O"), true);
  mOpenRecent = file->addMenu(tr("Open Recent"));
  QAction* clear = mOpenRecent->addAction(tr("Clear Menu"));
  mOpenRecent->insertSeparator(clear);
  clear->setEnabled(false);
  file->addSeparator();
  add(file, M::FileClose, tr("Close"), QKeySequence("Ctrl+W"), true);
  add(file, M::fileCloseAll, tr("Close All"), QKeySequence("Ctrl+Alt+W"), false);
  add(file, M::FileSave, tr("Save..."), QKeySequence("Ctrl+S"), true);
  add(file, M::FileSaveAs, tr("Save As..."), QKeySequence("Ctrl+Shift+S"), true);
  add(file, M::FileRevert, tr("Revert to Saved"), none, false);
  file->addSeparator();
  add(file, M::FileExport, tr("Export as Bitmap..."), none, false);
  file->addSeparator();
  add(file, M::FileBuildAll, tr("Build all selected icons..."), QKeySequence("Ctrl+B"), false);
  add(file, M::FileBuildcurrenticononly, tr("Build current icon only..."),
      QKeySequence("Ctrl+Shift+E"), false);
  file->addSeparator();
  add(file, M::FileApply, tr("Apply selected icon to a folder..."), none, false);
  file->addSeparator();
  add(file, M::FileQuit, tr("&Quit"), QKeySequence("Ctrl+Q"), true);

  QMenu* edit = bar->addMenu(tr("&Edit"));
  add(edit, M::EditUndo, tr("&Undo"), QKeySequence("Ctrl+Z"), false);
  add(edit, M::EditRedo, tr("Redo"), QKeySequence("Ctrl+Shift+Z"), false);
  edit->addSeparator();
  add(edit, M::EditCut, tr("Cu&t"), QKeySequence("Ctrl+X"), true);
  add(edit, M::EditCopy, tr("&Copy"), QKeySequence("Ctrl+C"), false);
  add(edit, M::EditPaste, tr("&Paste"), QKeySequence("Ctrl+V"), false);
  add(edit, M::EditPasteiconstyle, tr("Paste icon style"), QKeySequence("Ctrl+Alt+V"), false);
  add(edit, M::EditClear, tr("&Delete"), none, true);
  edit->addSeparator();
  add(edit, M::EditSelectAll, tr("Select &All"), QKeySequence("Ctrl+A"), true);
  edit->addSeparator();
  add(edit, M::ViewStyleSheeteditor, tr("Edit colors && gradients..."), none, false);
  edit->addSeparator();
  add(edit, M::EditLayerMasked, tr("Clip to previous layer"), QKeySequence("Ctrl+Alt+G"), false,
      true);

  QMenu* view = bar->addMenu(tr("View"));
  add(view, M::viewOverWatch, tr("Overview"), none, false, true);
  view->addSeparator();
  QMenu* sizes = view->addMenu(tr("Editor size"));
  add(sizes, M::viewPreviewSize1024, tr("1024 x 1024"), none, false, true);
  add(sizes, M::viewPreviewSize512, tr("512 x 512"), none, false, true);
  add(sizes, M::viewPreviewSize256, tr("256 x 256"), none, false, true);
  add(sizes, M::viewPreviewSize128, tr("128 x 128"), none, false, true);
  view->addSeparator();
  add(view, M::viewZoomTo100, tr("View at 100%"), QKeySequence("Ctrl+1"), false, true);
  add(view, M::ViewZoomtofit, tr("Zoom to fit"), QKeySequence("Ctrl+0"), false);
  add(view, M::ViewZoomIn, tr("Zoom in"), QKeySequence("Ctrl++"), false);
  mActions[M::ViewZoomIn]->setShortcuts({QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")});
  add(view, M::ViewZoomOut, tr("Zoom out"), QKeySequence("Ctrl+-"), false);
  view->addSeparator();
  add(view, M::viewFullScreen, tr("Enter Full Screen"), QKeySequence::FullScreen, false);

  mWindowMenu = bar->addMenu(tr("Window"));
  add(mWindowMenu, M::WindowMinimize, tr("Minimize"), QKeySequence("Ctrl+M"), true);
  add(mWindowMenu, M::WindowZoom, tr("Zoom"), none, true);
  mWindowMenu->addSeparator();
  add(mWindowMenu, M::WindowBringAllToFront, tr("Bring All to Front"), none, true);
  mWindowMenu->addSeparator();
  mWindowMenuFixedCount = int(mWindowMenu->actions().size());
  connect(mWindowMenu, &QMenu::aboutToShow, this, &MainMenuBar::fillWindowMenu);

  QMenu* help = bar->addMenu(tr("Help"));
  add(help, M::HelpAboutThisApp, tr("About %1").arg(QApplication::applicationDisplayName()), none,
      true);

  for (QMenu* menu : {file, edit, view, sizes, mWindowMenu, help})
    connect(menu, &QMenu::aboutToShow, this, [this] { EnableMenuItems(); });
  EnableMenuItems();
}

QAction* MainMenuBar::add(QMenu* menu, menuItem item, const QString& caption,
                          const QKeySequence& shortcut, bool automatic, bool checkable) {
  QAction* action = menu->addAction(caption);
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WindowShortcut);
  action->setCheckable(checkable);
  connect(action, &QAction::triggered, this, [this, item] { trigger(item); });
  mActions[item] = action;
  mAutomatic[item] = automatic;
  return action;
}

QAction* MainMenuBar::action(menuItem item) const {
  const auto found = mActions.find(item);
  return found == mActions.end() ? nullptr : found->second;
}

void MainMenuBar::EnableMenuItems() {
  // The text items are served by the focused text field.
  auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  const bool editing = field && !field->isReadOnly();
  for (auto& [item, act] : mActions) {
    const bool appHandles = mApplication.handles && mApplication.handles(item);
    const bool textItem =
        item == menuItem::EditCut || item == menuItem::EditClear || item == menuItem::EditSelectAll;
    act->setEnabled(mAutomatic[item] && (appHandles || (textItem && editing)));
    if (act->isCheckable())
      act->setChecked(false);
  }
  if (mHost)
    mHost->EnableMenuItems(*this);
}

void MainMenuBar::enable(menuItem item, bool enabled) {
  if (QAction* act = action(item))
    act->setEnabled(enabled);
}

void MainMenuBar::check(menuItem item, bool checked) {
  if (QAction* act = action(item))
    act->setChecked(checked);
}

void MainMenuBar::setCaption(menuItem item, const QString& caption) {
  if (QAction* act = action(item))
    act->setText(caption);
}

void MainMenuBar::trigger(menuItem item) {
  if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
    switch (item) {
    case menuItem::EditCut:
      field->cut();
      return;
    case menuItem::EditClear:
      field->del();
      return;
    case menuItem::EditSelectAll:
      field->selectAll();
      return;
    default:
      break;
    }
  }
  // A disabled item's shortcut does nothing; the rules are checked once more at the moment of
  // the choice.
  EnableMenuItems();
  QAction* act = action(item);
  if (act && !act->isEnabled())
    return;
  if (mHost && mHost->MenuAction(item))
    return;
  if (mApplication.action)
    mApplication.action(item);
}

void MainMenuBar::fillWindowMenu() {
  QList<QAction*> actions = mWindowMenu->actions();
  for (qsizetype i = mWindowMenuFixedCount; i < actions.size(); ++i) {
    mWindowMenu->removeAction(actions[i]);
    actions[i]->deleteLater();
  }
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* other = qobject_cast<QMainWindow*>(top);
    if (!other || !other->isVisible())
      continue;
    QAction* entry = mWindowMenu->addAction(other->windowTitle().remove("[*]"));
    entry->setCheckable(true);
    entry->setChecked(other == mWindow);
    connect(entry, &QAction::triggered, other, [other] {
      other->showNormal();
      other->raise();
      other->activateWindow();
    });
  }
}
