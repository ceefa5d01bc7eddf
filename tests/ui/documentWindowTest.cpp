// The document window's logic on the offscreen platform: selection rules, renaming and undo
// captions, the closing sheets, removal of icons and targets, the coalescing timer, menu
// enabling and the marks of a changed document.
#include "uiTestSupport.h"

#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRTargetStyle.h"
#include "storage/IRDocumentStorage.h"
#include "storage/documentPackage.h"
#include "ui/DocumentController.h"
#include "ui/DocumentOps.h"
#include "ui/DocumentWindow.h"
#include "ui/IconRow.h"
#include "ui/LayersPanel.h"
#include "ui/StyleRow.h"
#include "ui/TargetColumn.h"
#include "ui/iconButton.h"
#include "ui/iconEditorCanvas.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>

#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Records what the window enables, checks and captions.
struct menuRecorder : menuEnabler {
  std::map<menuItem, bool> enabled, checked;
  std::map<menuItem, QString> captions;
  void enable(menuItem item, bool on) override { enabled[item] = on; }
  void check(menuItem item, bool on) override { checked[item] = on; }
  void setCaption(menuItem item, const QString& caption) override { captions[item] = caption; }
};

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Types into the caption of a button as a user renaming it would, ending with Return.
void renameButton(iconButton* button, const QString& text) {
  button->rename();
  auto* field = button->findChild<QLineEdit*>();
  QVERIFY(field && !field->isReadOnly());
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

std::int64_t targetType(const std::shared_ptr<IRTargetDescription>& target) {
  return target ? target->value("type").toInteger(-1) : -1;
}

} // namespace

class documentWindowTest : public QObject {
  Q_OBJECT
public:
  explicit documentWindowTest(fs::path home) : mHome(std::move(home)) {}

private:
  fs::path mHome;
  editorSettings mSettings;
  std::vector<sheetRequest> mAsked;
  sheetAnswer mAnswer = sheetAnswer::cancel;

  // A window on a new document whose sheets are answered with `mAnswer` and recorded.
  DocumentWindow* newWindow() {
    auto* window = new DocumentWindow(mSettings);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->questions.presentSheet = [this](const sheetRequest& request) {
      mAsked.push_back(request);
      return mAnswer;
    };
    window->newFile();
    window->document().undo->ticks = [] { return 0.0; }; // no merging of later edits
    return window;
  }

  // A saved copy of a new document, opened in a window.
  DocumentWindow* windowWithFile(const fs::path& package) {
    {
      IRDocument document;
      document.newFile();
      if (!IRDocumentStorage::save(document, package, false))
        return nullptr;
    }
    auto* window = newWindow();
    if (!window->openFile(package))
      return nullptr;
    window->document().undo->ticks = [] { return 0.0; };
    return window;
  }

  fs::path freshFolder(const std::string& name) { return ::freshFolder(mHome, name); }

private slots:
  void init() {
    mAsked.clear();
    mAnswer = sheetAnswer::cancel;
    mSettings = editorSettings();
  }

  // An icon click keeps the platform: the new icon's target of the same type becomes current.
  void iconClickKeepsThePlatform() {
    std::unique_ptr<DocumentWindow> window(newWindow());
    QVERIFY(window->targetList().size() >= 2);
    window->targetList()[1]->push(); // Windows
    QCOMPARE(targetType(window->currentTarget()), std::int64_t(IRKeys::targetType::windows));
    QVERIFY(window->targetList()[1]->selected());
    QVERIFY(!window->targetList()[0]->selected());

    window->iconList()[1]->push(); // the folder
    QVERIFY(window->iconList()[1]->selected());
    QCOMPARE(window->document().currentIcon()->type(), IRKeys::iconType::folder);
    QCOMPARE(targetType(window->currentTarget()), std::int64_t(IRKeys::targetType::windows));
    for (iconButton* button : window->targetList())
      QCOMPARE(button->selected(), button->tag == window->currentTarget());

    // The web icon has no Windows target: its first target is chosen.
    for (iconButton* button : window->iconList())
      if (std::static_pointer_cast<IRIconDescription>(button->tag)->type() == IRKeys::iconType::web)
        button->push();
    QCOMPARE(window->currentTarget(), window->document().currentIcon()->target(0));
    QVERIFY(window->targetList()[0]->selected());
  }

  // A style click keeps the user's look of the style being left; "Reset style" forgets it.
  void styleClickKeepsTheUsersLookAndResetForgetsIt() {
    std::unique_ptr<DocumentWindow> window(newWindow());
    QVERIFY(window->styleList().size() >= 3);
    iconButton* second = window->styleList()[1];
    iconButton* third = window->styleList()[2];
    second->push();
    QVERIFY(second->selected());
    QCOMPARE(window->currentTarget()->lastSelectedStyleID(), second->tag->ID());
    const std::string layerID = window->currentTarget()->layer(0)->ID();
    window->currentTarget()->layer(0)->setValue("opacity", 0.25);

    third->push();
    QCOMPARE(window->currentTarget()->lastSelectedStyleID(), third->tag->ID());
    QVERIFY(window->document().localStyles->hasKey(second->tag->ID()));
    second->push();
    QCOMPARE(window->currentTarget()->layer(0)->ID(), layerID);
    QCOMPARE(window->currentTarget()->layer(0)->opacity(), 0.25);
    QCOMPARE(window->controller().undoCaption(), QString("Undo Change Style"));

    window->styleRow()->resetStyle(second);
    QVERIFY(!window->document().localStyles->hasKey(second->tag->ID()));
    QCOMPARE(window->currentTarget()->layer(0)->opacity(), 1.0);
    QVERIFY(window->isWindowModified());
    QCOMPARE(window->controller().undoCaption(), QString("Undo Reset Style"));
  }

  // Renaming in place is an undo step; the Edit menu names it.
  void renamingIsAnUndoStepWithItsCaption() {
    std::unique_ptr<DocumentWindow> window(newWindow());
    menuRecorder menus;
    window->enableMenuItems(menus);
    QVERIFY(!menus.enabled[menuItem::editUndo]);
    QCOMPARE(menus.captions[menuItem::editUndo], QString("Undo"));

    iconButton* icon = window->iconList()[0];
    const std::string before = icon->tag->name();
    renameButton(icon, "Renamed app");
    QCOMPARE(QString::fromStdString(icon->tag->name()), QString("Renamed app"));
    QCOMPARE(icon->caption(), QString("Renamed app"));
    QVERIFY(window->isWindowModified());
    window->enableMenuItems(menus);
    QVERIFY(menus.enabled[menuItem::editUndo]);
    QCOMPARE(menus.captions[menuItem::editUndo], QString("Undo Change Icon name"));

    QVERIFY(window->runMenuItem(menuItem::editUndo));
    QCOMPARE(window->document().icons()[0]->name(), before);
    QCOMPARE(window->iconList()[0]->caption(), QString::fromStdString(before));
    QCOMPARE(window->controller().redoCaption(), QString("Redo Change Icon name"));
    QVERIFY(window->runMenuItem(menuItem::editRedo));
    QCOMPARE(window->document().icons()[0]->name(), std::string("Renamed app"));

    renameButton(window->targetList()[0], "Desktop");
    QCOMPARE(window->controller().undoCaption(), QString("Undo Change Target name"));

    // Ending a rename without a change records nothing.
    const size_t steps = window->document().undo->undoSteps().size();
    renameButton(window->targetList()[0], "Desktop");
    QCOMPARE(window->document().undo->undoSteps().size(), steps);
  }

  // The closing rules, with the three answers of each sheet.
  void closingAsksAndActsOnTheAnswer_data() {
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("message");
    const QString keep = "Do you want to keep this new document \"Untitled\"?";
    const QString wish = "Do you wish to save the changes made to the document \"Kept\"?";
    QTest::newRow("new: Save") << false << true << int(sheetAnswer::action) << true << keep;
    QTest::newRow("new: Delete") << false << true << int(sheetAnswer::alternate) << true << keep;
    QTest::newRow("new: Cancel") << false << true << int(sheetAnswer::cancel) << false << keep;
    QTest::newRow("file: Save") << true << true << int(sheetAnswer::action) << true << wish;
    QTest::newRow("file: Revert Changes")
        << true << true << int(sheetAnswer::alternate) << true << wish;
    QTest::newRow("file: Cancel") << true << true << int(sheetAnswer::cancel) << false << wish;
    QTest::newRow("file, no confirmation") << true << false << -1 << true << QString();
  }

  void closingAsksAndActsOnTheAnswer() {
    QFETCH(bool, withFile);
    QFETCH(bool, confirm);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QString, message);
    mSettings.closeAlwaysConfirmsChanges = [confirm] { return confirm; };
    mAnswer = sheetAnswer(std::max(answer, 0));
    const fs::path folder = freshFolder("closing");
    const fs::path package = folder / "Kept.sigilcraft";
    const fs::path chosen = folder / "Chosen.sigilcraft";
    std::unique_ptr<DocumentWindow> window(withFile ? windowWithFile(package) : newWindow());
    QVERIFY(window);
    window->questions.askSaveLocation = [&](const QString&) { return std::optional(chosen); };
    window->show();
    const std::string savedBefore = withFile ? readFile(package / "mainData.plist") : "";

    renameButton(window->iconList()[0], "Changed name");
    fs::path autoSave;
    if (!withFile) {
      QVERIFY(window->controller().autoSaveIfUntitled());
      autoSave = mHome / "data" / "Sigilcraft" / "Auto Save" /
                 (window->document().temporaryDocumentID + ".sigilcraft");
      QVERIFY(fs::exists(autoSave));
    }

    QCOMPARE(window->close(), closes);
    if (message.isEmpty()) {
      QVERIFY(mAsked.empty());
    } else {
      QCOMPARE(mAsked.size(), size_t(1));
      QCOMPARE(mAsked[0].message, message);
      QVERIFY(mAsked[0].showCancel);
      QCOMPARE(mAsked[0].actionCaption, QString("Save"));
      QCOMPARE(mAsked[0].alternateCaption,
               withFile ? QString("Revert Changes") : QString("Delete"));
    }
    const bool saved = closes && answer != int(sheetAnswer::alternate);
    const fs::path written = withFile ? package : chosen;
    if (saved)
      QVERIFY(readFile(written / "mainData.plist").find("Changed name") != std::string::npos);
    else if (withFile)
      QCOMPARE(readFile(package / "mainData.plist"), savedBefore);
    else
      QVERIFY(!fs::exists(chosen));
    if (!withFile) // Delete and a proper save both move the auto-save package to the trash
      QCOMPARE(fs::exists(autoSave), !closes);
    QCOMPARE(window->document().isChanged(), !saved);
  }

  // A save that fails keeps the window open with its changes.
  void aFailedSaveKeepsTheWindowOpenAndSaysWhy() {
    mAnswer = sheetAnswer::action;
    std::unique_ptr<DocumentWindow> window(newWindow());
    window->questions.askSaveLocation = [](const QString&) {
      return std::nullopt;
    }; // Cancel in the panel
    window->show();
    renameButton(window->iconList()[0], "Unsaved");
    QVERIFY(!window->close());
    QCOMPARE(mAsked.size(), size_t(1)); // the closing sheet; a Cancel in the panel says nothing
    QVERIFY(window->document().isChanged());

    // A place where no package can be made: the storage's own message.
    mAsked.clear();
    window->questions.askSaveLocation = [](const QString&) {
      return std::optional(fs::path("/proc/no-such-place/Doc.sigilcraft"));
    };
    QVERIFY(!window->close());
    QCOMPARE(mAsked.size(), size_t(2));
    QCOMPARE(mAsked[1].message, QString("Unable to save the document here, please try elsewhere."));

    // A package whose main dictionary cannot be written: the window says so.
    mAsked.clear();
    const fs::path blocked = freshFolder("blocked") / "Blocked.sigilcraft";
    fs::create_directories(blocked / "mainData.plist");
    window->questions.askSaveLocation = [blocked](const QString&) {
      return std::optional(blocked);
    };
    QVERIFY(!window->close());
    QCOMPARE(mAsked.size(), size_t(2));
    QVERIFY(mAsked[1].message.endsWith("could not be saved."));
    // The cause, from the error: the file and why it could not be written.
    QVERIFY2(
        mAsked[1].explanation.startsWith(
            QString::fromStdString((blocked / "mainData.plist").string()) + ": Is a directory"),
        qPrintable(mAsked[1].explanation));
    QVERIFY(window->isWindowModified());
  }

  // An open that fails says why, once: the storage's own question or message, else the
  // window's sheet with the error's text. The window keeps its document.
  void aFailedOpenSaysWhyOnce_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QString>("explanation");
    QTest::newRow("no such package") << "missing" << 1 << "file is not a document package.";
    QTest::newRow("no package information") << "no info" << 1 << "file appears to be corrupted.";
    QTest::newRow("no document data") << "no data" << 1 << "";
    QTest::newRow("newer version declined") << "newer" << 1 << "";
  }
  void aFailedOpenSaysWhyOnce() {
    QFETCH(QString, damage);
    QFETCH(int, sheets);
    QFETCH(QString, explanation);
    const fs::path package = freshFolder("damaged") / "Damaged.sigilcraft";
    {
      IRDocument document;
      document.newFile();
      QVERIFY(IRDocumentStorage::save(document, package, false));
    }
    if (damage == "missing")
      fs::remove_all(package);
    else if (damage == "no info")
      fs::remove(package / "Info.plist");
    else if (damage == "no data")
      fs::remove(package / "mainData.plist");
    else if (damage == "newer")
      QVERIFY(documentPackage::writeDictionary(
          *Dictionary::make({{"creatorApplicationBuild", 1e9}}), package / "Info.plist", "test"));
    std::unique_ptr<DocumentWindow> window(newWindow());
    const auto icons = window->document().icons();
    mAnswer = sheetAnswer::cancel;
    QVERIFY(!window->openFile(package));
    QCOMPARE(int(mAsked.size()), sheets);
    if (!explanation.isEmpty()) {
      QCOMPARE(mAsked[0].message, QString("The document \"Damaged\" could not be opened."));
      QCOMPARE(mAsked[0].explanation,
               QString::fromStdString(package.string()) + ": " + explanation);
    }
    QVERIFY(window->document().icons() == icons);
  }

  // Removal asks, refuses the last one, and undo brings the record back into the list.
  void removingIconsAsksRefusesTheLastAndUndoes() {
    std::unique_ptr<DocumentWindow> window(newWindow());
    const size_t count = window->iconList().size();
    mAnswer = sheetAnswer::cancel;
    window->iconRow()->removeAt(1);
    QCOMPARE(window->iconList().size(), count);
    QCOMPARE(mAsked.back().actionCaption, QString("Remove"));

    mAnswer = sheetAnswer::action;
    const std::string second = window->iconList()[1]->tag->ID();
    window->iconRow()->removeAt(1);
    QCOMPARE(window->iconList().size(), count - 1);
    QCOMPARE(window->document().icons().size(), count - 1);
    QVERIFY(window->runMenuItem(menuItem::editUndo));
    QCOMPARE(window->iconList().size(), count);
    QCOMPARE(window->iconList()[1]->tag->ID(), second);

    while (window->iconList().size() > 1)
      window->iconRow()->removeAt(0);
    QCOMPARE(window->iconList()[0]->tag, window->document().currentIcon());
    mAsked.clear();
    window->iconRow()->removeAt(0);
    QCOMPARE(window->iconList().size(), size_t(1));
    QCOMPARE(mAsked.size(), size_t(1));
    QVERIFY(mAsked[0].message.endsWith("as he's the last remaining icon."));
    QVERIFY(!mAsked[0].showCancel);
    QCOMPARE(mAsked[0].actionCaption, QString("I'll consider"));

    mAnswer = sheetAnswer::action;
    const auto target = window->targetList()[0]->tag;
    window->targetColumn()->removeAt(0);
    QVERIFY(window->targetList()[0]->tag != target);
    QVERIFY(window->targetList()[0]->selected());
    QCOMPARE(window->targetList()[0]->tag, window->currentTarget());
    window->runMenuItem(menuItem::editUndo);
    QCOMPARE(window->targetList()[0]->tag->ID(), target->ID());
  }

  // A burst of changes refreshes the style button and previews once, 33 ms after the last.
  void aBurstOfChangesGivesOneCoalescedUpdate() {
    std::unique_ptr<DocumentWindow> window(newWindow());
    QSignalSpy shots(window.get(), &DocumentWindow::coalescedUpdateFired);
    for (int i = 0; i < 10; ++i) {
      window->updateVisiblePreviews();
      QTest::qWait(5);
    }
    QCOMPARE(shots.count(), 0);
    QVERIFY(shots.wait(200));
    QTest::qWait(100);
    QCOMPARE(shots.count(), 1);
    QCOMPARE(window->coalescedUpdateTimer.interval(), 33);
  }

  // Every change of the document marks it changed and shows the marker in the title; the
  // Edit menu names the undo step a person's way (the background, and resetting a style that
  // is not shown, are no undo steps).
  void everyChangeMarksTheDocumentChanged_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("caption");
    const std::pair<const char*, const char*> changes[] = {
        {"rename a target", "Undo Change Target name"},
        {"untick a build box", "Undo Change Target inclusion in build"},
        {"pick a background", ""},
        {"pick a style", "Undo Change Style"},
        {"reset a style", ""},
        {"hide a layer", "Undo Change layer visibility"},
        {"rename a layer", "Undo Change layer name"},
        {"add a layer", "Undo Add Layer"},
        {"clip to previous layer", "Undo Change layer clipping"},
        {"remove a target", "Undo Remove Target"},
        {"remove an icon", "Undo Remove Icon"}};
    for (int i = 0; i < int(std::size(changes)); ++i)
      QTest::newRow(changes[i].first) << i << QString(changes[i].second);
  }

  void everyChangeMarksTheDocumentChanged() {
    QFETCH(int, change);
    QFETCH(QString, caption);
    const fs::path folder = freshFolder("marks");
    std::unique_ptr<DocumentWindow> window(windowWithFile(folder / "Marks.sigilcraft"));
    QVERIFY(window);
    QVERIFY(!window->document().isChanged());
    QVERIFY(!window->isWindowModified());
    QCOMPARE(window->windowTitle(), QString("Marks[*]"));
    window->document().addLayer(IRDocument::addLayerChoice::circle); // two layers to work with
    window->layersPanel()->fill();
    window->document().setChanged(false);
    window->setWindowModified(false);
    QListWidget* layers = window->layersList();
    switch (change) {
    case 0:
      renameButton(window->targetList()[1], "Tiles");
      break;
    case 1:
      window->targetList()[1]->findChild<QCheckBox*>()->click();
      break;
    case 2:
      window->controller().setBackgroundName("bluePrintPattern");
      break;
    case 3:
      window->styleList()[1]->push();
      break;
    case 4:
      window->styleRow()->resetStyle(window->styleList()[2]);
      break;
    case 5:
      layers->item(0)->setCheckState(Qt::Unchecked);
      break;
    case 6:
      layers->item(0)->setText("Circle");
      break;
    case 7:
      window->document().addLayer(IRDocument::addLayerChoice::textLabel);
      break;
    case 8:
      layers->setCurrentRow(0);
      QVERIFY(window->runMenuItem(menuItem::editClipToLayerBelow));
      QVERIFY(window->currentLayer()->clippedToPrevious());
      break;
    case 9:
      mAnswer = sheetAnswer::action;
      window->targetColumn()->removeAt(1);
      break;
    case 10:
      mAnswer = sheetAnswer::action;
      window->iconRow()->removeAt(1);
      break;
    }
    QVERIFY(window->document().isChanged());
    QVERIFY(window->isWindowModified());
    if (!caption.isEmpty()) {
      QCOMPARE(window->controller().undoCaption(), caption);
      QVERIFY(window->runMenuItem(menuItem::editUndo));
      QCOMPARE(window->controller().redoCaption(), "Redo" + caption.mid(4));
    }
  }

  // The target's build box is ticked by default, chooses what "Build all selected icons..."
  // builds, and is saved with the document.
  void theBuildBoxChoosesTheTargetsAndIsSaved() {
    const fs::path folder = freshFolder("build-box");
    std::unique_ptr<DocumentWindow> window(windowWithFile(folder / "Box.sigilcraft"));
    QVERIFY(window);
    for (iconButton* button : window->targetList())
      QVERIFY(button->isChecked());
    window->targetList()[1]->findChild<QCheckBox*>()->click();

    // "Build all selected icons..." asks for a folder for the ticked targets.
    int asked = 0;
    window->questions.askBuildFolder = [&asked] {
      ++asked;
      return std::optional<fs::path>();
    };
    QVERIFY(window->runMenuItem(menuItem::fileBuildAll));
    QCOMPARE(asked, 1);
    const auto chosen = window->document().targetsToBuild();
    QCOMPARE(chosen.size(), window->targetList().size() - 1);
    QCOMPARE(chosen[0], window->document().currentIcon()->target(0));
    QCOMPARE(chosen[1], window->document().currentIcon()->target(2));

    QVERIFY(window->runMenuItem(menuItem::fileSave));
    std::unique_ptr<DocumentWindow> reopened(newWindow());
    QVERIFY(reopened->openFile(folder / "Box.sigilcraft"));
    QVERIFY(reopened->targetList()[0]->isChecked());
    QVERIFY(!reopened->targetList()[1]->isChecked());
  }

  // Undoing back to the saved state clears the mark; redoing away from it sets it again.
  void undoBackToTheSavedStateClearsTheMark() {
    const fs::path folder = freshFolder("saved-state");
    std::unique_ptr<DocumentWindow> window(windowWithFile(folder / "Saved.sigilcraft"));
    QVERIFY(window);
    renameButton(window->iconList()[0], "First");
    QVERIFY(window->runMenuItem(menuItem::fileSave));
    QVERIFY(!window->isWindowModified());
    renameButton(window->iconList()[0], "Second");
    QVERIFY(window->isWindowModified());
    QVERIFY(window->runMenuItem(menuItem::editUndo));
    QVERIFY(!window->isWindowModified());
    QVERIFY(!window->document().isChanged());
    QVERIFY(window->runMenuItem(menuItem::editUndo)); // before the save
    QVERIFY(window->isWindowModified());
    QVERIFY(window->runMenuItem(menuItem::editRedo));
    QVERIFY(!window->isWindowModified());
  }

  // Each click on a box is a step of its own, however quickly the next one follows (the
  // clock stands still here, so the time rule alone would merge them).
  void twoClicksOnABoxAreTwoSteps() {
    std::unique_ptr<DocumentWindow> window(newWindow());
    window->document().addLayer(IRDocument::addLayerChoice::circle);
    window->layersPanel()->fill();
    auto* box = window->targetList()[1]->findChild<QCheckBox*>();
    const auto target = std::static_pointer_cast<IRTargetDescription>(window->targetList()[1]->tag);
    const size_t steps = window->document().undo->undoSteps().size();
    box->click();
    box->click();
    QCOMPARE(window->document().undo->undoSteps().size(), steps + 2);
    QVERIFY(target->includedInBuild());
    QVERIFY(window->runMenuItem(menuItem::editUndo));
    QVERIFY(!target->includedInBuild());

    QListWidgetItem* row = window->layersList()->item(0);
    row->setCheckState(Qt::Unchecked);
    row->setCheckState(Qt::Checked);
    QCOMPARE(window->document().undo->undoSteps().size(), steps + 3);
  }

  // Menu enabling by the window's rules, and the zoom steps.
  void menusFollowTheWindowsRules() {
    const fs::path folder = freshFolder("menus");
    std::unique_ptr<DocumentWindow> window(windowWithFile(folder / "Menus.sigilcraft"));
    QVERIFY(window);
    menuRecorder menus;
    window->enableMenuItems(menus);
    QVERIFY(menus.enabled[menuItem::fileSave]);
    QVERIFY(!menus.enabled[menuItem::fileRevert]);           // nothing to revert
    QVERIFY(!menus.enabled[menuItem::editClipToLayerBelow]); // the only layer is the last row
    QVERIFY(menus.checked[menuItem::viewZoomTo100]);

    renameButton(window->iconList()[0], "Changed");
    window->enableMenuItems(menus);
    QVERIFY(menus.enabled[menuItem::fileRevert]);
    mAnswer = sheetAnswer::action;
    QVERIFY(window->runMenuItem(menuItem::fileRevert));
    QVERIFY(!window->document().isChanged());
    QVERIFY(window->document().icons()[0]->name() != "Changed");
    QVERIFY(!window->document().undo->undoAvailable());

    window->editorCanvas()->setEditorSize(700);
    QVERIFY(window->runMenuItem(menuItem::viewZoomIn));
    QCOMPARE(window->editorCanvas()->editorSize(), 768);
    QVERIFY(window->runMenuItem(menuItem::viewZoomIn));
    QCOMPARE(window->editorCanvas()->editorSize(), 1024);
    window->enableMenuItems(menus);
    QVERIFY(!menus.enabled[menuItem::viewZoomIn]);
    QVERIFY(menus.checked[menuItem::viewPreviewSize1024]);
    QVERIFY(window->runMenuItem(menuItem::viewPreviewSize128));
    window->enableMenuItems(menus);
    QVERIFY(!menus.enabled[menuItem::viewZoomOut]);
  }

  // The canvas shows the current target through the core renderer, at the pixel ratio.
  void theCanvasShowsTheCurrentTarget() {
    std::unique_ptr<DocumentWindow> window(newWindow());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->editorCanvas()->repaint();
    const QImage first = window->editorCanvas()->currentPicture();
    QVERIFY(!first.isNull());
    QCOMPARE(first.width(), int(window->editorCanvas()->shownSize() * first.devicePixelRatio()));
    window->iconList()[1]->push(); // the folder
    window->editorCanvas()->repaint();
    const QImage second = window->editorCanvas()->currentPicture();
    QVERIFY(!second.isNull());
    QVERIFY(first != second);
  }

  // The fast drawing of a drag is the canvas's own: it comes on only with the preference and
  // a double-density screen (ctest runs this case again at QT_SCALE_FACTOR=2), it really
  // draws the fast way (no shadow), and letting go draws in full again.
  void aDragDrawsFastOnlyWhenAllowed() {
    for (const bool allowed : {true, false}) {
      mSettings.canOptimizeForSpeed = [allowed] { return allowed; };
      std::unique_ptr<DocumentWindow> window(newWindow());
      const auto target = window->document().currentTarget();
      QVERIFY(target && target->layerCount() > 0);
      target->layer(0)->setShadow(IRKeys::layerShadowType::macShape); // the base shape
      window->show();
      QVERIFY(QTest::qWaitForWindowExposed(window.get()));
      iconEditorCanvas* canvas = window->editorCanvas();
      const qreal ratio = canvas->devicePixelRatioF();
      const QSize points(canvas->shownSize(), canvas->shownSize());
      const auto render = [&](bool fast) {
        return DocumentOps::renderTarget(window->document(), nullptr, IRKeys::renderingMode::editor,
                                         points, ratio, 144, fast);
      };
      const QImage full = render(false), fast = render(true);
      QVERIFY(!full.isNull() && full != fast);

      const bool drawsFast = allowed && ratio != 1.0;
      window->setOptimizeForSpeed(true);
      QCOMPARE(window->optimizeForSpeed(), drawsFast);
      // The canvas keeps its picture in the format Qt paints fastest.
      const auto shown = [&] { return canvas->currentPicture().convertToFormat(full.format()); };
      canvas->repaint();
      QVERIFY(shown() == (drawsFast ? fast : full));
      window->setOptimizeForSpeed(false);
      canvas->repaint();
      QVERIFY(shown() == full);
    }
  }
};

SIGIL_UI_TEST_MAIN(documentWindowTest)
#include "documentWindowTest.moc"
