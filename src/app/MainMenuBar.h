#pragma once

#include "ui/menuHost.h"

#include <QObject>

#include <functional>
#include <map>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

// The menu bar of one window: File, Edit, View, Window and Help with the application's
// captions and shortcuts (Ctrl where the first platform had Cmd, Alt for Option). Items the
// application handles work in every window; the others are disabled at every enabling pass
// unless the window's rules enable them. Enabling runs before a menu opens and whenever the
// window says its state changed, so shortcuts follow the same rules as the menus.
class MainMenuBar : public QObject, public menuEnabler {
  Q_OBJECT
public:
  // What the application does for its own items (New, Open, Close All, Quit, About, the Window
  // menu) and for items no window handles.
  struct applicationHandlers {
    std::function<bool(menuItem)> action;
    std::function<bool(menuItem)> handles;
    // Whether an item the application handles but that is not always on (Close All) is on now.
    std::function<bool(menuItem)> enabled;
  };

  MainMenuBar(QMainWindow* window, menuHost* host, applicationHandlers application);

  QAction* action(menuItem item) const;
  QMenu* openRecentMenu() const { return mOpenRecent; }
  // Runs an enabling pass now.
  void enableMenuItems();

  // menuEnabler
  void enable(menuItem item, bool enabled = true) override;
  void check(menuItem item, bool checked) override;
  void setCaption(menuItem item, const QString& caption) override;

private:
  QAction* add(QMenu* menu, menuItem item, const QString& caption, const QKeySequence& shortcut,
               bool automatic, bool checkable = false);
  void trigger(menuItem item);
  void fillWindowMenu();

  QMainWindow* mWindow;
  menuHost* mHost;
  applicationHandlers mApplication;
  std::map<menuItem, QAction*> mActions;
  std::map<menuItem, bool> mAutomatic;
  QMenu* mOpenRecent = nullptr;
  QMenu* mWindowMenu = nullptr;
  int mWindowMenuFixedCount = 0;
};
