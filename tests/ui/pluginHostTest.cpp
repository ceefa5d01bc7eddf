// The application's plug-in host with the real block bridge plug-in: finding plug-ins where an
// install puts them, the module's methods by name, and the editor's completions (sheets, dialogs,
// animations) running through the plug-in's blocks, whose delegates go when the blocks go.
#include "uiTestSupport.h"

#include "app/blockCompletions.h"
#include "app/pluginHost.h"
#include "app/pluginObject.h"
#include "support/CapturingSink.h"
#include "ui/completionHandler.h"
#include "ui/sheet.h"

#include <Block.h>
#include <dlfcn.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>

#include <fstream>

namespace fs = std::filesystem;

#ifndef SIGIL_BLOCKBRIDGE_PLUGIN
#error "SIGIL_BLOCKBRIDGE_PLUGIN must name the built plug-in"
#endif
#ifndef SIGIL_PLUGIN_FOLDER_FROM_BINDIR
#error "SIGIL_PLUGIN_FOLDER_FROM_BINDIR must name the install's plug-in folder relative to bin"
#endif

// Qt Test runs these slots in the order they are declared, and the order matters here. The first
// slot needs nothing installed yet. mHost only gets the plug-in in
// createBlockIsCallableByNameAndKeepsItsDelegate, and every later slot installs completions from
// it.
class pluginHostTest : public QObject {
  Q_OBJECT
public:
  // The home folder is where freshFolder makes each slot's own folders, so slots never share
  // files.
  explicit pluginHostTest(fs::path home) : mHome(std::move(home)) {}

private:
  fs::path mHome;
  // This stays empty until createBlockIsCallableByNameAndKeepsItsDelegate loads the plug-in file
  // into it.
  pluginHost mHost; // the real plug-in, loaded once

  // rfind(start, 0) only tries a match at position 0, so this counts lines that begin with start,
  // whatever follows on the line.
  static int countStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
  }

  // Clicks the button captioned `caption` of the modal message box once it shows.
  static void clickWhenShown(const QString& caption) {
    // A zero timeout runs the lambda from the next event loop pass. That pass is the one the modal
    // box itself runs, so the box is already active when the lambda looks for it.
    QTimer::singleShot(0, [caption] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // QVERIFY and QFAIL inside the lambda only return from the lambda, not from the slot that
      // queued it.
      QVERIFY(box);
      // Removing '&' drops the mnemonic markers, so a caption like "&Save" matches "Save". The
      // first matching button is clicked and the lambda ends there.
      for (QAbstractButton* button : box->buttons())
        if (button->text().remove('&') == caption)
          return button->click();
      QFAIL("no such button");
    });
  }

private slots:
  // Runs first: nothing is installed yet, and the one line about the missing plug-in is still
  // to be written.
  void withoutThePluginCallbacksArePlainAndTheLackIsLoggedOnce() {
    CapturingSink sink;
    const pluginHost empty;
    // Installing twice from an empty host must fail both times and still log the missing plug-in
    // only once, as the count below checks.
    QVERIFY(!blockCompletions::install(empty));
    QVERIFY(!blockCompletions::install(empty));
    QVERIFY(!completionHandler::throughClosures());
    QCOMPARE(countStartingWith(sink.lines(), "blockCompletions.install the block bridge plug-in "
                                             "is missing"),
             1);
    const int live = pluginObject::liveObjects();
    int got = -1;
    const auto done = completionHandler::wrap([&got](int result) { got = result; });
    // The live object count is unchanged, so no delegate was made for this callback.
    QCOMPARE(pluginObject::liveObjects(), live); // no delegate: a plain callback
    done(3);
    // A wrapped completion answers only once: the second call is ignored, and got keeps 3.
    done(4);
    QCOMPARE(got, 3);
  }

  void findsThePluginWhereAnInstallPutsIt() {
    const fs::path prefix = freshFolder(mHome, "prefix");
    const fs::path program = prefix / "bin" / "sigilcraft";
    fs::create_directories(program.parent_path());
    const std::vector<fs::path> folders = pluginHost::folders(program);
    QCOMPARE(folders.size(), size_t(2));
    QCOMPARE(folders[0], program.parent_path());
    QCOMPARE(folders[1],
             (program.parent_path() / SIGIL_PLUGIN_FOLDER_FROM_BINDIR).lexically_normal());
    fs::create_directories(folders[1]);
    fs::copy_file(SIGIL_BLOCKBRIDGE_PLUGIN, folders[1] / "blockbridge.so");
    // Beside them: bytes that are no library, and a library that is no plug-in.
    std::ofstream(folders[1] / "broken.so") << "not a library";
    // The same plug-in now sits in both folders. Only the copy in the first folder is kept as the
    // module.
    fs::copy_file(SIGIL_BLOCKBRIDGE_PLUGIN, folders[0] / "blockbridge.so"); // found first
    std::ofstream(folders[0] / "notes.txt") << "not a plug-in either";

    CapturingSink sink;
    pluginHost host;
    // One plug-in loads. broken.so fails to load, and notes.txt and the second blockbridge.so are
    // passed over.
    QCOMPARE(host.loadFolders(folders), 1);
    const auto modules = host.modules();
    QCOMPARE(modules.size(), size_t(1));
    QCOMPARE(modules[0].name, std::string("ObjCBlocks"));
    QCOMPARE(modules[0].plugin, folders[0] / "blockbridge.so");
    QCOMPARE(countStartingWith(sink.lines(), "pluginHost.loadFile unable to load " +
                                                 (folders[1] / "broken.so").string()),
             1);
    // The only log line is about broken.so: the text file and the duplicate plug-in are passed
    // over without a log line.
    QCOMPARE(sink.lines().size(), size_t(1));

    const auto create = host.findMethod("ObjCBlocks", "CreateBlock");
    QVERIFY(create);
    QCOMPARE(create->declaration, std::string("CreateBlock( theDelegate as Object ) as Ptr"));
    QCOMPARE(create->flags, uint32_t(pluginInterface::methodFlags::globalMethod));
    QVERIFY(host.findMethod("ObjCBlocks", "ReleaseBlock"));
    // A lookup needs both a method name and a module name that exist; either one alone finds
    // nothing.
    QVERIFY(!host.findMethod("ObjCBlocks", "DropBlock"));
    QVERIFY(!host.findMethod("OtherModule", "CreateBlock"));
  }

  void aLibraryWithoutEntryPointIsNoPlugin() {
    const fs::path folder = freshFolder(mHome, "other");
    // The Blocks runtime itself: a real library that exports no REALPluginMain.
    Dl_info info{};
    // dladdr gives the file of the shared object that holds _Block_copy, so the copy below is a
    // real library.
    QVERIFY(dladdr(reinterpret_cast<void*>(&_Block_copy), &info) && info.dli_fname);
    fs::copy_file(info.dli_fname, folder / "runtime.so");
    CapturingSink sink;
    pluginHost host;
    QCOMPARE(host.loadFolders({folder}), 0);
    QVERIFY(host.modules().empty());
    QCOMPARE(sink.lines(),
             std::vector<std::string>{"pluginHost.loadFile " + (folder / "runtime.so").string() +
                                      " is no plug-in: it exports no REALPluginMain"});
  }

  void createBlockIsCallableByNameAndKeepsItsDelegate() {
    QVERIFY(mHost.loadFile(SIGIL_BLOCKBRIDGE_PLUGIN));
    const auto create = mHost.findMethod("ObjCBlocks", "CreateBlock");
    const auto release = mHost.findMethod("ObjCBlocks", "ReleaseBlock");
    QVERIFY(create && release);
    // These casts match the declared signatures: CreateBlock takes an Object and returns a Ptr,
    // and ReleaseBlock takes that Ptr.
    const auto createBlock = reinterpret_cast<void* (*)(void*)>(create->function);
    const auto releaseBlock = reinterpret_cast<void (*)(const void*)>(release->function);

    const int live = pluginObject::liveObjects();
    int64_t got = 0;
    auto delegate = boundDelegate<void, int64_t>::make([&got](int64_t value) { got = value; });
    // Making the delegate adds one live plug-in object.
    QCOMPARE(pluginObject::liveObjects(), live + 1);
    void* block = createBlock(delegate->toPlugin());
    QVERIFY(block);
    // Two references: one for the creator and one that the block took.
    QCOMPARE(delegate->references(), 2);
    pluginObject* const raw = delegate.get();
    delegate.reset(); // the creator lets go: the block holds it
    QCOMPARE(raw->references(), 1);
    // Called as a block is called: the block first, the result code after it.
    struct header {
      void* isa;
      int32_t flags;
      int32_t reserved;
      void (*invoke)(void*, int64_t);
    };
    static_cast<header*>(block)->invoke(block, -17);
    QCOMPARE(got, int64_t(-17));
    // Releasing the block drops the delegate's last reference, so the live count returns to where
    // it was.
    releaseBlock(block);
    QCOMPARE(pluginObject::liveObjects(), live);
    // Neither nil nor an object without invoker makes a block.
    QVERIFY(!createBlock(nullptr));
  }

  void completionsRunThroughBlocksAndLetTheirDelegatesGo() {
    // This only succeeds because the previous slot loaded the plug-in into mHost.
    QVERIFY(blockCompletions::install(mHost));
    QVERIFY(completionHandler::throughClosures());
    const int live = pluginObject::liveObjects();
    int got = -1;
    auto done = completionHandler::wrap([&got](int result) { got = result; });
    QCOMPARE(pluginObject::liveObjects(), live + 1); // the delegate, held by the block
    done(42);
    QCOMPARE(got, 42);
    // The block lets its delegate go on its first call, not later when done itself goes away.
    QCOMPARE(pluginObject::liveObjects(), live); // released once called
    done(43);
    QCOMPARE(got, 42);
    {
      // This completion is destroyed without ever being called; its delegate must still be
      // released, as the count after the scope shows.
      auto dropped = completionHandler::wrap([](int) { QFAIL("never called"); });
      QCOMPARE(pluginObject::liveObjects(), live + 1);
    }
    QCOMPARE(pluginObject::liveObjects(), live);
  }

  void aSheetsAnswerComesThroughItsBlock() {
    QVERIFY(blockCompletions::install(mHost));
    QWidget window;
    window.show();
    const int live = pluginObject::liveObjects();
    sheetRequest request;
    request.message = "Do you want to keep this new document?";
    request.actionCaption = "Save";
    request.alternateCaption = "Delete";
    // Each pair gives the button to click and the answer showSheet must return for it. The click
    // is queued before showSheet blocks.
    for (const auto& [caption, answer] : {std::pair{QString("Delete"), sheetAnswer::alternate},
                                          std::pair{QString("Save"), sheetAnswer::action},
                                          std::pair{QString("Cancel"), sheetAnswer::cancel}}) {
      clickWhenShown(caption);
      QCOMPARE(showSheet(&window, request), answer);
      // No delegate is left over after any answer.
      QCOMPARE(pluginObject::liveObjects(), live);
    }
  }

  void aDialogsResultCodeComesThroughItsBlock() {
    QVERIFY(blockCompletions::install(mHost));
    const int live = pluginObject::liveObjects();
    QDialog dialog;
    // With the dialog as context, the lambda runs inside exec's own loop; done(7) ends that loop
    // with result 7.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(7); });
    QCOMPARE(completionHandler::exec(dialog), 7);
    QCOMPARE(pluginObject::liveObjects(), live);
    // Shown again, the dialog has a new completion of its own.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
    QCOMPARE(completionHandler::exec(dialog), int(QDialog::Rejected));
    QCOMPARE(pluginObject::liveObjects(), live);
  }

  void anAnimationsEndComesThroughItsBlock() {
    QVERIFY(blockCompletions::install(mHost));
    const int live = pluginObject::liveObjects();
    // The animation is made on the heap because DeleteWhenStopped deletes it when it ends.
    auto* animation = new QVariantAnimation;
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(20);
    int ended = 0;
    completionHandler::onFinished(*animation, [&ended] { ++ended; });
    // onFinished makes the delegate at once, before the animation starts.
    QCOMPARE(pluginObject::liveObjects(), live + 1);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // QTRY_COMPARE keeps processing events until the 20 ms animation has ended.
    QTRY_COMPARE(ended, 1);
    // The delegate may be released after the end handler has run, so this check is polled too.
    QTRY_COMPARE(pluginObject::liveObjects(), live);
  }

  // This runs after the last slot and installs an empty completion setup, replacing the one made
  // from mHost before mHost goes with the test object.
  void cleanupTestCase() { completionHandler::install({}); }
};

SIGIL_UI_TEST_MAIN(pluginHostTest)
#include "pluginHostTest.moc"
