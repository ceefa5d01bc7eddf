// The sigilcraft program with the editor: a command runs without a display; no arguments, or
// files, open the editor (or hand the files to the editor already running).
#include "app/App.h"
#include "app/blockCompletions.h"
#include "app/documentRouting.h"
#include "app/pluginHost.h"
#include "app/singleInstance.h"
#include "base/cvNotificationCenter.h"
#include "cli/commands.h"
#include "engine/BuildEngine.h"
#include "engine/coreServices.h"
#include "picture/DKPicture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace {

// An installed program finds its artwork beside it (<prefix>/share/sigilcraft).
void findInstalledResources(const char* argv0) {
  if (!qEnvironmentVariableIsEmpty("SIGILCRAFT_RESOURCES"))
    return;
  const QFileInfo program(QString::fromLocal8Bit(argv0));
  const QString installed =
      QDir(program.absoluteDir().filePath("../share/sigilcraft")).canonicalPath();
  if (!installed.isEmpty() && QFileInfo(installed + "/artwork").isDir())
    DKPicture::setResourceFolder(installed.toStdString());
}

// The plug-ins beside the program (or in the install's library folder); the block bridge's
// blocks then carry the completions of dialogs and animations.
void loadPlugins() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error)
    pluginHost::shared().loadFolders(pluginHost::folders(program));
  blockCompletions::install(pluginHost::shared());
}

// Another editor runs: it opens the files it takes; what it would refuse is said here, on this
// start's own error output, and makes this start fail.
int handOverToRunningEditor(const QStringList& files) {
  QStringList accepted;
  bool refused = false;
  for (const QString& file : files) {
    if (const std::string reason = refusalReason(file.toStdString()); !reason.empty()) {
      std::cerr << "sigilcraft: " << file.toStdString() << ": " << reason << "; not opened\n";
      refused = true;
    } else {
      accepted << file;
    }
  }
  if (refused && accepted.isEmpty())
    return 1;
  if (!singleInstance::sendToRunningInstance(accepted)) {
    std::cerr << "sigilcraft: the running editor did not answer; nothing was opened\n";
    return 1;
  }
  return refused ? 1 : 0;
}

int runEditor(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setOrganizationName("Sigilcraft");
  QApplication::setApplicationName("Sigilcraft");
  QApplication::setApplicationDisplayName("Sigilcraft");
  QApplication::setApplicationVersion(SIGILCRAFT_VERSION);
  QApplication::setDesktopFileName("org.sigilcraft.Sigilcraft");
  QApplication::setWindowIcon(QIcon::fromTheme("org.sigilcraft.Sigilcraft"));

  QStringList files = QApplication::arguments().mid(1);
  if (!files.isEmpty() && files.front() == "--")
    files.removeFirst();
  singleInstance instance;
  if (!instance.listen())
    return handOverToRunningEditor(files);
  loadPlugins();

  App app;
  QObject::connect(&instance, &singleInstance::filesReceived, &app, &App::openHandedOver);
  if (!app.start(files))
    return 1;
  return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool command = isCommandLineRequest(args);
  CoreServices services;
  if (!command)
    // Texts for the user from any thread become a message box on the main thread.
    services.showUserMessage = [](const std::string& text) {
      cvNotificationCenter::shared().send(BuildEngine::kHandleMessageBox, text);
    };
  installCoreServices(std::move(services));
  findInstalledResources(argv[0]);
  try {
    if (command)
      return runCommandLine(args, std::cout, std::cerr);
    return runEditor(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "sigilcraft: internal error: " << error.what() << "\n";
    return 70;
  }
}
