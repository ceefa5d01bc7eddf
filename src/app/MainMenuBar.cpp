/*
 * Builds one window's menu bar and decides, each time a menu opens, which items are enabled. Each
 * menu item gets one QAction in mActions and an automatic flag in mAutomatic. enableMenuItems sets
 * the enabling from the application handlers and a focused editable text field, clears check
 * marks, and then lets the host window override. trigger() sends a choice to the focused text
 * field for the text items; otherwise it checks enabling again, offers the item to the host, and
 * then to the application. The Window menu's list of windows is rebuilt each time it opens.
 */
#include "app/MainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// The window is the QObject parent, so the bar lives exactly as long as its window.
MainMenuBar::MainMenuBar(QMainWindow* window, menuHost* host, applicationHandlers application)
    : QObject(window), mWindow(window), mHost(host), mApplication(std::move(application)) {
  QMenuBar* bar = window->menuBar();
  using M = menuItem;
  const QKeySequence none;

  QMenu* file = bar->addMenu(tr("&File"));
  add(file, M::fileNew, tr("New"), QKeySequence("Ctrl+N"), true);
  add(file, M::fileOpen, tr("Open..."), QKeySequence("Ctrl+O"), true);
  // Starts holding only a disabled Clear Menu, with a separator above it.
  mOpenRecent = file->addMenu(tr("Open Recent"));
  QAction* clear = mOpenRecent->addAction(tr("Clear Menu"));
  mOpenRecent->insertSeparator(clear);
  clear->setEnabled(false);
  file->addSeparator();
  add(file, M::fileClose, tr("Close"), QKeySequence("Ctrl+W"), true);
  add(file, M::fileCloseAll, tr("Close All"), QKeySequence("Ctrl+Alt+W"), false);
  add(file, M::fileSave, tr("Save..."), QKeySequence("Ctrl+S"), true);
  add(file, M::fileSaveAs, tr("Save As..."), QKeySequence("Ctrl+Shift+S"), true);
  add(file, M::fileRevert, tr("Revert to Saved"), none, false);
  file->addSeparator();
  add(file, M::fileExport, tr("Export as Bitmap..."), none, false);
  file->addSeparator();
  add(file, M::fileBuildAll, tr("Build all selected icons..."), QKeySequence("Ctrl+B"), false);
  add(file, M::fileBuildCurrentIconOnly, tr("Build current icon only..."),
      QKeySequence("Ctrl+Shift+E"), false);
  file->addSeparator();
  add(file, M::fileApply, tr("Apply selected icon to a folder..."), none, false);
  file->addSeparator();
  add(file, M::fileQuit, tr("&Quit"), QKeySequence("Ctrl+Q"), true);

  QMenu* edit = bar->addMenu(tr("&Edit"));
  add(edit, M::editUndo, tr("&Undo"), QKeySequence("Ctrl+Z"), false);
  add(edit, M::editRedo, tr("Redo"), QKeySequence("Ctrl+Shift+Z"), false);
  edit->addSeparator();
  add(edit, M::editCut, tr("Cu&t"), QKeySequence("Ctrl+X"), true);
  add(edit, M::editCopy, tr("&Copy"), QKeySequence("Ctrl+C"), false);
  add(edit, M::editPaste, tr("&Paste"), QKeySequence("Ctrl+V"), false);
  add(edit, M::editPasteIconStyle, tr("Paste icon style"), QKeySequence("Ctrl+Alt+V"), false);
  add(edit, M::editClear, tr("&Delete"), none, true);
  edit->addSeparator();
  add(edit, M::editSelectAll, tr("Select &All"), QKeySequence("Ctrl+A"), true);
  edit->addSeparator();
  add(edit, M::viewStyleSheetEditor, tr("Edit colors && gradients..."), none, false);
  edit->addSeparator();
  add(edit, M::editClipToLayerBelow, tr("Clip to previous layer"), QKeySequence("Ctrl+Alt+G"),
      false, true);

  QMenu* view = bar->addMenu(tr("View"));
  add(view, M::viewOverview, tr("Overview"), none, false, true);
  view->addSeparator();
  QMenu* sizes = view->addMenu(tr("Editor size"));
  add(sizes, M::viewPreviewSize1024, tr("1024 x 1024"), none, false, true);
  add(sizes, M::viewPreviewSize512, tr("512 x 512"), none, false, true);
  add(sizes, M::viewPreviewSize256, tr("256 x 256"), none, false, true);
  add(sizes, M::viewPreviewSize128, tr("128 x 128"), none, false, true);
  view->addSeparator();
  add(view, M::viewZoomTo100, tr("View at 100%"), QKeySequence("Ctrl+1"), false, true);
  add(view, M::viewZoomToFit, tr("Zoom to fit"), QKeySequence("Ctrl+0"), false);
  add(view, M::viewZoomIn, tr("Zoom in"), QKeySequence("Ctrl++"), false);
  // Replaces the single shortcut add() set, so both Ctrl++ and Ctrl+= zoom in.
  mActions[M::viewZoomIn]->setShortcuts({QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")});
  add(view, M::viewZoomOut, tr("Zoom out"), QKeySequence("Ctrl+-"), false);
  view->addSeparator();
  add(view, M::viewFullScreen, tr("Enter Full Screen"), QKeySequence::FullScreen, false);

  mWindowMenu = bar->addMenu(tr("Window"));
  add(mWindowMenu, M::windowMinimize, tr("Minimize"), QKeySequence("Ctrl+M"), true);
  add(mWindowMenu, M::windowZoom, tr("Zoom"), none, true);
  mWindowMenu->addSeparator();
  add(mWindowMenu, M::windowBringAllToFront, tr("Bring All to Front"), none, true);
  mWindowMenu->addSeparator();
  // Entries up to this count are fixed; fillWindowMenu removes and rebuilds only those after it.
  mWindowMenuFixedCount = int(mWindowMenu->actions().size());
  connect(mWindowMenu, &QMenu::aboutToShow, this, &MainMenuBar::fillWindowMenu);

  QMenu* help = bar->addMenu(tr("Help"));
  add(help, M::helpAbout, tr("About %1").arg(QApplication::applicationDisplayName()), none, true);

  // Every menu, the size submenu included, re-runs the enabling as it opens, so the items reflect
  // the state at that moment.
  for (QMenu* menu : {file, edit, view, sizes, mWindowMenu, help})
    connect(menu, &QMenu::aboutToShow, this, [this] { enableMenuItems(); });
  enableMenuItems();
}

// WindowShortcut limits each shortcut to its own window, so the identical bars of several windows
// do not compete. The automatic flag decides whether the item may be enabled without the host.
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

// An item is enabled when it is automatic and either the application handles it or it is a text
// item while an editable line edit has focus, or when the application explicitly enables it.
// Example: Cut is automatic and not handled by App, so it is enabled only while such a field has
// focus; Close All is not automatic and depends on App::enabled alone.
void MainMenuBar::enableMenuItems() {
  // The text items are served by the focused text field.
  auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  const bool editing = field && !field->isReadOnly();
  for (auto& [item, act] : mActions) {
    const bool appHandles = mApplication.handles && mApplication.handles(item);
    const bool textItem =
        item == menuItem::editCut || item == menuItem::editClear || item == menuItem::editSelectAll;
    const bool appEnables = appHandles && mApplication.enabled && mApplication.enabled(item);
    act->setEnabled((mAutomatic[item] && (appHandles || (textItem && editing))) || appEnables);
    if (act->isCheckable())
      act->setChecked(false);
  }
  // The host runs last, so its enable, check and caption calls override the defaults set above.
  if (mHost)
    mHost->enableMenuItems(*this);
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

// A focused line edit takes Cut, Delete and Select All before any enabling rule is checked.
void MainMenuBar::trigger(menuItem item) {
  if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
    switch (item) {
    case menuItem::editCut:
      field->cut();
      return;
    case menuItem::editClear:
      field->del();
      return;
    case menuItem::editSelectAll:
      field->selectAll();
      return;
    default:
      break;
    }
  }
  // A disabled item's shortcut does nothing; the rules are checked once more at the moment of
  // the choice.
  enableMenuItems();
  // A disabled item does nothing. Otherwise the host gets the first chance, and the application is
  // asked only when the host did not run the item.
  QAction* act = action(item);
  if (act && !act->isEnabled())
    return;
  if (mHost && mHost->runMenuItem(item))
    return;
  if (mApplication.action)
    mApplication.action(item);
}

// Old entries are removed and released with deleteLater rather than deleted at once. Each visible
// main window then gets one checkable entry, checked for this bar's own window, with Qt's [*]
// modified placeholder stripped from the title. Choosing an entry restores that window from
// minimized or maximized state, raises it and activates it.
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
