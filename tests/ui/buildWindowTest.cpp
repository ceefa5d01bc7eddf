// The window's build side on the offscreen platform: the export options panels of the target
// buttons, build requests with their dialogs and progress window, applying the icon to folders
// (menu and drops) and bitmap export with its save panel's accessory.
#include "uiTestSupport.h"

#include "base/cvNotificationCenter.h"
#include "engine/BuildEngine.h"
#include "engine/IRExportOptions.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "ui/DocumentController.h"
#include "ui/DocumentWindow.h"
#include "ui/IRExportPanel.h"
#include "ui/IconRow.h"
#include "ui/LayersPanel.h"
#include "ui/StyleRow.h"
#include "ui/TargetColumn.h"
#include "ui/buildDialogs.h"
#include "ui/exportOptionsPanel.h"
#include "ui/iconButton.h"
#include "ui/progressWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// Flattens jobs into one line per job, "fileName|fileType|" followed by each element ID and a
// space, so the line ends in a space before the newline. A missing value reads as empty, which is
// why the iOS expectation has "||". Example: the Windows defaults give "Windows App
// icon|com.microsoft.ico|48 32 16 256 \n".
std::string jobsText(const DictionaryArray& jobs) {
  std::string out;
  for (const DictionaryPtr& job : jobs) {
    out += job->value("fileName").toString("") + "|" + job->value("fileType").toString("") + "|";
    // Each job must carry an "elements" array, because the result of asArray is dereferenced
    // directly.
    for (const DictionaryPtr& e : *job->value("elements").asArray())
      out += e->value("ID").toString("") + " ";
    out += "\n";
  }
  return out;
}

// Delivers the notification centre's queue until `done` holds (the application's 1 ms timer
// does this in the program).
// With SIGIL_UI_SCREENSHOTS naming a folder, the panels and windows are saved there as PNGs
// to look at (run under xvfb-run with QT_QPA_PLATFORM=xcb for the real look).
void saveScreenshot(QWidget* widget, const char* name) {
  // When the variable is unset this does nothing, so ordinary runs write no files; otherwise the
  // file is <folder>/<name>.png.
  if (const char* folder = std::getenv("SIGIL_UI_SCREENSHOTS"))
    widget->grab().save(QString("%1/%2.png").arg(folder, name));
}

// Polls `done`, and between polls fires the notification centre once and lets Qt run events for 10
// ms. It stops after `milliseconds` (60 s by default).
template <class F>
bool pumpUntil(F done, int milliseconds = 60'000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < milliseconds) {
    cvNotificationCenter::shared().timerFired();
    QTest::qWait(10); // also runs deferred deletes
  }
  // Checking once more after the loop means a condition that became true during the last wait
  // still counts as success.
  return done();
}

} // namespace

// Each test builds its own window through newWindow, whose question hooks never open a real
// dialog. Sheets are recorded and answered with the action button, and reveals are recorded.
// Folder and file questions are cancelled unless a test replaces the hook.
class buildWindowTest : public QObject {
  Q_OBJECT
public:
  explicit buildWindowTest(fs::path home) : mHome(std::move(home)) {
    // Custom icons set here must not reach the metadata of a desktop session the tests run in.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

private:
  // Root under which freshFolder makes each test's output folders.
  fs::path mHome;
  // Every sheet the window presented, in order. init clears it, so counts are per test.
  std::vector<sheetRequest> mAsked;
  std::mutex mRevealedMutex;
  // Paths the window asked to show in the file manager, appended by the revealItems hook under
  // mRevealedMutex.
  std::vector<fs::path> mRevealed;

  // The window is owned by the returned pointer and starts with a new document. That document's
  // name is the "Untitled" later offered by the bitmap export.
  std::unique_ptr<DocumentWindow> newWindow() {
    editorSettings settings;
    settings.closeAlwaysConfirmsChanges = [] { return false; };
    auto window = std::make_unique<DocumentWindow>(settings);
    // The unique_ptr deletes the window; deleting on close as well would free it twice when a test
    // closes it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->questions.presentSheet = [this](const sheetRequest& request) {
      mAsked.push_back(request);
      return sheetAnswer::action;
    };
    window->questions.revealItems = [this](const std::vector<fs::path>& items) {
      std::lock_guard lock(mRevealedMutex);
      mRevealed.insert(mRevealed.end(), items.begin(), items.end());
    };
    // An empty optional means nothing was chosen, so a build started without a test's own hook
    // ends without writing.
    window->questions.askBuildFolder = [] { return std::optional<fs::path>(); };
    window->questions.askBuildFile = [](const QString&, const QString&) {
      return std::optional<fs::path>();
    };
    window->newFile();
    window->show();
    return window;
  }

  // Returns the first target button whose tag is a target description of `type`, or nullptr if
  // none matches.
  static iconButton* targetButton(DocumentWindow& window, IRKeys::targetType type) {
    for (iconButton* button : window.targetList())
      if (auto target = std::dynamic_pointer_cast<IRTargetDescription>(button->tag))
        if (target->type() == type)
          return button;
    return nullptr;
  }
  // The panel test pushes the icon before looking up its target, since favicon and Safari belong
  // to the web icon. When no button matches, nothing is pushed.
  static void selectIcon(DocumentWindow& window, IRKeys::iconType type) {
    for (iconButton* button : window.iconList())
      if (auto icon = std::dynamic_pointer_cast<IRIconDescription>(button->tag))
        if (icon->type() == type)
          return button->push();
  }
  // Null when the tag is not a target description; the tests only pass buttons found by
  // targetButton.
  static std::shared_ptr<IRTargetDescription> targetOf(iconButton* button) {
    return std::dynamic_pointer_cast<IRTargetDescription>(button->tag);
  }

  fs::path freshFolder(const std::string& name) { return ::freshFolder(mHome, name); }

private slots:
  // Runs before each test, so records left by one test never reach the next.
  void init() {
    mAsked.clear();
    mRevealed.clear();
  }

  // Every panel opens as a popup of its target button, locks the button while open, shows the
  // defaults and, closed untouched, stores them explicitly and marks the document changed.
  void panelsStoreWhatTheyShowOnClose() {
    auto window = newWindow();
    // The icon to select, the target whose button opens the panel, and the object name that panel
    // must have.
    struct panelCase {
      IRKeys::iconType icon;
      IRKeys::targetType target;
      const char* className;
    };
    for (const panelCase& c :
         {panelCase{IRKeys::iconType::application, IRKeys::targetType::macOS, "macExportOptions"},
          panelCase{IRKeys::iconType::application, IRKeys::targetType::windows, "ICOExportOptions"},
          panelCase{IRKeys::iconType::application, IRKeys::targetType::iOS, "iOSExportOptions"},
          panelCase{IRKeys::iconType::web, IRKeys::targetType::favicon, "faviconExportOptions"},
          panelCase{IRKeys::iconType::web, IRKeys::targetType::safari, "safariExportOptions"}}) {
      selectIcon(*window, c.icon);
      iconButton* button = targetButton(*window, c.target);
      QVERIFY2(button, c.className);
      QVERIFY(button->hasOptions());
      const auto target = targetOf(button);
      // The defaults are not stored until a panel has been closed, so a fresh target has no
      // options array.
      QVERIFY(!target->value("exportOptions").isArray());
      // Clearing the flag first lets the check at the end prove that closing the panel is what
      // marked the document changed.
      window->document().setChanged(false);

      exportOptionsPanel* panel = window->targetColumn()->showExportOptions(button);
      QVERIFY(panel);
      QCOMPARE(panel->objectName(), QString(c.className));
      QVERIFY(panel->isVisible());
      QVERIFY(panel->windowFlags() & Qt::Popup);
      QVERIFY(button->lockButton());
      QVERIFY(!target->value("exportOptions").isArray()); // nothing stored while open
      // The panel's settings are captured as text while it is open, so they can be compared with
      // what gets stored on close.
      const std::string shown = jobsText(panel->settings());
      saveScreenshot(panel, c.className);
      panel->close();
      QVERIFY(!button->lockButton());
      QVERIFY2(target->value("exportOptions").isArray(), "the defaults were not stored");
      QCOMPARE(jobsText(IRExportOptions::exportOptions(*target)), shown);
      QVERIFY(window->document().isChanged());
    }
  }

  // Each refused name disables export, shows the error label and paints the rule red: a colon,
  // blanks, empty, slashes, "." and "..". A valid name must undo all three.
  void nameRuleMarksTheNameAndLocksExport() {
    auto window = newWindow();
    exportOptionsPanel* panel =
        window->targetColumn()->showExportOptions(targetButton(*window, IRKeys::targetType::macOS));
    QVERIFY(panel && panel->iconName);
    QCOMPARE(panel->iconName->text(), QString("macOS App icon"));
    QVERIFY(panel->exportButton->isEnabled());
    for (const char* refused : {"a:b", "   ", "", "a/b", "a\\b", ".", ".."}) {
      panel->iconName->setText(refused);
      QVERIFY2(!panel->exportButton->isEnabled(), refused);
      QVERIFY2(panel->fileNameError->isVisibleTo(panel), refused);
      QVERIFY2(panel->nameRule->styleSheet().contains("#FF0000"), refused);
      if (std::string(refused) == "a:b")
        saveScreenshot(panel, "macExportOptions-refused");
    }
    panel->iconName->setText("Good name");
    QVERIFY(panel->exportButton->isEnabled());
    QVERIFY(!panel->fileNameError->isVisibleTo(panel));
    // An empty style sheet shows the red marking is removed, not only overridden.
    QVERIFY(panel->nameRule->styleSheet().isEmpty());
    panel->close();
  }

  void windowsResetBringsTheDefaultsBack() {
    auto window = newWindow();
    iconButton* button = targetButton(*window, IRKeys::targetType::windows);
    const auto target = targetOf(button);
    // A custom job named "Mine" with a single element "8" stands in place of the defaults, so a
    // reset has something to undo.
    IRExportOptions::setExportOptions(
        *target, {IRExportOptions::makeJob("Mine", IRExportOptions::kICO, IRExportOptions::kICO,
                                           {IRExportOptions::makeElement("8", 8, 8, 96)})});
    exportOptionsPanel* panel = window->targetColumn()->showExportOptions(button);
    QCOMPARE(panel->iconName->text(), QString("Mine"));
    QVERIFY(panel->resetButton);
    panel->resetButton->click();
    // The reset deletes the stored options at once, rather than waiting for the panel to close.
    QVERIFY(!target->value("exportOptions").isArray()); // removed at once
    QCOMPARE(panel->iconName->text(), QString("Windows App icon"));
    panel->close();
    // Closing after the reset stores the defaults again, which have four elements.
    QCOMPARE(jobsText(IRExportOptions::exportOptions(*target)),
             std::string("Windows App icon|com.microsoft.ico|48 32 16 256 \n"));
  }

  void presetsTickTheirBoxes() {
    auto window = newWindow();
    exportOptionsPanel* iOS =
        window->targetColumn()->showExportOptions(targetButton(*window, IRKeys::targetType::iOS));
    // Preset 1 on iOS leaves six elements, and the iOS job has an empty file type.
    iOS->applyPreset(1); // iPhone only
    QCOMPARE(jobsText(iOS->settings()),
             std::string("iOS App Icon||AppIcon60x60@2x.png AppIcon60x60@3x.png "
                         "Spotlight40x40@2x.png Spotlight40x40@3x.png Settings29x29@2x.png "
                         "Settings29x29@3x.png \n"));
    iOS->close();
    exportOptionsPanel* mac =
        window->targetColumn()->showExportOptions(targetButton(*window, IRKeys::targetType::macOS));
    // The Iconset format disables the five classic size boxes but keeps their ticks.
    mac->format[1]->setChecked(true); // Iconset: the classic boxes are disabled, ticks kept
    int disabled = 0;
    for (QCheckBox* box : mac->sizeBoxes)
      disabled += box->isEnabled() ? 0 : 1;
    QCOMPARE(disabled, 5);
    // Preset 3 keeps four elements in the iconset job.
    mac->applyPreset(3); // Small
    QCOMPARE(jobsText(mac->settings()),
             std::string("macOS App icon|com.apple.iconset|icon_512x512@2x.png icon_512x512.png "
                         "icon_128x128.png icon_32x32@2x.png \n"));
    mac->close();
  }

  // The panel's export button stores, closes and asks for the one file; the build writes it
  // under the chosen name with a progress window that closes at the end.
  void exportJustThisIconBuildsTheChosenFile() {
    auto window = newWindow();
    const fs::path out = freshFolder("single");
    QString suggested;
    // Records the suggested name and answers with a path that has no extension, to show the build
    // adds ".ico".
    window->questions.askBuildFile = [&](const QString& name, const QString& filter) {
      suggested = name;
      Q_UNUSED(filter);
      return std::optional(out / "Chosen"); // the extension is added
    };
    iconButton* button = targetButton(*window, IRKeys::targetType::windows);
    exportOptionsPanel* panel = window->targetColumn()->showExportOptions(button);
    panel->iconName->setText("Typed");
    // The panel may be deleted after the click, so a guarded pointer lets the check accept either
    // deleted or hidden.
    QPointer<exportOptionsPanel> alive(panel);
    panel->exportButton->click();
    // An engine appearing means the export click went through storing, closing and asking, and the
    // build has started.
    QVERIFY(pumpUntil([&] { return window->controller().buildEngine() != nullptr; }));
    QVERIFY(!alive || !alive->isVisible());
    // The suggestion is the typed name plus the format's extension: "Typed" becomes "Typed.ico".
    QCOMPARE(suggested, QString("Typed.ico"));
    QPointer<progressWindow> progress(window->buildProgressWindow());
    QVERIFY(progress);
    // The progress window is deleted when the build ends. pumpUntil's waits run the deferred
    // delete, and that nulls the guarded pointer.
    QVERIFY(pumpUntil([&] { return !progress; }));
    QVERIFY(fs::is_regular_file(out / "Chosen.ico"));
    // The stored file name follows the chosen file, "Chosen", not the typed "Typed".
    QCOMPARE(
        IRExportOptions::exportOptions(*targetOf(button)).front()->value("fileName").toString(""),
        std::string("Chosen"));
    std::lock_guard lock(mRevealedMutex);
    QCOMPARE(mRevealed, (std::vector<fs::path>{out / "Chosen.ico"}));
  }

  // Two targets into a folder, cancelled during the first: the first completes, the second
  // is never built, and the progress window counts what was made.
  void cancelStopsBetweenTargets() {
    auto window = newWindow();
    const fs::path out = freshFolder("cancelled");
    window->questions.askBuildFolder = [&] { return std::optional(out); };
    // Only the macOS and iOS targets stay in the build, so exactly two targets are queued.
    for (iconButton* button : window->targetList())
      button->tag->setValue("includeInBuild",
                            targetOf(button)->type() == IRKeys::targetType::macOS ||
                                targetOf(button)->type() == IRKeys::targetType::iOS);
    window->controller().buildAllSelected();
    QVERIFY(pumpUntil([&] { return window->buildProgressWindow() != nullptr; }));
    progressWindow* progress = window->buildProgressWindow();
    QCOMPARE(progress->line1()->font().bold(), true);
    // Once clicked, cancel is disabled so it cannot be sent twice.
    progress->cancelButton()->click();
    QVERIFY(!progress->cancelButton()->isEnabled());
    QTest::qWait(300);
    progress->refresh();
    saveScreenshot(progress, "progressWindow");
    // Waiting for the engine to finish before reading its counters means the second refresh shows
    // the final numbers.
    window->controller().buildEngine()->wait();
    progress->refresh();
    const auto engine = window->controller().buildEngine();
    // With 10 of 22 made, the line reads "Generated 10 out of 22, 12 remaining."
    QCOMPARE(progress->line2()->text(), QString("Generated %1 out of %2, %3 remaining.")
                                            .arg(engine->generatedIcons())
                                            .arg(engine->totalIcons())
                                            .arg(engine->totalIcons() - engine->generatedIcons()));
    QCOMPARE(engine->generatedIcons(), 10);
    // The total counts both targets. The 12 uncounted icons are the iOS target, which was never
    // built.
    QCOMPARE(engine->totalIcons(), 22);
    QPointer<progressWindow> watched(progress);
    QVERIFY(pumpUntil([&] { return !watched; }));
    QVERIFY(fs::is_regular_file(out / "macOS App icon.icns"));
    QVERIFY(!fs::exists(out / "iOS App Icon"));
  }

  void applyToFolderPutsTheIconThereAndShowsIt() {
    auto window = newWindow();
    const fs::path folder = freshFolder("Apply Here");
    window->questions.askApplyFolder = [&] { return std::optional(folder); };
    window->controller().applyToFolder();
    QVERIFY(mAsked.empty());
    QVERIFY(fs::is_regular_file(folder / ".directory"));
    QVERIFY(fs::is_regular_file(folder / ".folder-icon.png"));
    QCOMPARE(mRevealed, (std::vector<fs::path>{folder}));

    // A read-only folder: one sheet with the refusal, nothing written, nothing shown.
    const fs::path locked = freshFolder("Locked");
    // With owner read and execute only, the folder can be listed but nothing can be written into
    // it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    window->questions.askApplyFolder = [&] { return std::optional(locked); };
    mRevealed.clear();
    window->controller().applyToFolder();
    // Permissions are restored before any check, so a failing comparison still leaves the folder
    // removable.
    fs::permissions(locked, fs::perms::owner_all);
    // Exactly one sheet appears for the refusal, and no reveal follows.
    QCOMPARE(int(mAsked.size()), 1);
    QCOMPARE(mAsked[0].message,
             QString("Unable to apply the icon to the folder \"Locked\" because we can't write "
                     "data there."));
    QVERIFY(mAsked[0].explanation.startsWith("Please make sure"));
    QVERIFY(fs::is_empty(locked));
    QVERIFY(mRevealed.empty());
  }

  void droppingAFolderOnATargetAppliesThatTarget() {
    auto window = newWindow();
    const fs::path folder = freshFolder("Dropped");
    iconButton* button = targetButton(*window, IRKeys::targetType::windows);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.string()))});
    // The drag must be accepted, and the button highlighted, before the drop is sent.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(button->dragHighlight());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &drop);
    // The drop clears the highlight and applies this button's target to the folder.
    QVERIFY(!button->dragHighlight());
    QVERIFY(fs::is_regular_file(folder / ".folder-icon.png"));
    QVERIFY(mRevealed.empty()); // a drop does not open the file manager

    // The panel around the buttons takes drops for the current target.
    const fs::path other = freshFolder("Dropped on the panel");
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(other.string()))});
    // Where no button is, a drag goes to the first widget up from the pointer that takes drops,
    // as the windowing system's delivery does.
    QWidget* panel = button->parentWidget();
    // Walks up to the first ancestor that accepts drops; that must be the target column.
    while (panel && !panel->acceptDrops())
      panel = panel->parentWidget();
    QVERIFY(qobject_cast<TargetColumn*>(panel));
    QDragEnterEvent enterPanel(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &enterPanel); // a drop goes to where the drag entered
    QVERIFY(enterPanel.isAccepted());
    QDropEvent onPanel(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &onPanel);
    // The column applies the current target, so the second folder gets an icon too.
    QVERIFY(onPanel.isAccepted());
    QVERIFY(fs::is_regular_file(other / ".folder-icon.png"));
  }

  // The save panel's accessory: the first export offers PNG, 1024 x 1024 at 72 dpi with
  // compression; a TIFF export is remembered with its name for the next one.
  void bitmapExportRemembersItsSettings() {
    IRExportPanel accessory;
    // Null settings mean a first export: PNG, 1024 x 1024, 72 and compression on.
    accessory.setSettings(nullptr);
    QCOMPARE(accessory.formatSelector->currentData().toString(), QString("public.png"));
    QCOMPARE(accessory.iconWidth->text() + accessory.iconHeight->text() + accessory.iconDPI->text(),
             QString("1024102472"));
    QVERIFY(accessory.useCompression->isChecked());
    accessory.iconWidth->clear();
    // The letter is dropped and input stops at five digits, so "12a345678" leaves "12345".
    QTest::keyClicks(accessory.iconWidth, "12a345678");
    QCOMPARE(accessory.iconWidth->text(), QString("12345")); // digits only, at most five

    auto window = newWindow();
    const fs::path out = freshFolder("bitmap");
    std::vector<std::pair<DictionaryPtr, QString>> offered;
    // Records what the window offers, then fills a real accessory from it. It switches to TIFF at
    // 64 x 48 without compression and returns the file with the panel's settings.
    window->questions.askBitmapFile = [&](const DictionaryPtr& settings, const QString& suggested) {
      offered.emplace_back(settings, suggested);
      IRExportPanel panel;
      panel.setSettings(settings);
      panel.formatSelector->setCurrentIndex(panel.formatSelector->findData("public.tiff"));
      panel.iconWidth->setText("64");
      panel.iconHeight->setText("48");
      panel.useCompression->setChecked(false);
      return std::optional(std::pair(out / "small.tiff", panel.settings()));
    };
    // bitmapExported carries true on success, and the export runs asynchronously, hence the wait.
    QSignalSpy exported(window.get(), &DocumentWindow::bitmapExported);
    window->controller().exportAsBitmap();
    QVERIFY(exported.wait(30'000));
    QCOMPARE(exported.front().front().toBool(), true);
    QVERIFY(fs::is_regular_file(out / "small.tiff"));
    QCOMPARE(mRevealed, (std::vector<fs::path>{out / "small.tiff"}));
    // The second export must offer what the first one chose: TIFF, width 64 and the file name
    // "small.tiff".
    window->controller().exportAsBitmap();
    QVERIFY(exported.wait(30'000));
    QCOMPARE(int(offered.size()), 2);
    QVERIFY(!offered[0].first);
    QCOMPARE(offered[0].second, QString("Untitled"));
    QCOMPARE(offered[1].first->value("format").toString(""), std::string("public.tiff"));
    QCOMPARE(offered[1].first->value("width").toString(""), std::string("64"));
    QCOMPARE(offered[1].second, QString("small.tiff"));
  }

  // The real save panel carries the accessory; choosing TIFF there restricts the panel to
  // TIFF files and renames the suggested file.
  void bitmapSavePanelHoldsTheAccessory() {
    auto window = newWindow();
    bool checked = false;
    // askBitmapFile blocks in the dialog's modal loop, so the checks run from a timer inside that
    // loop. A failed check there only leaves the lambda, which leaves `checked` false for the
    // final check.
    QTimer::singleShot(300, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      auto* accessory = dialog->findChild<IRExportPanel*>();
      QVERIFY(accessory);
      QCOMPARE(dialog->selectedNameFilter(), QString("PNG image (*.png)"));
      QVERIFY(dialog->selectedFiles().value(0).endsWith("/Untitled.png"));
      // Index 1 is TIFF. Choosing it switches the dialog's filter and renames the suggested file
      // to end in ".tiff".
      accessory->formatSelector->setCurrentIndex(1);
      QCOMPARE(dialog->selectedNameFilter(), QString("TIFF image (*.tiff *.tif)"));
      QVERIFY(dialog->selectedFiles().value(0).endsWith("/Untitled.tiff"));
      saveScreenshot(dialog, "bitmapSavePanel");
      checked = true;
      // Rejecting ends the modal loop, and askBitmapFile then returns nothing.
      dialog->reject();
    });
    QVERIFY(!buildDialogs::askBitmapFile(window.get(), nullptr, "Untitled"));
    QVERIFY(checked);
  }
};

SIGIL_UI_TEST_MAIN(buildWindowTest)
#include "buildWindowTest.moc"
