// The desktop's services for real: run by desktop_session.sh inside a private D-Bus session
// (tests named WithSession*) and without any session bus (WithoutSession*).
#include "BuildTestSupport.h"
#include "cli/commands.h"
#include "engine/IRApplyIcon.h"
#include "engine/desktopServices.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using namespace buildtest;

// gio prints a "metadata::custom-icon: <uri>" line only when the attribute is set.
std::string gioCustomIcon(const fs::path& item) {
  return runTool("gio info -a metadata::custom-icon " + quoted(item));
}

// Opens the example document again for each call and applies its macOS application target to the
// item.
IRApplyIcon::result applyDemo(const fs::path& item) {
  auto document = openDemo();
  return IRApplyIcon::applyIconToFile(*document, item, appTarget(*document, "MACO"));
}

TEST(WithSession, FolderAndFileIconsReadBackWithGio) {
  TempFolder folder;
  writeText(folder / "report.pdf", "%PDF");

  const auto onFolder = applyDemo(folder.path());
  ASSERT_TRUE(onFolder.applied) << onFolder.message;
  EXPECT_TRUE(onFolder.customIconSet) << onFolder.customIconProblem;
  EXPECT_TRUE(onFolder.directoryEntrySet);
  const std::string folderURI = desktopServices::fileURI(folder / ".folder-icon.png");
  EXPECT_NE(gioCustomIcon(folder.path()).find("metadata::custom-icon: " + folderURI),
            std::string::npos)
      << gioCustomIcon(folder.path());

  const auto onFile = applyDemo(folder / "report.pdf");
  ASSERT_TRUE(onFile.applied) << onFile.message;
  // The file's icon is kept under XDG_DATA_HOME rather than beside the file, so the folder must
  // end with exactly three entries.
  const std::string fileIcon = desktopServices::customIcon(folder / "report.pdf");
  // Kept in the user's data folder, outside the folder holding the file.
  const std::string dataURI = desktopServices::fileURI(fs::path(std::getenv("XDG_DATA_HOME")) /
                                                       "Sigilcraft" / "Custom Icons");
  // rfind with position 0 is a starts-with test.
  EXPECT_EQ(fileIcon.rfind(dataURI, 0), 0u) << fileIcon;
  EXPECT_NE(gioCustomIcon(folder / "report.pdf").find(fileIcon), std::string::npos);
  EXPECT_EQ(entries(folder.path()),
            (std::set<std::string>{".directory", ".folder-icon.png", "report.pdf"}));
}

// org.freedesktop.FileManager1 as a file manager offers it, recording what it is asked to show.
class fakeFileManager {
public:
  // Blocks until serve has set mOwned to 1 or -1, so owned() is settled once construction returns.
  fakeFileManager() {
    mthread = std::thread([this] { serve(); });
    std::unique_lock lock(mMutex);
    mReady.wait(lock, [this] { return mOwned != 0; });
  }
  // mLoop was stored before the ready signal, so it exists here. Quitting the loop lets serve tear
  // down on its own thread before join.
  ~fakeFileManager() {
    g_main_loop_quit(mLoop);
    mthread.join();
  }
  bool owned() const { return mOwned > 0; }
  std::vector<std::string> shown() {
    std::lock_guard lock(mMutex);
    return mShown;
  }

private:
  // A new main context, pushed as this thread's default, makes D-Bus calls to the registered
  // object arrive on this thread's loop rather than the test's.
  void serve() {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    mLoop = g_main_loop_new(context, false);
    // One method, ShowItems(as uris, s startup id), with no reply values.
    static const char* kXML = "<node><interface name='org.freedesktop.FileManager1'>"
                              "<method name='ShowItems'><arg type='as' direction='in'/>"
                              "<arg type='s' direction='in'/></method></interface></node>";
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXML, nullptr);
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    static const GDBusInterfaceVTable vtable{
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
          auto* me = static_cast<fakeFileManager*>(self);
          GVariantIter* uris = nullptr;
          const gchar* startup = nullptr;
          // "as" hands back a new iterator that must be freed; "&s" borrows the string, as does
          // the iterator's "&s". Pushing into std::string copies each URI before the iterator is
          // freed.
          g_variant_get(parameters, "(as&s)", &uris, &startup);
          const gchar* uri = nullptr;
          {
            std::lock_guard lock(me->mMutex);
            while (g_variant_iter_next(uris, "&s", &uri))
              me->mShown.push_back(uri);
          }
          g_variant_iter_free(uris);
          // The method has no out arguments, so the reply is empty.
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr,
        nullptr,
        {}};
    // Without a session bus nothing is registered and registration stays 0, which the teardown
    // checks.
    const guint registration = bus ? g_dbus_connection_register_object(
                                         bus, "/org/freedesktop/FileManager1", node->interfaces[0],
                                         &vtable, this, nullptr, nullptr)
                                   : 0;
    GVariant* reply =
        bus ? g_dbus_connection_call_sync(
                  bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u),
                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr)
            : nullptr;
    // A missing bus, a failed call or any answer other than 1 all give -1, so the constructor's
    // wait always ends.
    guint answer = 0;
    if (reply) {
      g_variant_get(reply, "(u)", &answer);
      g_variant_unref(reply);
    }
    {
      std::lock_guard lock(mMutex);
      mOwned = answer == 1 ? 1 : -1; // 1: DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
    }
    mReady.notify_all();
    // Runs until the destructor quits it; teardown then undoes the setup in reverse.
    g_main_loop_run(mLoop);
    if (registration)
      g_dbus_connection_unregister_object(bus, registration);
    if (bus)
      g_object_unref(bus);
    g_dbus_node_info_unref(node);
    g_main_loop_unref(mLoop);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::thread mthread;
  GMainLoop* mLoop = nullptr;
  // Guards mOwned and mShown, which the serving thread writes and the test thread reads.
  std::mutex mMutex;
  std::condition_variable mReady;
  // 0 while unknown, 1 when this process owns the name, -1 otherwise.
  int mOwned = 0;
  std::vector<std::string> mShown;
};

// When the file manager answers, it receives every item's URI in the order given, and the fallback
// opener is never called.
TEST(WithSession, RevealAsksTheFileManagerToShowTheItems) {
  TempFolder folder;
  writeText(folder / "a.icns", "");
  fs::create_directory(folder / "iOS App Icon");
  fakeFileManager manager;
  ASSERT_TRUE(manager.owned());
  std::vector<fs::path> opened;
  EXPECT_TRUE(desktopServices::revealItems({folder / "a.icns", folder / "iOS App Icon"},
                                           [&](const fs::path& f) {
                                             opened.push_back(f);
                                             return true;
                                           }));
  EXPECT_EQ(manager.shown(),
            (std::vector<std::string>{desktopServices::fileURI(folder / "a.icns"),
                                      desktopServices::fileURI(folder / "iOS App Icon")}));
  EXPECT_TRUE(opened.empty()) << "the folder was opened although the file manager answered";
}

// Without a session bus, setting a custom icon fails as Unsupported. Applying to a folder still
// counts as done, because its .directory line is written.
TEST(WithoutSession, GioSaysNotSupportedAndTheFolderKeepsItsDirectoryLine) {
  TempFolder folder;
  const auto set = desktopServices::setCustomIcon(folder.path(), folder / "x.png");
  ASSERT_FALSE(set.ok());
  EXPECT_EQ(set.error().code, ErrorCode::Unsupported) << set.error().text();

  const auto r = applyDemo(folder.path());
  ASSERT_TRUE(r.applied) << r.message;
  EXPECT_TRUE(r.directoryEntrySet);
  EXPECT_FALSE(r.customIconSet);
  EXPECT_NE(r.customIconProblem.find("not supported"), std::string::npos) << r.customIconProblem;
}

TEST(WithoutSession, RevealFallsBackToOpeningTheFolders) {
  TempFolder folder;
  fs::create_directory(folder / "sub");
  writeText(folder / "a.icns", "");
  writeText(folder / "sub" / "b.ico", "");
  // A set makes the check independent of the order of openings and of repeats.
  std::set<fs::path> opened;
  EXPECT_TRUE(desktopServices::revealItems(
      {folder / "a.icns", folder / "sub/b.ico", folder / "sub/"}, [&](const fs::path& f) {
        opened.insert(f);
        return true;
      }));
  EXPECT_EQ(opened, (std::set<fs::path>{folder.path(), folder / "sub"}));
}

struct CommandResult {
  int status;
  std::string out, err;
};
// Runs the command-line interface in the same process, capturing its status and both streams.
CommandResult sigilcraft(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = runCommandLine(args, out, err);
  return {status, out.str(), err.str()};
}

// A file's icon needs the metadata service, so status 1. A folder's .directory line still works,
// so the folder is reported as partly done and not as failed.
TEST(WithoutSession, ApplyCommandSaysWhatIsMissingAndWhatWasStillDone) {
  TempFolder folder;
  fs::create_directory(folder / "Photos");
  writeText(folder / "notes.txt", "n");
  const std::string demo = std::string(SIGIL_EXAMPLES_DIR) + "/Demo.sigilcraft";
  const std::string missing = "the desktop's file metadata service is not available";
  const auto both = sigilcraft({"apply", demo, "--icon", "application",
                                (folder / "Photos").string(), (folder / "notes.txt").string()});
  EXPECT_EQ(both.status, 1) << "a file's icon needs the metadata service";
  EXPECT_NE(both.out.find("Photos: folder: .directory Icon= written, custom icon not set\n"),
            std::string::npos)
      << both.out;
  EXPECT_NE(both.err.find("Photos: custom icon not set: " + missing), std::string::npos)
      << both.err;
  EXPECT_NE(both.err.find("notes.txt: the icon could not be set: " + missing), std::string::npos)
      << both.err;
  EXPECT_EQ(both.out.find("notes.txt"), std::string::npos) << both.out;
  EXPECT_TRUE(fs::exists(folder / "Photos" / ".directory"));

  // The folder alone shows the icon through its .directory: that is success.
  const auto folderOnly =
      sigilcraft({"apply", demo, "--icon", "application", (folder / "Photos").string()});
  // With only the folder, the missing service is a warning and the status is 0.
  EXPECT_EQ(folderOnly.status, 0) << folderOnly.err;
  EXPECT_NE(folderOnly.err.find("warning: "), std::string::npos) << folderOnly.err;
}

TEST(WithoutSession, ApplyCommandRefusesBadArguments) {
  const std::string demo = std::string(SIGIL_EXAMPLES_DIR) + "/Demo.sigilcraft";
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Each bad argument list must fail with status 2 and name the offending part in standard error.
  const Case cases[] = {
      {{"apply", demo, "/tmp"}, "--icon ICON is required"},
      {{"apply", demo, "--icon", "application"}, "at least one file"},
      {{"apply", demo, "--icon", "nothing", "/tmp"}, "nothing"},
      {{"apply", demo, "--icon", "application", "--target", "NONE", "/tmp"}, "NONE"},
      {{"apply", demo, "--size", "3", "/tmp"}, "--size"},
  };
  for (const Case& c : cases) {
    const auto r = sigilcraft(c.args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // --help succeeds and prints the usage line on standard output.
  const auto help = sigilcraft({"apply", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("sigilcraft apply DOC PATH... --icon ICON [--target TARGET]"),
            std::string::npos);
}

} // namespace
