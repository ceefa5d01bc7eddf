// The application shell on the offscreen platform: preference keys and defaults, the reset at
// start-up, routing by content and extension, and the hand-over of files from a second start.
#include "uiTestSupport.h"

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/Preferences.h"
#include "app/documentRouting.h"
#include "app/singleInstance.h"
#include "iconfile/iconReader.h"
#include "model/IRDocument.h"
#include "storage/IRDocumentStorage.h"
#include "support/CapturingSink.h"
#include "ui/DocumentController.h"
#include "ui/DocumentWindow.h"
#include "ui/IconRow.h"
#include "ui/LayersPanel.h"
#include "ui/StyleRow.h"
#include "ui/TargetColumn.h"
#include "ui/iconFileViewer.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>

#include <fstream>

namespace fs = std::filesystem;

#ifndef SIGIL_PROGRAM
#error "SIGIL_PROGRAM must name the sigilcraft program"
#endif

class applicationTest : public QObject {
  Q_OBJECT
public:
  explicit applicationTest(fs::path home) : mHome(std::move(home)) {}

private:
  fs::path mHome;

  fs::path writeFile(const std::string& name, const std::string& bytes) {
    const fs::path file = mHome / "files" / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  fs::path savedDocument(const std::string& name) {
    const fs::path package = mHome / "files" / name;
    fs::create_directories(package.parent_path());
    IRDocument document;
    document.newFile();
    if (const auto saved = IRDocumentStorage::save(document, package, false); !saved)
      qFatal("the fixture document was not saved: %s", saved.error().text().c_str());
    return package;
  }

private slots:
  void init() { QSettings().clear(); }

  // Absent keys read as the defaults; "optimizeForSpeed" is stored inverted.
  void preferencesHaveTheirDefaultsAndKeys() {
    QVERIFY(App::canOptimizeForSpeed());
    QCOMPARE(App::defaultBackgroundName(), QString("backgroundGrided-paper"));
    QVERIFY(App::closeAlwaysConfirmsChanges());
    const DictionaryPtr meta = App::metaData();
    QVERIFY(meta && meta->hasKey("name"));
    QVERIFY(!QSettings().contains("metaData")); // the default is not stored

    App::setCanOptimizeForSpeed(false);
    QCOMPARE(QSettings().value("optimizeForSpeed").toBool(), true);
    QVERIFY(!App::canOptimizeForSpeed());
    App::setDefaultBackgroundName("bluePrintPattern");
    QCOMPARE(QSettings().value("defaultBackgroundName").toString(), QString("bluePrintPattern"));
    App::setMetaData(Dictionary::make({{"name", "Ada"}, {"company", "Engines"}}));
    QCOMPARE(App::metaData()->value("company"), Value("Engines"));
    QCOMPARE(Preferences::stringForKey("missing"), QString());
    QCOMPARE(Preferences::integerForKey("missing"), 0LL);
    QVERIFY(!Preferences::boolForKey("missing"));
    QVERIFY(!Preferences::dictionaryForKey("defaultBackgroundName"));

    CapturingSink sink;
    Preferences::setObjectforKey(Value(Bytes{1, 2, 3}), "bytes");
    QVERIFY(!QSettings().contains("bytes"));
    QCOMPARE(sink.lines().size(), size_t(1));
    QCOMPARE(QString::fromStdString(sink.lines()[0]),
             QString("Preferences.setObjectforKey cannot assign value to \"bytes\" as value "
                     "didn't translate."));
  }

  // The reset is offered only with Ctrl and Alt held, and clears the preferences itself.
  void theResetAtStartUpClearsOnlyWhenAgreed() {
    QSettings().setValue("defaultBackgroundName", "bluePrintPattern");
    int asked = 0;
    const auto answer = [&asked](bool yes) {
      return [&asked, yes] {
        ++asked;
        return yes;
      };
    };
    QVERIFY(!Preferences::checkForHardReset(Qt::ControlModifier, answer(true)));
    QVERIFY(!Preferences::checkForHardReset(Qt::AltModifier, answer(true)));
    QCOMPARE(asked, 0);
    QVERIFY(!Preferences::checkForHardReset(Qt::ControlModifier | Qt::AltModifier, answer(false)));
    QCOMPARE(asked, 1);
    QVERIFY(QSettings().contains("defaultBackgroundName"));
    QVERIFY(Preferences::checkForHardReset(Qt::ControlModifier | Qt::AltModifier, answer(true)));
    QCOMPARE(asked, 2);
    QVERIFY(QSettings().allKeys().isEmpty());
    QCOMPARE(App::defaultBackgroundName(), QString("backgroundGrided-paper"));
  }

  // Routing looks at the content first, then the extension.
  void routingByContentAndExtension() {
    const fs::path icns = fs::path(SIGIL_TEST_DATA_DIR) / "iconfile" / "png2icns.icns";
    const fs::path ico = fs::path(SIGIL_TEST_DATA_DIR) / "iconfile" / "icotool-32bit.ico";
    const fs::path package = savedDocument("Routed.sigilcraft");
    const fs::path unnamed = savedDocument("routed-folder");
    QVERIFY(fs::is_regular_file(package / "mainData.plist"));
    QVERIFY(fs::is_regular_file(unnamed / "mainData.plist"));
    struct Case {
      fs::path file;
      documentRoute route;
    };
    const std::string icnsBytes = "icns" + std::string(4, '\0');
    const Case cases[] = {
        {package, documentRoute::designDocument},
        {unnamed, documentRoute::designDocument},  // a package by its content
        {mHome / "files", documentRoute::ignored}, // an ordinary folder
        {icns, documentRoute::icnsFile},
        {ico, documentRoute::icoFile},
        {writeFile("renamed.png", icnsBytes), documentRoute::icnsFile}, // content wins
        {writeFile("picture.ico", "\x89PNG\r\n\x1a\n"), documentRoute::ignored},
        {writeFile("notes.txt", "hello"), documentRoute::ignored},
        {writeFile("empty.icns", ""), documentRoute::icnsFile}, // the viewer reports it
        {mHome / "files" / "missing.sigilcraft", documentRoute::ignored},
    };
    for (const Case& c : cases)
      QVERIFY2(routeForFile(c.file) == c.route, c.file.c_str());

    // The application opens each in the right kind of window, or none and says why.
    App app;
    QStringList told;
    app.tellRefused = [&told](const QString& message, const QString& explanation) {
      told << message + " " + explanation;
    };
    auto* document = qobject_cast<DocumentWindow*>(app.openDocument(package));
    QVERIFY(document);
    QCOMPARE(document->controller().documentName(), QString("Routed"));
    QCOMPARE(app.openDocument(package), document); // already open: brought forward
    auto* viewer = qobject_cast<iconFileViewer*>(app.openDocument(icns));
    QVERIFY(viewer);
    QVERIFY(viewer->list()->count() > 0);
    QVERIFY(app.openDocument(mHome / "files" / "notes.txt") == nullptr);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].contains("notes.txt") && told[0].contains("not a Sigilcraft document"),
             qPrintable(told[0]));
    document->close();
    viewer->close();
  }

  // Close All is on in every window's menu while a document window or a viewer is open.
  void closeAllIsOnWithAnOpenWindow() {
    App app;
    auto* first = qobject_cast<DocumentWindow*>(app.openDocument(savedDocument("One.sigilcraft")));
    auto* second = qobject_cast<DocumentWindow*>(app.openDocument(savedDocument("Two.sigilcraft")));
    QVERIFY(first && second);
    first->show();
    second->show();
    for (DocumentWindow* window : {first, second}) {
      auto* bar = window->findChild<MainMenuBar*>();
      QVERIFY(bar);
      bar->enableMenuItems();
      QVERIFY(bar->action(menuItem::fileCloseAll)->isEnabled());
    }
    const QPointer<DocumentWindow> one = first, two = second;
    QVERIFY(app.closeAll(false));
    QTRY_VERIFY((!one || !one->isVisible()) && (!two || !two->isVisible()));
  }

  // A viewer lists every element; a file that does not read shows the reader's alert and no
  // window.
  void theViewerListsElementsOrTellsWhy() {
    iconFileViewer viewer;
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    QString alert;
    viewer.showAlert = [&alert](const QString& message, const QString&) { alert = message; };
    const fs::path ico = fs::path(SIGIL_TEST_DATA_DIR) / "iconfile" / "icotool-32bit.ico";
    QVERIFY(viewer.openFile(ico, viewerTypeIdentifier(documentRoute::icoFile)));
    QCOMPARE(size_t(viewer.list()->count()), viewer.elements()->elements.size());
    QVERIFY(viewer.list()->item(0)->text().contains(" x "));

    iconFileViewer broken;
    broken.setAttribute(Qt::WA_DeleteOnClose, false);
    broken.showAlert = viewer.showAlert;
    QVERIFY(!broken.openFile(writeFile("broken.icns", "not an icon file at all"),
                             viewerTypeIdentifier(documentRoute::icnsFile)));
    QVERIFY(alert.contains("broken.icns"));

    // A truncated file: with no image left, no window and the reader's reason; with some, the
    // window lists them and says the file is damaged.
    const fs::path icns = fs::path(SIGIL_TEST_DATA_DIR) / "iconfile" / "png2icns.icns";
    std::ifstream in(icns, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    QString details;
    const auto tell = [&alert, &details](const QString& message, const QString& more) {
      alert = message;
      details = more;
    };
    iconFileViewer cut;
    cut.setAttribute(Qt::WA_DeleteOnClose, false);
    cut.showAlert = tell;
    alert.clear();
    QVERIFY(!cut.openFile(writeFile("header-only.icns", whole.substr(0, 7)),
                          viewerTypeIdentifier(documentRoute::icnsFile)));
    QVERIFY2(alert.contains("header-only.icns") && alert.contains("no image"), qPrintable(alert));
    QVERIFY2(details.contains("damaged"), qPrintable(details));
    alert.clear();
    QVERIFY(cut.openFile(writeFile("cut-short.icns", whole.substr(0, 3000)),
                         viewerTypeIdentifier(documentRoute::icnsFile)));
    QVERIFY(cut.list()->count() > 0);
    QVERIFY2(alert.contains("cut-short.icns") && alert.contains("damaged"), qPrintable(alert));
  }

  // Only well-formed messages of absolute, existing paths are taken; anything else is dropped
  // whole.
  void handedOverMessagesAreChecked() {
    const QString existing = QString::fromStdString(writeFile("a.icns", "icns").string());
    const QByteArray magic = "SIGILCRAFT-OPEN/1";
    const auto message = [&](const QList<QByteArray>& paths) {
      QByteArray out = magic + '\0';
      for (const QByteArray& path : paths)
        out += path + '\0';
      return out + '\0';
    };
    QCOMPARE(singleInstance::parseMessage(message({existing.toUtf8()})), QStringList{existing});
    QCOMPARE(singleInstance::parseMessage(message({})), QStringList{});
    // A path that vanished is skipped, the rest still opens.
    QCOMPARE(singleInstance::parseMessage(message({"/no/such/file", existing.toUtf8()})),
             QStringList{existing});
    const QByteArray refused[] = {
        QByteArray(),
        message({"relative/path.icns"}),
        message({existing.toUtf8()}).replace("SIGILCRAFT", "SIGILCRAFX"),
        message({existing.toUtf8()}).chopped(1), // unterminated
        magic + '\0' + existing.toUtf8() + '\0' + '\0' + existing.toUtf8() + '\0' + '\0',
        message({"/tmp/\xff\xfe.icns"}), // not UTF-8
        message({QByteArray(5000, 'a').prepend('/')}),
        message(QList<QByteArray>(singleInstance::kMaxPaths + 1, existing.toUtf8())),
        QByteArray(singleInstance::kMaxMessageBytes + 1, '\0'),
    };
    for (const QByteArray& bad : refused)
      QVERIFY2(!singleInstance::parseMessage(bad), bad.left(40).toHex().constData());
  }

  // A second start of the program hands its files to the running one and ends at once.
  void aSecondStartHandsItsFilesOver() {
    singleInstance running;
    QVERIFY(running.listen());
    QSignalSpy received(&running, &singleInstance::filesReceived);
    const fs::path icns = fs::path(SIGIL_TEST_DATA_DIR) / "iconfile" / "png2icns.icns";
    const fs::path relative = fs::relative(icns, fs::current_path());

    // Files the running editor would refuse are said on the second start's own error output,
    // which then fails; the others are handed over.
    const fs::path broken = writeFile("broken-second.icns", "not an icon file at all");
    QProcess second;
    second.setProgram(SIGIL_PROGRAM);
    second.setArguments({QString::fromStdString(relative.string()), "/no/such/file.icns",
                         QString::fromStdString(broken.string())});
    second.start();
    QVERIFY(received.wait(10000));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    const QString said = QString::fromUtf8(second.readAllStandardError());
    QVERIFY2(said.contains("/no/such/file.icns: no such file; not opened"), qPrintable(said));
    QVERIFY2(said.contains("broken-second.icns: ") && said.count("not opened") == 2,
             qPrintable(said));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received[0][0].toStringList(),
             QStringList{QDir::cleanPath(
                 QFileInfo(QString::fromStdString(relative.string())).absoluteFilePath())});

    // Nothing to hand over: nothing is sent (an empty list would ask for a new document).
    // ("--": what follows is files for the editor, even a missing one.)
    QProcess refused;
    refused.start(SIGIL_PROGRAM, {"--", "/no/such/file.icns"});
    QVERIFY(refused.waitForFinished(10000));
    QCOMPARE(refused.exitCode(), 1);
    QVERIFY(!received.wait(500));
    QCOMPARE(received.count(), 1);

    // A second listener on the same name stands back.
    singleInstance another;
    QVERIFY(!another.listen());
  }
};

SIGIL_UI_TEST_MAIN(applicationTest)
#include "applicationTest.moc"
