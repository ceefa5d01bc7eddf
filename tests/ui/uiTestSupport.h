#pragma once

#include "engine/coreServices.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef SIGIL_TEST_DATA_DIR
#error "SIGIL_TEST_DATA_DIR must name tests/data"
#endif

// Every editor test runs with a home, configuration, data and runtime folder of its own (so it
// never reads or writes the user's preferences, auto-saves or sockets), the bundled test font,
// and the offscreen platform (on a large screen) unless a display was asked for.
inline std::filesystem::path prepareUiTestEnvironment() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sigil-ui-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    std::abort();
  const std::filesystem::path home = pattern;
  for (const char* sub : {"config", "data", "runtime"})
    std::filesystem::create_directories(home / sub);
  std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
  setenv("FONTCONFIG_FILE", SIGIL_TEST_DATA_DIR "/fonts/fonts.conf", 1);
  // The offscreen platform's own screen (800 x 600) is smaller than the window's designed
  // size: the tests' screen has room for it, also at a scale factor of 2.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!platform || std::string(platform) == "offscreen")
    setenv("QT_QPA_PLATFORM",
           "offscreen:configfile=" SIGIL_TEST_DATA_DIR "/ui/offscreen-screen.json", 1);
  return home;
}

#define SIGIL_UI_TEST_MAIN(TestClass)                                                              \
  int main(int argc, char** argv) {                                                                \
    const std::filesystem::path home = prepareUiTestEnvironment();                                 \
    QApplication application(argc, argv);                                                          \
    QApplication::setOrganizationName("SigilcraftTests");                                          \
    QApplication::setApplicationName("SigilcraftTests");                                           \
    installCoreServices();                                                                         \
    TestClass test(home);                                                                          \
    const int status = QTest::qExec(&test, argc, argv);                                            \
    std::error_code ec;                                                                            \
    std::filesystem::remove_all(home, ec);                                                         \
    return status;                                                                                 \
  }

// An empty folder `name` under `home`, whatever an earlier test left there.
inline std::filesystem::path freshFolder(const std::filesystem::path& home,
                                         const std::string& name) {
  const std::filesystem::path folder = home / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}
