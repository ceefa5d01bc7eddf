/*
 * Sets up the whole application and routes files to windows. The constructor installs replaceable
 * hooks (reset question, open dialog, refusal message), arms the notification centre's timer on
 * the main thread, and auto-saves untitled work when the application goes inactive. start() runs
 * the start-up sequence once and then opens files; openDocument() picks a DocumentWindow, an
 * iconFileViewer or a refusal through routeForFile. Every window that opens gets a MainMenuBar
 * whose handlers call back into handles(), enabled() and action() here. It is shown on the next
 * event cycle, and windowOpened is emitted after the show. sInstance lets other code reach the one
 * App through shared().
 */
#include "app/App.h"

#include "app/MainMenuBar.h"
#include "app/Preferences.h"
#include "app/documentRouting.h"
#include "base/cvNotificationCenter.h"
#include "engine/BuildEngine.h"
#include "model/IRKeys.h"
#include "ui/DocumentController.h"
#include "ui/DocumentOps.h"
#include "ui/DocumentWindow.h"
#include "ui/completionHandler.h"
#include "ui/iconFileViewer.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

#include <iostream>
#include <pwd.h>
#include <unistd.h>

// Set by the constructor and cleared only by the destructor of that same instance.
App* App::sInstance = nullptr;

namespace {

// Reacts only to kHandleMessageBox. The pointer form of any_cast yields null instead of throwing
// when the value is not a std::string, and the warning then shows an empty text.
class appListener : public cvNotificationListener {
public:
  void notificationReceived(const std::string& name, const std::any& value1,
                            const std::any&) override {
    if (name != BuildEngine::kHandleMessageBox)
      return;
    const auto* text = std::any_cast<std::string>(&value1);
    QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                         text ? QString::fromStdString(*text) : QString());
  }
};

// A non-native dialog, so the directoryEntered hook below can turn entering a document folder into
// choosing it. Returns nullopt on cancel or when nothing was chosen.
std::optional<std::filesystem::path> openDialog(QWidget* parent) {
  QFileDialog dialog(parent, App::tr("Open"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({App::tr("Documents and icon files (*.sigilcraft *.icns *.ico)"),
                         App::tr("Sigilcraft documents (*.sigilcraft)"),
                         App::tr("Icon files (*.icns *.ico)")});
  // A document is a folder: entering one chooses it.
  QString chosen;
  // Only a folder routed as a design document is taken. It is recorded in chosen and the dialog is
  // accepted, so it wins over selectedFiles below.
  QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&](const QString& folder) {
    if (routeForFile(folder.toStdString()) == documentRoute::designDocument) {
      chosen = folder;
      static_cast<QDialog&>(dialog).done(QDialog::Accepted);
    }
  });
  if (completionHandler::exec(dialog) != QDialog::Accepted)
    return std::nullopt;
  // Without a document folder entered, the first selected file is used; if that is empty too,
  // nothing is opened.
  if (chosen.isEmpty() && !dialog.selectedFiles().isEmpty())
    chosen = dialog.selectedFiles().front();
  if (chosen.isEmpty())
    return std::nullopt;
  return std::filesystem::path(chosen.toStdString());
}

} // namespace

// The three hooks are plain std::function members, so tests can replace them after construction.
App::App() {
  sInstance = this;
  askReset = [] { return Preferences::askResetDialog(); };
  askOpenFile = openDialog;
  tellRefused = [](const QString& message, const QString& explanation) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), message,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setInformativeText(explanation);
    box.exec();
  };
  // Delivery of the notification centre always runs on this (the main) thread; posting may
  // come from any thread and only arms a 1 ms single shot here.
  cvNotificationCenter::shared().setTimerArm([] {
    // A QTimer must start on a thread with an event loop. Queuing the call to qApp makes
    // singleShot start on the main thread even when a post arms the timer from another thread.
    QMetaObject::invokeMethod(
        qApp, [] { QTimer::singleShot(1, [] { cvNotificationCenter::shared().timerFired(); }); },
        Qt::QueuedConnection);
  });
  // Viewers read the background name through this static hook, so they follow the same preference
  // as document windows.
  iconFileViewer::defaultBackgroundName = &App::defaultBackgroundName;
  // Only DocumentWindows are asked to auto-save; icon file viewers are skipped.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
    // Leaving the application saves untitled work into the support folder.
    if (state == Qt::ApplicationInactive)
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<DocumentWindow*>(top))
          window->controller().autoSaveIfUntitled();
  });
}

// Removing the arm means later posts no longer queue timer work onto qApp. sInstance is cleared
// only if it still points to this object.
App::~App() {
  cvNotificationCenter::shared().setTimerArm(nullptr);
  if (sInstance == this)
    sInstance = nullptr;
}

// Order: the hard-reset check uses the modifier keys held at launch, the base icons are built
// before any document opens, and the listener is kept in mListener for the App's lifetime.
bool App::start(const QStringList& files) {
  startTime = QDateTime::currentDateTime();
  Preferences::checkForHardReset(QGuiApplication::queryKeyboardModifiers(), askReset);
  IRKeys::buildBaseicons();
  mListener = std::make_shared<appListener>();
  cvNotificationCenter::shared().listen(mListener, BuildEngine::kHandleMessageBox);

  if (files.isEmpty()) {
    newDocument();
    return true;
  }
  bool opened = false;
  // The call comes before || so every file is tried even after one opened. With opened || first,
  // short-circuiting would skip the rest. Example: A fails and B opens, giving true; A opens and B
  // fails, and B is still tried.
  for (const QString& file : files)
    opened = openDocument(file.toStdString()) != nullptr || opened;
  return opened;
}

// Unlike start(), it neither repeats the start-up sequence nor reports whether anything opened.
void App::openHandedOver(const QStringList& files) {
  if (files.isEmpty()) {
    newDocument();
    return;
  }
  for (const QString& file : files)
    openDocument(file.toStdString());
}

// Stores pointers to the static settings functions, so a window always reads the current
// preference rather than a copy.
editorSettings App::documentWindowSettings() {
  editorSettings settings;
  settings.defaultBackgroundName = &App::defaultBackgroundName;
  settings.setDefaultBackgroundName = &App::setDefaultBackgroundName;
  settings.canOptimizeForSpeed = &App::canOptimizeForSpeed;
  settings.setCanOptimizeForSpeed = &App::setCanOptimizeForSpeed;
  settings.closeAlwaysConfirmsChanges = &App::closeAlwaysConfirmsChanges;
  return settings;
}

// Not shown yet; showOnNextCycle shows it once the event loop runs.
DocumentWindow* App::newDocument() {
  auto* window = new DocumentWindow(documentWindowSettings());
  window->newFile();
  attachMenus(window, window);
  showOnNextCycle(window);
  return window;
}

QMainWindow* App::openDocument(const std::filesystem::path& file) {
  const documentRoute route = routeForFile(file);
  switch (route) {
  case documentRoute::designDocument: {
    // A document already open is brought to the front rather than opened twice.
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable path from throwing while windows are
    // compared.
    const auto wanted = std::filesystem::weakly_canonical(file, ec);
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* open = qobject_cast<DocumentWindow*>(top)) {
        const auto shown = DocumentOps::documentFile(open->document());
        // Untitled windows have no file (empty path) and are never matched.
        if (!shown.empty() && std::filesystem::weakly_canonical(shown, ec) == wanted) {
          open->raise();
          open->activateWindow();
          return open;
        }
      }
    return openInWindow(new DocumentWindow(documentWindowSettings()),
                        [&](DocumentWindow& window) { return window.openFile(file); });
  }
  case documentRoute::icnsFile:
  case documentRoute::icoFile:
    return openInWindow(new iconFileViewer, [&](iconFileViewer& viewer) {
      return viewer.openFile(file, viewerTypeIdentifier(route));
    });
  case documentRoute::ignored:
    break;
  }
  // Reached only for the ignored route. The refusal always goes to stderr, and to the user only
  // when tellRefused is set.
  const std::string reason = refusalReason(file);
  std::cerr << "sigilcraft: " << file.string() << ": " << reason << "; not opened\n";
  if (tellRefused)
    tellRefused(tr("The file \"%1\" could not be opened.")
                    .arg(QString::fromStdString(file.filename().string())),
                tr("It is %1.").arg(QString::fromStdString(reason)));
  return nullptr;
}

// The window is created before its file is tried. On failure it is deleted at once, with
// delete-on-close switched off first, and it never gets menus or is shown.
template <class Window, class Open>
QMainWindow* App::openInWindow(Window* window, Open&& open) {
  // A window that cannot open its file is never shown; it has told the user why.
  if (!open(*window)) {
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    delete window;
    return nullptr;
  }
  attachMenus(window, window);
  showOnNextCycle(window);
  return window;
}

// Does nothing when no dialog hook is set or the dialog returns no file.
void App::fileOpen() {
  if (!askOpenFile)
    return;
  if (const auto file = askOpenFile(QApplication::activeWindow()))
    openDocument(*file);
}

// The window is the timer's context object, so if it is destroyed before the next cycle the call
// is dropped. windowOpened is emitted only after show, raise and activate.
void App::showOnNextCycle(QMainWindow* window) {
  QTimer::singleShot(0, window, [this, window] {
    window->show();
    window->raise();
    window->activateWindow();
    emit windowOpened(window);
  });
}

// The bar's QObject parent is the window, so it goes away with it. Its three handlers call back
// into this App, and menusNeedUpdate from either window kind re-runs the bar's enabling.
void App::attachMenus(QMainWindow* window, menuHost* host) {
  auto* bar = new MainMenuBar(window, host,
                              {[this](menuItem item) { return action(item); },
                               [this](menuItem item) { return handles(item); },
                               [this](menuItem item) { return enabled(item); }});
  if (auto* document = qobject_cast<DocumentWindow*>(window)) {
    connect(document, &DocumentWindow::menusNeedUpdate, bar,
            qOverload<>(&MainMenuBar::enableMenuItems));
  } else if (auto* viewer = qobject_cast<iconFileViewer*>(window)) {
    connect(viewer, &iconFileViewer::menusNeedUpdate, bar,
            qOverload<>(&MainMenuBar::enableMenuItems));
  }
}

// The items App serves for whichever window is in front; any other item falls to the window's
// host.
bool App::handles(menuItem item) const {
  switch (item) {
  case menuItem::fileNew:
  case menuItem::fileOpen:
  case menuItem::fileCloseAll:
  case menuItem::fileQuit:
  case menuItem::windowMinimize:
  case menuItem::windowZoom:
  case menuItem::windowBringAllToFront:
  case menuItem::helpAbout:
    return true;
  default:
    return false;
  }
}

// Answers only for Close All: true while any visible DocumentWindow or iconFileViewer exists.
// Every other item it handles is enabled through the bar's automatic flag instead.
bool App::enabled(menuItem item) const {
  if (item != menuItem::fileCloseAll)
    return false;
  for (QWidget* top : QApplication::topLevelWidgets())
    if ((qobject_cast<DocumentWindow*>(top) || qobject_cast<iconFileViewer*>(top)) &&
        top->isVisible())
      return true;
  return false;
}

// The front window is read once, before the action, so Minimize, Zoom and the final raise all act
// on the window that was active at the choice.
bool App::action(menuItem item) {
  QWidget* front = QApplication::activeWindow();
  switch (item) {
  case menuItem::fileNew:
    newDocument();
    return true;
  case menuItem::fileOpen:
    fileOpen();
    return true;
  case menuItem::fileCloseAll:
    closeAll(false);
    return true;
  case menuItem::fileQuit:
    quit();
    return true;
  case menuItem::windowMinimize:
    if (front)
      front->showMinimized();
    return true;
  case menuItem::windowZoom:
    if (front)
      front->isMaximized() ? front->showNormal() : front->showMaximized();
    return true;
  case menuItem::windowBringAllToFront:
    // Every visible main window is raised, then the front one again, so it stays on top.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<QMainWindow*>(top) && top->isVisible())
        top->raise();
    if (front)
      front->raise();
    return true;
  case menuItem::helpAbout:
    QMessageBox::about(
        front, tr("About %1").arg(QApplication::applicationDisplayName()),
        tr("<b>%1</b> %2<br>Design icons and build icon files from the designs."
           "<br><br>Free software under the GNU General Public License, version 3 "
           "or later.")
            .arg(QApplication::applicationDisplayName(), QApplication::applicationVersion()));
    return true;
  default:
    return false;
  }
}

// The list is collected before any close because closing changes the top-level widgets. Each
// window gets the applicationQuitting property before its close. The loop stops at the first
// window that refuses, and windows closed before it stay closed.
bool App::closeAll(bool quitting) {
  // The front window first, then the others.
  std::vector<QMainWindow*> windows;
  if (auto* front = qobject_cast<QMainWindow*>(QApplication::activeWindow()))
    windows.push_back(front);
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<QMainWindow*>(top);
        window && window->isVisible() && window != QApplication::activeWindow())
      windows.push_back(window);
  for (QMainWindow* window : windows) {
    window->setProperty("applicationQuitting", quitting);
    if (!window->close())
      return false;
  }
  return true;
}

// The application quits only when every window agreed to close.
void App::quit() {
  if (closeAll(true))
    QApplication::quit();
}

// The stored key is the inverse: a stored optimizeForSpeed of true makes this return false.
// setCanOptimizeForSpeed(true) therefore stores false.
bool App::canOptimizeForSpeed() {
  return !Preferences::boolForKey("optimizeForSpeed");
}

void App::setCanOptimizeForSpeed(bool value) {
  Preferences::setBoolforKey("optimizeForSpeed", !value);
}

// An empty or absent preference falls back to the gridded paper background.
QString App::defaultBackgroundName() {
  const QString stored = Preferences::stringForKey("defaultBackgroundName");
  return stored.isEmpty() ? QStringLiteral("backgroundGrided-paper") : stored;
}

void App::setDefaultBackgroundName(const QString& name) {
  Preferences::setObjectforKey(Value(name.toStdString()), "defaultBackgroundName");
}

// A stored dictionary wins. Otherwise the name is the part of the account's GECOS field before the
// first comma ("Full Name,Room,Phone" gives "Full Name"), and the USER variable when that is
// empty.
DictionaryPtr App::metaData() {
  if (DictionaryPtr stored = Preferences::dictionaryForKey("metaData"))
    return stored;
  // The user's full name, as the account records it.
  std::string name;
  if (const passwd* account = getpwuid(getuid()); account && account->pw_gecos)
    name = std::string(account->pw_gecos).substr(0, std::string(account->pw_gecos).find(','));
  if (name.empty())
    name = qEnvironmentVariable("USER").toStdString();
  return Dictionary::make({{"name", name}});
}

// A null dictionary leaves the stored metadata unchanged.
void App::setMetaData(const DictionaryPtr& data) {
  if (data)
    Preferences::setObjectforKey(Value(data), "metaData");
}

// Read straight from QSettings, and true when the key was never written.
bool App::closeAlwaysConfirmsChanges() {
  QSettings settings;
  return settings.value("closeAlwaysConfirmsChanges", true).toBool();
}
