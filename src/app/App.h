#pragma once

#include "base/Value.h"
#include "ui/editorSettings.h"
#include "ui/menuHost.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class cvNotificationListener;
class iconFileViewer;
class QMainWindow;
class DocumentWindow;

// The application object: runs the start-up sequence, routes every new and opened document to
// the right kind of window, gives each window its menu bar, quits, and owns the
// application-wide settings other parts read.
class App : public QObject {
  Q_OBJECT
public:
  App();
  ~App() override;

  static App* shared() { return sInstance; }

  // The start-up sequence, then the files given (or a new document when none). False when
  // files were given and none of them could be opened.
  bool start(const QStringList& files);
  // Files handed over by a later start; an empty list asks for a new document.
  void openHandedOver(const QStringList& files);

  // Routing: the window that shows the file, or nullptr when it is not opened (the window or
  // stderr told why).
  QMainWindow* openDocument(const std::filesystem::path& file);
  DocumentWindow* newDocument();
  void fileOpen();
  // Closes every window in turn, the front one first; stops at the first that stays open.
  bool closeAll(bool quitting);
  void quit();

  // Application-wide settings that windows read. (The fast drawing of a drag is the
  // window's own: DocumentWindow::setOptimizeForSpeed.)
  static bool canOptimizeForSpeed();
  static void setCanOptimizeForSpeed(bool value);
  static QString defaultBackgroundName();
  static void setDefaultBackgroundName(const QString& name);
  static DictionaryPtr metaData();
  static void setMetaData(const DictionaryPtr& data);
  static bool closeAlwaysConfirmsChanges();
  // The settings a document window reads, from the preferences.
  static editorSettings documentWindowSettings();

  QDateTime startTime;
  // Asked at start-up (tests answer without a dialog).
  std::function<bool()> askReset;
  std::function<std::optional<std::filesystem::path>(QWidget* parent)> askOpenFile;
  // Tells that a file is not opened, and why (a warning box unless a test answers).
  std::function<void(const QString& message, const QString& explanation)> tellRefused;

signals:
  // A window was opened and shown through the routing (tests wait for it).
  void windowOpened(QMainWindow* window);

private:
  void attachMenus(QMainWindow* window, menuHost* host);
  bool handles(menuItem item) const;
  bool enabled(menuItem item) const;
  bool action(menuItem item);
  void showOnNextCycle(QMainWindow* window);
  template <class Window, class Open>
  QMainWindow* openInWindow(Window* window, Open&& open);

  static App* sInstance;
  std::shared_ptr<cvNotificationListener> mListener;
};
