// The properties palette, its fields and the style editors on the offscreen platform: every
// control writes its key through one undoable step, loading writes nothing, the fill table is
// edited on copies, and user images are chosen, reloaded and removed with clear messages.
#include "uiTestSupport.h"

#include "base/cvNotificationCenter.h"
#include "model/IRDocument.h"
#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRShapeLayer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTextLayer.h"
#include "model/IRUserImageLayer.h"
#include "ui/DocumentController.h"
#include "ui/DocumentOps.h"
#include "ui/DocumentWindow.h"
#include "ui/IconRow.h"
#include "ui/LayersPanel.h"
#include "ui/PropertiesPalette.h"
#include "ui/StyleRow.h"
#include "ui/TargetColumn.h"
#include "ui/bookmarkWell.h"
#include "ui/colorWell.h"
#include "ui/fontMenus.h"
#include "ui/rotationField.h"
#include "ui/sliderField.h"
#include "ui/styleEditor.h"
#include "ui/styleSheetEditor.h"
#include "ui/stylesSelector.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

using Choice = IRDocument::addLayerChoice;

// What a user picking a row of a pop-up menu does.
QString lastPicked; // the data of the row `pick` chose last

// Records the row's data in lastPicked, then both sets the index and emits activated, because
// setCurrentIndex alone never emits activated and the palette reacts to activated as a user's
// choice. The bounds check stops a row of -1 from findData before anything is recorded.
void pick(QComboBox* menu, int row) {
  QVERIFY(row >= 0 && row < menu->count());
  lastPicked = menu->itemData(row).toString();
  menu->setCurrentIndex(row);
  emit menu->activated(row);
}

// A user choosing another fill than the one shown.
void pickOther(stylesSelector* menu) {
  // Takes the first row whose data is not empty, not the edit row's tag, and not the fill already
  // chosen, so the write is always a real change. If no row qualifies the test fails.
  for (int row = 0; row < menu->count(); ++row) {
    const QString id = menu->itemData(row).toString();
    if (!id.isEmpty() && id != stylesSelector::kEditRowTag && id.toStdString() != menu->styleID())
      return pick(menu, row);
  }
  QFAIL("no other fill to choose");
}

// findData returns -1 when no row carries that data, and pick's range check then fails the test
// instead of clearing the menu.
void pickData(QComboBox* menu, const QVariant& data) {
  pick(menu, menu->findData(data));
}

// A table's content, fill by fill, key by key: what Cancel must leave exactly as it was.
// With `identity`, the fill objects themselves too.
std::string describeTable(const IRStyleSheet& table, bool identity = true) {
  // Builds one line per fill in the table's own iteration order: the ID, then optionally the
  // object's address, then every key with its described value inside braces. Two tables give equal
  // strings only if their IDs, order and every value match.
  std::string out;
  for (const auto& [id, fill] : table) {
    out += id;
    // With identity on, a fill rebuilt with equal keys still gives a different string because its
    // address differs. Cancel must therefore keep the very same objects. With identity off, only
    // content counts.
    if (identity)
      out += " @" + std::to_string(reinterpret_cast<std::uintptr_t>(fill.get()));
    out += " {";
    for (const auto& [key, value] : *fill->dictionaryValue())
      out += key + "=" + value.describe() + " ";
    out += "}\n";
  }
  return out;
}

// QColor::fromRgb(QRgb) ignores the alpha byte, so a six-digit literal such as 0x2CCEFF gives an
// opaque colour with red 44, green 206 and blue 255. The tests compare through rgb(), which also
// reports alpha as opaque.
QColor rgb(int value) {
  return QColor::fromRgb(QRgb(value));
}

// Turns a fill's optional colour into the QColor a well would show. An absent colour gives an
// invalid QColor, so a missing second colour never matches a real one.
QColor wellColor(const std::optional<RGBAColor>& color) {
  if (!color)
    return {};
  return QColor::fromRgbF(float(color->red), float(color->green), float(color->blue),
                          float(color->alpha));
}

} // namespace

// A Qt Test object: each private slot is one test, and init runs before every one of them. mHome
// is the folder under which tests write their PNG files and folders. newWindow wires every sheet
// the window presents into mAsked, so tests can check what the user was told.
class paletteTest : public QObject {
  Q_OBJECT
public:
  // The home path is moved in and only read afterwards, as the parent of every file a test writes.
  explicit paletteTest(fs::path home) : mHome(std::move(home)) {}

private:
  // Folder under which the image tests create "dropped", "pictures" and "undecodable".
  fs::path mHome;
  // Every sheet request the window presented, in order. init clears it, so counts are per test.
  std::vector<sheetRequest> mAsked;

  // Builds a window with a new file, whose sheets are all recorded and answered with the action
  // button, so confirmations go ahead without a dialog.
  std::unique_ptr<DocumentWindow> newWindow() {
    auto window = std::make_unique<DocumentWindow>();
    // The unique_ptr owns the window, so closing it must not also delete it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Answering sheetAnswer::action stands for a user accepting every question, which is what lets
    // removal and reload flows run to the end.
    window->questions.presentSheet = [this](const sheetRequest& request) {
      mAsked.push_back(request);
      return sheetAnswer::action;
    };
    window->newFile();
    window->document().undo->ticks = [] { return 0.0; }; // later writes of one key merge
    return window;
  }

  // Adds a layer of that kind on top of the current target and selects it.
  std::shared_ptr<IRTargetLayer> addLayer(DocumentWindow& window, Choice choice) {
    // The controller both adds the layer and makes it current, so currentLayer returns the new
    // one.
    window.controller().addLayer(choice);
    return window.controller().currentLayer();
  }

  // For layer kinds that no addLayer choice makes, such as a fixed image with a mask or an app
  // patch. correctLayerOfType builds the layer object for this target from the raw dictionary, and
  // setting it current makes the palette load it.
  std::shared_ptr<IRTargetLayer> appendLayer(DocumentWindow& window, const DictionaryPtr& dict) {
    const auto target = window.document().currentTarget();
    const auto layer = IRKeys::correctLayerOfType(dict, target);
    target->appendLayer(layer);
    window.controller().setCurrentLayer(layer);
    return layer;
  }

  // The number of undoable steps recorded so far. Tests compare it before and after an action to
  // count exactly how many steps that action added.
  static size_t steps(DocumentWindow& window) { return window.document().undo->undoSteps().size(); }

  // Writes a 16 by 16 picture of one colour, making the parent folders first, and returns the path
  // so calls can be chained. The result of save is not checked here.
  fs::path writePng(const fs::path& file, QColor color) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    fs::create_directories(file.parent_path());
    image.save(QString::fromStdString(file.string()), "PNG");
    return file;
  }

private slots:
  // Qt Test calls this before each test slot, so one test's sheet requests never count in the
  // next.
  void init() { mAsked.clear(); }

  // --- Fields

  void sliderFieldKeepsBothHalvesInStep() {
    // Checks that the slider and its number field always show the same value, with the slider
    // working in hundredths of the stored fraction.
    sliderField field;
    QSignalSpy changed(&field, &sliderField::valueChanged);
    field.slider->setValue(37); // the user's drag
    // A slider position of 37 out of the 0 to 100 range reads back as 0.37.
    QCOMPARE(field.doubleValue(), 0.37);
    QCOMPARE(field.numberField->text(), QString("37"));
    QCOMPARE(changed.count(), 1);

    field.setDoubleValue(0.5); // code: no event
    QCOMPARE(field.numberField->text(), QString("50"));
    QCOMPARE(field.value(), 50);
    // Still one emission: only the user's drag counted, because setDoubleValue updates both halves
    // silently.
    QCOMPARE(changed.count(), 1);

    field.setValue(0);
    QCOMPARE(field.numberField->text(), QString("0")); // not blank
    field.setRange(0, 2000);
    field.setValue(1234);
    // After the range is widened to 2000, 1234 is shown with a group separator, as "1,234".
    QCOMPARE(field.numberField->text(), QString("1,234"));

    field.setRange(0, 100);
    field.setValue(50);
    // The arrow keys step by one: 50 goes up to 51, then down twice to 49. Each key emits once, so
    // with the earlier drag the spy counts 1 + 3 = 4.
    QTest::keyClick(field.numberField, Qt::Key_Up);
    QCOMPARE(field.value(), 51);
    QTest::keyClick(field.numberField, Qt::Key_Down);
    QTest::keyClick(field.numberField, Qt::Key_Down);
    QCOMPARE(field.value(), 49);
    QCOMPARE(changed.count(), 4);

    // Typed numbers move the slider, which stays within its bounds.
    field.numberField->clear();
    // Typing 250 in a 0 to 100 field clamps to 100. Typing text that is no number gives 0.
    QTest::keyClicks(field.numberField, "250");
    QCOMPARE(field.value(), 100);
    field.numberField->clear();
    QTest::keyClicks(field.numberField, "x");
    QCOMPARE(field.value(), 0);
  }

  // Traces of setValue: unflipped, 360 shows 0 and stores 0, and -90 shows and stores 270.
  // Flipped, the shown number mirrors the stored one, so 90 shows 270. Also when flipped, 360 and
  // 0 both show 0 but store 360.
  void rotationFieldWrapsAndFlips() {
    struct Case {
      bool flipped;
      int set;
      QString shown;
      int value;
    };
    for (const Case& c :
         {Case{true, 90, "270", 90}, Case{true, 360, "0", 360}, Case{true, 0, "0", 360},
          Case{false, 360, "0", 0}, Case{false, -90, "270", 270}, Case{false, 45, "45", 45}}) {
      rotationField field;
      field.flipped = c.flipped;
      field.setValue(c.set);
      QCOMPARE(field.numberField->text(), c.shown);
      QCOMPARE(field.value(), c.value);
    }
    rotationField plain;
    plain.setValue(0);
    QSignalSpy changed(&plain, &rotationField::valueChanged);
    plain.upArrow->click(); // 0 - 1 wraps to 359
    QCOMPARE(plain.value(), 359);
    // The up arrow took 0 to 359, and the Down key takes it back to 0, so these two controls move
    // the stored value in opposite directions. Each of them emits once.
    QTest::keyClick(plain.numberField, Qt::Key_Down);
    QCOMPARE(plain.value(), 0);
    QCOMPARE(changed.count(), 2);

    rotationField flipped;
    flipped.flipped = true;
    flipped.setValue(90); // shows 270
    // On a flipped field the up arrow raises the shown number from 270 to 271, while the stored
    // value falls from 90 to 89.
    flipped.upArrow->click();
    QCOMPARE(flipped.numberField->text(), QString("271")); // the shown number rises
    QCOMPARE(flipped.value(), 89);
  }

  // --- The common row and the pages

  void blendMenuHasItsRowsInOrderAndGroups() {
    // Empty item text marks a separator, listed as "-". Every other row is listed as text=data, so
    // the comparison covers order, grouping and each mode's stored number together.
    PropertiesPalette palette;
    QStringList rows;
    for (int i = 0; i < palette.layerBlendMode->count(); ++i)
      rows << (palette.layerBlendMode->itemText(i).isEmpty()
                   ? "-"
                   : palette.layerBlendMode->itemText(i) + "=" +
                         palette.layerBlendMode->itemData(i).toString());
    QCOMPARE(rows.join(", "),
             QString("Normal=0, -, Darken=4, Multiply=1, Color burn=7, -, Lighten=5, Screen=2, "
                     "Color dodge=6, -, Overlay=3, Softlight=8, Hard light=9, Difference=10, "
                     "+ Darker=26, + Lighter=27, -, Hue=12, Saturation=13, Color=14, "
                     "Luminosity=15, -, Combined=18"));
  }

  // Undo and redo show in the palette at once.
  void undoAndRedoReloadThePalette() {
    // Opacity is changed through the slider and then undone and redone on the document's undo
    // object directly. The palette must follow without any call to updateProperties.
    const auto window = newWindow();
    addLayer(*window, Choice::circle);
    PropertiesPalette& palette = *window->layerProperties();
    // A slider value of 40 writes an opacity of 0.4.
    palette.layerOpacity->slider->setValue(40);
    window->document().undo->performUndo();
    QCOMPARE(palette.layerOpacity->value(), 100);
    window->document().undo->performRedo();
    QCOMPARE(palette.layerOpacity->value(), 40);
  }

  // A file dropped on the well goes into the layer like a chosen one.
  void aFileDroppedOnTheWellIsTheLayersImage() {
    // Sends the drag-enter and drop events straight to the well, with a real PNG's file URL in the
    // mime data.
    const auto window = newWindow();
    const auto layer = addLayer(*window, Choice::newImage);
    PropertiesPalette& palette = *window->layerProperties();
    const fs::path file = writePng(mHome / "dropped" / "blue.png", Qt::blue);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    // The well must accept the enter event, or a real drop would never be delivered.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(palette.imageFile, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(palette.imageFile, &drop);
    QCOMPARE(palette.imageFile->fileName(), QString("blue.png"));
    // The layer's image ID must name a record now held in the document's store. An empty mAsked
    // shows that the drop raised no message.
    const auto imageID = std::static_pointer_cast<IRUserImageLayer>(layer)->imageID();
    QVERIFY(window->document().imageStore.find(imageID));
    QVERIFY(mAsked.empty());
  }

  // One colour panel, with alpha, edits the well clicked last and no other.
  void oneColourPanelEditsTheWellClickedLast() {
    // Two independent wells share one colour dialog, and the panel must edit only the well that
    // was clicked last.
    colorWell first, second;
    QSignalSpy firstChanged(&first, &colorWell::colorChanged);
    QSignalSpy secondChanged(&second, &colorWell::colorChanged);
    // The first click creates the shared panel, and it is created with the alpha channel shown.
    first.click();
    QColorDialog* panel = colorWell::sharedPanel();
    QVERIFY(panel);
    QVERIFY(panel->testOption(QColorDialog::ShowAlphaChannel));
    // Clicking the second well reuses the same panel and makes the second well the one it edits.
    second.click();
    QCOMPARE(colorWell::sharedPanel(), panel);
    const QColor translucent(10, 20, 30, 128);
    panel->setCurrentColor(translucent); // the user's pick in the panel
    QCOMPARE(second.color(), translucent);
    QVERIFY(secondChanged.count() >= 1); // the panel may report a colour and its alpha apart
    // The first well hears nothing, even though it opened the panel first.
    QCOMPARE(firstChanged.count(), 0);
    // An alpha of 128 in the 0 to 255 scale becomes 128/255 in the well's RGBA fraction.
    QCOMPARE(colorWell::toRGBA(second.color()).alpha, 128 / 255.0);
    // Closing both hides the panel and clears the active well, so no well is left to receive a
    // stray colour.
    colorWell::closeSharedPanel();
    QVERIFY(!panel->isVisible());
    QVERIFY(!colorWell::activeWell());
  }

  void noLayerDisablesThePalette() {
    // With no layer, the palette turns itself off, shows the empty page and resets its common row
    // to 100% opacity and the first blend row.
    PropertiesPalette palette;
    palette.setCurrentLayer(nullptr);
    QVERIFY(!palette.isEnabled());
    QCOMPARE(palette.currentPage(), int(PropertiesPalette::kPageNone));
    QCOMPARE(palette.layerOpacity->value(), 100);
    QCOMPARE(palette.layerBlendMode->currentIndex(), 0);
  }

  // The sliders offer the property table's ranges, in hundredths: opacity 0-100, border width
  // 0-33, a picture's and an embedded icon's size 0-200, a text label's 0-100.
  void slidersOfferThePropertyRanges() {
    // Each pair is a slider and its expected maximum in hundredths; for example 200 means a scale
    // of up to 2.0. Every slider starts at 0.
    PropertiesPalette palette;
    const std::pair<sliderField*, int> maxima[] = {{palette.layerOpacity, 100},
                                                   {palette.borderThickness, 33},
                                                   {palette.imageScale, 200},
                                                   {palette.labelSize, 100},
                                                   {palette.appPatchScale, 200}};
    for (const auto& [field, maximum] : maxima) {
      QCOMPARE(field->slider->minimum(), 0);
      QCOMPARE(field->slider->maximum(), maximum);
    }
  }

  // Each control writes its key, with the value a user means, as one undo step whose caption
  // names it; undo puts the previous value back.
  void eachControlWritesItsKeyAsOneStep() {
    // One control per case: make builds and selects the layer, edit acts as the user, key is the
    // dictionary key expected to change, and caption is the undo menu's wording without "Undo ".
    // An empty expected Value means the fill ID that the menu pick recorded.
    struct Case {
      const char* name;
      std::function<std::shared_ptr<IRTargetLayer>(paletteTest&, DocumentWindow&)> make;
      std::function<void(PropertiesPalette&)> edit;
      const char* key;
      Value expected;
      const char* caption;
    };
    // Returns a maker that adds a layer of the given choice through the controller.
    const auto layerOf = [](Choice choice) {
      return [choice](paletteTest& t, DocumentWindow& w) { return t.addLayer(w, choice); };
    };
    // A fixed image given a mask entry, so the palette has a mask for its "use mask" box to switch
    // on.
    const auto fixedWithMask = [](paletteTest& t, DocumentWindow& w) {
      return t.appendLayer(
          w, IRKeys::newFixedImageLayer("Folder", "fldr", {{"mask", "macOSFolderMask"}}));
    };
    // An app patch made from the dictionary, since the patch page needs such a layer.
    const auto patch = [](paletteTest& t, DocumentWindow& w) {
      return t.appendLayer(w, IRKeys::newAppPatch("MACO"));
    };
    // Two cases show how shown numbers map to stored ones. Image rotation typed as 90 stores 270,
    // since that field is flipped, while label rotation typed as 360 stores 0. The patch target's
    // button 2 stores "iOS".
    const std::vector<Case> cases = {
        {"opacity", layerOf(Choice::circle),
         [](PropertiesPalette& p) { p.layerOpacity->slider->setValue(50); }, "opacity", 0.5,
         "Change layer opacity"},
        {"blend", layerOf(Choice::circle),
         [](PropertiesPalette& p) { pickData(p.layerBlendMode, 1); }, "blending", std::int64_t(1),
         "Change layer blend mode"},
        {"border width", layerOf(Choice::roundedSquare),
         [](PropertiesPalette& p) { p.borderThickness->slider->setValue(10); }, "borderWidth", 0.1,
         "Change layer border width"},
        {"inset", layerOf(Choice::roundedRectangle),
         [](PropertiesPalette& p) { p.macSquareInset->click(); }, "hasmacSquareInset", true,
         "Change layer inset"},
        {"shape fill", layerOf(Choice::circle),
         [](PropertiesPalette& p) { pickOther(p.backgroundSelector); }, "backgroundFillID", Value(),
         "Change layer fill"},
        {"border fill", layerOf(Choice::circle),
         [](PropertiesPalette& p) { pickOther(p.borderSelector); }, "borderFillID", Value(),
         "Change layer border"},
        {"inset fill", layerOf(Choice::roundedSquare),
         [](PropertiesPalette& p) { pickOther(p.shapeInsetFill); }, "macSquareInsertFill", Value(),
         "Change layer inset color"},
        {"image fill", layerOf(Choice::newImage),
         [](PropertiesPalette& p) { pickOther(p.imageFill); }, "fill", Value(),
         "Change layer color"},
        {"label colour", layerOf(Choice::textLabel),
         [](PropertiesPalette& p) { pickOther(p.labelColor); }, "fill", Value(),
         "Change layer color"},
        {"image scale", layerOf(Choice::newImage),
         [](PropertiesPalette& p) { p.imageScale->slider->setValue(150); }, "scale", 1.5,
         "Change layer size"},
        {"colorize", layerOf(Choice::newImage),
         [](PropertiesPalette& p) { p.imageColorize->click(); }, "colorize", true,
         "Change layer colorizing"},
        {"image rotation", layerOf(Choice::newImage),
         [](PropertiesPalette& p) { p.imageRotation->numberField->setText("90"); }, "rotation",
         270.0, "Change layer rotation"},
        {"caption", layerOf(Choice::textLabel),
         [](PropertiesPalette& p) {
           // Selecting all first makes the typed text replace the default caption instead of
           // adding to it.
           p.labelCaption->selectAll();
           QTest::keyClicks(p.labelCaption, "Hi");
         },
         "caption", std::string("Hi"), "Change layer text"},
        {"text size", layerOf(Choice::textLabel),
         [](PropertiesPalette& p) { p.labelSize->slider->setValue(30); }, "scale", 0.3,
         "Change layer size"},
        {"all caps", layerOf(Choice::textLabel),
         [](PropertiesPalette& p) { p.labelAllCaps->click(); }, "allCaps", true,
         "Change layer all caps"},
        {"readability", layerOf(Choice::textLabel),
         [](PropertiesPalette& p) { p.increaseLegibility->click(); }, "labelIncreaseReadability",
         true, "Change layer readability"},
        {"label rotation", layerOf(Choice::textLabel),
         [](PropertiesPalette& p) { p.labelRotation->numberField->setText("360"); }, "rotation",
         0.0, "Change layer rotation"},
        {"mask", fixedWithMask, [](PropertiesPalette& p) { p.fixedImageUseMask->click(); },
         "useMask", true, "Change layer clipping mask"},
        {"patch scale", patch, [](PropertiesPalette& p) { p.appPatchScale->slider->setValue(80); },
         "scale", 0.8, "Change layer size"},
        {"patch target", patch, [](PropertiesPalette& p) { p.appPatcher->button(2)->click(); },
         "appID", std::string("iOS"), "Change layer embedded icon"},
    };
    // Each case uses a fresh window, so the step count, the caption and the undo all belong to
    // that case alone.
    for (const Case& c : cases) {
      const auto window = newWindow();
      const auto layer = c.make(*this, *window);
      QVERIFY2(layer, c.name);
      PropertiesPalette& palette = *window->layerProperties();
      // The palette must already show the new layer, or the edit would go to another layer.
      QVERIFY2(palette.currentLayer() == layer, c.name);
      const Value before = layer->value(c.key);
      const size_t stepsBefore = steps(*window);
      c.edit(palette);
      // An empty expectation: the fill of the menu row that was picked.
      Value expected = c.expected;
      // pickOther set lastPicked to the chosen row's fill ID, which is the value the fill cases
      // expect.
      if (expected.isEmpty())
        expected = Value(lastPicked.toStdString());
      QVERIFY2(layer->value(c.key) == expected,
               (std::string(c.name) + ": " + layer->value(c.key).describe()).c_str());
      // Exactly one step: neither zero, which would mean the edit was not undoable, nor two, which
      // would mean it was split or the load also wrote.
      QVERIFY2(steps(*window) == stepsBefore + 1, c.name);
      QCOMPARE(window->controller().undoCaption(), QString("Undo ") + c.caption);
      window->document().undo->performUndo();
      // A single undo must restore the value read before the edit, including an absent one.
      QVERIFY2(layer->value(c.key) == before, c.name);
    }
  }

  // A drag of a slider and typing into a field are one step each, however slowly they go (the
  // clock moves ten seconds between writes here, so the time rule alone would split them).
  void aDragAndTypingAreOneStepEach() {
    // Each call to ticks advances the clock by 600, so no two writes share a time. Only the drag
    // bracket and the Return key can then merge or end a step.
    const auto window = newWindow();
    double now = 0;
    window->document().undo->ticks = [&now] { return now += 600; };
    const auto circle = addLayer(*window, Choice::circle);
    PropertiesPalette& palette = *window->layerProperties();
    QSlider* slider = palette.layerOpacity->slider;
    const size_t before = steps(*window);
    // Pressing and releasing the slider are emitted by hand around three moves. Everything between
    // them folds into one step that ends at 0.5.
    emit slider->sliderPressed();
    for (int value : {90, 70, 50})
      slider->setValue(value);
    emit slider->sliderReleased();
    QCOMPARE(steps(*window), before + 1);
    QCOMPARE(circle->opacity(), 0.5);
    slider->setValue(40); // a step of its own after the drag ended
    QCOMPARE(steps(*window), before + 2);

    const auto label = addLayer(*window, Choice::textLabel);
    const size_t typing = steps(*window);
    // The field keeps focus, so each run of typing up to Return is one step: "abc" makes one step
    // and "d" makes a second. Undo then removes only "d".
    palette.labelCaption->setFocus();
    QTest::keyClicks(palette.labelCaption, "abc");
    QTest::keyClick(palette.labelCaption, Qt::Key_Return);
    QCOMPARE(steps(*window), typing + 1);
    QTest::keyClicks(palette.labelCaption, "d");
    QTest::keyClick(palette.labelCaption, Qt::Key_Return);
    QCOMPARE(steps(*window), typing + 2);
    window->controller().undo();
    // With no selectAll, typing goes after the default "Untitled", which gives "Untitledabc".
    QCOMPARE(std::static_pointer_cast<IRTextLayer>(label)->caption(), std::string("Untitledabc"));
  }

  // For each layer kind, values are written straight into the layer, with no undo, and the palette
  // is made to load them. Loading must add no step and must still show the values.
  void loadingRecordsNothing() {
    const auto window = newWindow();
    for (const Choice choice : {Choice::circle, Choice::roundedRectangle, Choice::newImage,
                                Choice::textLabel, Choice::sharedLabel, Choice::sharedBackground}) {
      const auto layer = addLayer(*window, choice);
      // Values the controls show differently from the defaults.
      layer->setValue("opacity", 0.37);
      layer->setValue("rotation", 33.0);
      layer->setValue("blending", std::int64_t(10));
      const size_t before = steps(*window);
      const std::string caption = window->controller().undoCaption().toStdString();
      // Clearing the list's row and then setting it again forces a selection change, so the
      // palette reloads as it would when a user clicks.
      window->layersList()->setCurrentRow(-1);
      window->layersList()->setCurrentRow(0);
      window->layerProperties()->updateProperties();
      QCOMPARE(steps(*window), before);
      // The opacity of 0.37 shows as 37, and the blending value of 10 shows as "Difference",
      // matching the blend menu's row data.
      QCOMPARE(window->layerProperties()->layerOpacity->value(), 37);
      QCOMPARE(window->layerProperties()->layerBlendMode->currentText(), QString("Difference"));
    }
  }

  void insetControlsOnlyForRoundedShapes() {
    struct Case {
      Choice shape;
      bool inset;
    };
    const auto window = newWindow();
    // The window is shown, so the row's visibility relative to the palette reflects the real
    // layout.
    window->show();
    for (const Case& c : {Case{Choice::circle, false}, Case{Choice::roundedRectangle, true},
                          Case{Choice::windowsTile, false}, Case{Choice::roundedSquare, true}}) {
      addLayer(*window, c.shape);
      PropertiesPalette& palette = *window->layerProperties();
      // All four shapes use the shape page. Only the rounded ones also show the inset box, its
      // fill and its label.
      QCOMPARE(palette.currentPage(), int(PropertiesPalette::kPageShape));
      QCOMPARE(palette.macSquareInset->isVisibleTo(&palette), c.inset);
      QCOMPARE(palette.shapeInsetFill->isVisibleTo(&palette), c.inset);
      QCOMPARE(palette.shapeInsetLabel->isVisibleTo(&palette), c.inset);
    }
  }

  void untickingColorDisablesTheImageFill() {
    const auto window = newWindow();
    const auto layer = addLayer(*window, Choice::newImage);
    layer->setValue("colorize", true);
    PropertiesPalette& palette = *window->layerProperties();
    // The colorize value was written straight into the layer, so the palette is reloaded before
    // checking that the fill menu is on.
    palette.updateProperties();
    QVERIFY(palette.imageFill->isEnabled());
    // Unticking both writes false and disables the fill menu, since an image that is not colorized
    // has no use for a fill.
    palette.imageColorize->click();
    QVERIFY(!palette.imageFill->isEnabled());
    QCOMPARE(layer->value("colorize"), Value(false));
  }

  void sharedLabelTextIsTheDocumentsWithoutUndo() {
    const auto window = newWindow();
    const auto layer = addLayer(*window, Choice::sharedLabel);
    // The changed flag is cleared first, so the later isChanged check proves the typing itself
    // marked the document.
    window->document().setChanged(false);
    const size_t before = steps(*window);
    PropertiesPalette& palette = *window->layerProperties();
    QCOMPARE(palette.labelCaption->text(), QString("Untitled"));
    palette.labelCaption->selectAll();
    QTest::keyClicks(palette.labelCaption, "Sigil");
    // Each keystroke goes into the document's shared label settings, not into the layer. It
    // records no undo step but does mark the document changed.
    QCOMPARE(window->document().sharedLabelSettings->value("sharedLabel"), Value("Sigil"));
    QCOMPARE(steps(*window), before);
    QVERIFY(window->document().isChanged());
    QVERIFY(layer->value("caption").isEmpty() || layer->value("caption") != Value("Sigil"));
  }

  // For every target of the application icon, a patch showing "Wind" is added. The patch's own
  // target is checked, and only the button for the target it sits in is off.
  void aPatchCannotChooseItsOwnTarget() {
    const auto window = newWindow();
    auto& document = window->document();
    std::shared_ptr<IRIconDescription> application;
    for (const auto& icon : document.icons())
      if (icon->type() == IRKeys::iconType::application)
        application = icon;
    QVERIFY(application);
    for (const auto& target : application->allTargets()) {
      document.selectIcon(application);
      document.selectTarget(target);
      appendLayer(*window, IRKeys::newAppPatch("Wind"));
      PropertiesPalette& palette = *window->layerProperties();
      QCOMPARE(palette.currentPage(), int(PropertiesPalette::kPagePatch));
      QVERIFY(palette.appPatcher->button(1)->isChecked());
      const auto type = target->type();
      for (int id = 0; id < 3; ++id) {
        // Button ids map to targets as follows: 0 is macOS, 1 is windows and 2 is iOS. A button is
        // "own" when it names the target being edited.
        const bool own = (id == 0 && type == IRKeys::targetType::macOS) ||
                         (id == 1 && type == IRKeys::targetType::windows) ||
                         (id == 2 && type == IRKeys::targetType::iOS);
        QCOMPARE(palette.appPatcher->button(id)->isEnabled(), !own);
      }
    }
  }

  // --- Fonts

  void aNewFamilyStartsOnItsRegularFace() {
    // Each case gives a family's face names and the index regularFace must return. Book, Roman,
    // Normal and Regular count as regular. A list with none of them, or an empty list, gives 0.
    const struct {
      QStringList styles;
      int expected;
    } cases[] = {
        {{"Condensed", "ExtraLight", "Book", "Bold"}, 2},
        {{"Bold", "Medium", "Roman"}, 2},
        {{"Medium", "Normal"}, 1},
        {{"Light", "Medium", "Regular"}, 2},
        {{"Condensed", "ExtraLight"}, 0},
        {{}, 0},
    };
    for (const auto& c : cases)
      QCOMPARE(fontMenus::regularFace(c.styles), c.expected);
  }

  void fontMenusOfferTheRenderersFaces() {
    const auto window = newWindow();
    const auto layer = addLayer(*window, Choice::textLabel);
    PropertiesPalette& palette = *window->layerProperties();
    QComboBox* family = palette.labelFontFamily;
    QComboBox* style = palette.labelTextFont;
    // Row 0 is the system font and row 1 a separator, so a real family always sits at row 2 or
    // later.
    QCOMPARE(family->itemText(0), QString("System Font"));
    QVERIFY(family->itemText(1).isEmpty()); // the separator
    QCOMPARE(family->currentIndex(), 0);    // a new label uses the system font
    QVERIFY(!style->isEnabled());

    // A family of one face: its face is the font, and the style menu is off.
    const int math = family->findText("DejaVu Math TeX Gyre");
    QVERIFY(math > 1);
    const size_t before = steps(*window);
    // A family with one face fills the style menu with one disabled row. The font key takes that
    // row's data, in one step.
    pick(family, math);
    QVERIFY(!style->isEnabled());
    QCOMPARE(style->count(), 1);
    QCOMPARE(QString::fromStdString(layer->value("font").toString("")),
             style->itemData(0).toString());
    QCOMPARE(steps(*window), before + 1);

    // A family of several starts on its regular face (DejaVu lists "Book" after others), then
    // any other.
    pick(family, family->findText("DejaVu Sans"));
    QVERIFY(style->isEnabled());
    QVERIFY(style->count() > 3);
    QVERIFY(style->itemText(0) != "Book");
    // Book is not the first row, yet it is the one selected, which shows the regular-face rule at
    // work.
    QCOMPARE(style->currentText(), QString("Book"));
    QCOMPARE(QString::fromStdString(layer->value("font").toString("")),
             style->currentData().toString());
    const int bold = style->findText("Bold");
    QVERIFY(bold >= 0);
    pick(style, bold);
    // The stored name joins the family and the face with a hyphen.
    QCOMPARE(layer->value("font"), Value("DejaVu Sans-Bold"));

    // Loading shows the stored face; a name of another form shows the face it draws with.
    layer->setValue("font", std::string("DejaVuSerif-Bold"));
    palette.updateProperties();
    QCOMPARE(family->currentText(), QString("DejaVu Sans")); // the test fonts draw DejaVu Sans
    QCOMPARE(style->currentText(), QString("Bold"));
    // A font name of the system form takes the family menu back to its system font row.
    layer->setValue("font", std::string(".SystemUIFont"));
    palette.updateProperties();
    QCOMPARE(family->currentIndex(), 0);
  }

  // --- Style selector and style sheet editor

  void selectorListsFillsByNameAndKeepsTheChoiceOnEdit() {
    // The fills are added b before a, yet the menu lists them by name, so Alpha comes first. Names
    // are shown with no escaping of "&".
    IRStyleSheet table;
    table.set("b", std::make_shared<IRFiller>("Bravo & Co", "b", IRKeys::fillType::solid,
                                              RGBAColor{1, 0, 0, 1}));
    table.set("a", std::make_shared<IRFiller>("Alpha", "a", IRKeys::fillType::solid,
                                              RGBAColor{0, 1, 0, 1}));
    stylesSelector selector;
    selector.setAvailableStyles(&table);
    QCOMPARE(selector.itemText(0), QString("Alpha"));
    QCOMPARE(selector.itemText(1), QString("Bravo & Co")); // shown as typed
    QCOMPARE(selector.itemText(selector.count() - 1), QString("Edit colors & gradients..."));
    selector.setStyleID("b");
    QSignalSpy changed(&selector, &stylesSelector::changeStyle);
    QSignalSpy edit(&selector, &stylesSelector::editStyles);
    // The last row opens the editor. It emits editStyles, never changeStyle, and keeps "b" as the
    // choice.
    pick(&selector, selector.count() - 1);
    QCOMPARE(edit.count(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(selector.styleID(), std::string("b"));
    // An ID that is not in the table selects no row, giving -1.
    selector.setStyleID("missing");
    QCOMPARE(selector.currentIndex(), -1);

    // Announced changes of its table rebuild it.
    table.remove("a");
    // After "a" is removed, the change is announced with the table's address, and timerFired is
    // called so the notification reaches the selector before it is checked.
    cvNotificationCenter::shared().send("styleSheetEditor.changedSheet", &table);
    cvNotificationCenter::shared().timerFired();
    QCOMPARE(selector.itemText(0), QString("Bravo & Co"));
  }

  void newStyleAndDuplicateAndGradients() {
    // The editor shows one tile per fill, and here the table holds only the gradient "g".
    IRStyleSheet table;
    table.set("g", std::make_shared<IRFiller>("Gradient background", "g",
                                              IRKeys::fillType::linearGradient,
                                              RGBAColor{0, 0, 1, 1}, RGBAColor{1, 1, 1, 1}, 45));
    styleSheetEditor editor;
    editor.editStyleSheet(&table);
    QCOMPARE(editor.tiles().size(), size_t(1));

    // A new fill is a solid named "Untitled", with preset first and second colours, a direction of
    // 90 and a fresh 36-character ID.
    editor.addStyle();
    const auto fresh = editor.tiles().back()->fill();
    QCOMPARE(fresh->name(), std::string("Untitled"));
    QCOMPARE(fresh->type(), IRKeys::fillType::solid);
    QCOMPARE(wellColor(fresh->primaryColor()).rgb(), rgb(0x2CCEFF).rgb());
    QCOMPARE(wellColor(fresh->secondaryColor()).rgb(), rgb(0xFF9F2C).rgb());
    QCOMPARE(fresh->direction(), std::int64_t(90));
    QCOMPARE(fresh->ID().size(), size_t(36));

    editor.performAction(editor.tiles().front(), "DUPE"); // tags ignore case
    const auto copy = editor.tiles().back()->fill();
    QCOMPARE(copy->name(), std::string("Gradient background copy"));
    QVERIFY(copy->ID() != "g");
    // The duplicate keeps the original's direction, adds " copy" to its name and gets a new ID.
    QCOMPARE(copy->direction(), std::int64_t(45));

    // A solid fill without a second colour turned into a gradient gets orange.
    auto solid =
        std::make_shared<IRFiller>("Plain", "p", IRKeys::fillType::solid, RGBAColor{0, 0, 0, 1});
    // A solid with no second colour hides the second well.
    styleEditor tile;
    tile.editStyle(solid);
    QVERIFY(!tile.secondaryColor->isVisibleTo(&tile));
    // Row 1 of the type menu gives the fill an orange second colour and shows both the second well
    // and the direction. Row 2 shows the second well but hides the direction.
    pick(tile.colorType, 1);
    QCOMPARE(wellColor(tile.fill()->secondaryColor()).rgb(), rgb(0xFF8000).rgb());
    QCOMPARE(tile.secondaryColor->color().rgb(), rgb(0xFF8000).rgb());
    QVERIFY(tile.secondaryColor->isVisibleTo(&tile));
    QVERIFY(tile.direction->isVisibleTo(&tile));
    pick(tile.colorType, 2);
    QVERIFY(tile.secondaryColor->isVisibleTo(&tile));
    QVERIFY(!tile.direction->isVisibleTo(&tile));
    // The tile edits a copy of the fill, so the fill that was passed in keeps its solid type and
    // has no second colour.
    QVERIFY(!solid->secondaryColor()); // the original is untouched
    QCOMPARE(solid->type(), IRKeys::fillType::solid);
  }

  void cancelLeavesTheTableExactlyAsItWas() {
    const auto window = newWindow();
    auto& table = window->document().styleSheet;
    // The snapshot includes object addresses, so cancel must leave the same fill objects, not just
    // equal ones.
    const std::string before = describeTable(table);
    const size_t stepsBefore = steps(*window);
    styleSheetEditor* opened = nullptr;
    connect(window.get(), &DocumentWindow::styleSheetEditorOpened, this,
            [&](styleSheetEditor* editor) { opened = editor; });
    window->editStyleSheet();
    QVERIFY(opened);
    // Loading the tiles wrote nothing; now edit every kind of thing and cancel.
    QCOMPARE(describeTable(table), before);
    // The first tile's name, colour, type and direction are edited, a tile is added and the second
    // is removed, so that every kind of edit has to be discarded.
    styleEditor* tile = opened->tiles().front();
    tile->styleName->setText("Changed");
    tile->primaryColor->chooseColor(Qt::magenta);
    pick(tile->colorType, 2);
    tile->direction->setValue(12);
    opened->addStyle();
    opened->performAction(opened->tiles()[1], "remove");
    opened->cancelButton->click();
    QCOMPARE(describeTable(table), before);
    // Cancel records no undo step either.
    QCOMPARE(steps(*window), stepsBefore);
  }

  void saveReplacesTheTableAsOneStep() {
    const auto window = newWindow();
    auto& table = window->document().styleSheet;
    addLayer(*window, Choice::circle);
    // Content only, without addresses, since after undo the table is compared by its keys and
    // values.
    const std::string before = describeTable(table, false);
    window->document().setChanged(false);
    const size_t stepsBefore = steps(*window);
    styleSheetEditor* opened = nullptr;
    connect(window.get(), &DocumentWindow::styleSheetEditorOpened, this,
            [&](styleSheetEditor* editor) { opened = editor; });
    window->editStyleSheet();
    QVERIFY(opened);
    // The removed fill's ID is kept, to check that it has left the table and comes back on undo.
    const std::string removedID = opened->tiles().front()->fill()->ID();
    opened->performAction(opened->tiles().front(), "remove");
    opened->addStyle();
    opened->tiles().back()->styleName->setText("Brand new");
    const size_t tileCount = opened->tiles().size();
    opened->closeButton->click();
    // Saving announces the new table. The timer is fired so the selectors rebuild before they are
    // checked.
    cvNotificationCenter::shared().timerFired();

    // The table now holds exactly the tiles that were open when the editor closed: one removed and
    // one added.
    QCOMPARE(table.size(), tileCount);
    QVERIFY(!table.hasKey(removedID));
    QCOMPARE(steps(*window), stepsBefore + 1);
    QCOMPARE(window->controller().undoCaption(), QString("Undo Change colors and gradients"));
    QVERIFY(window->document().isChanged());
    // Every selector shows the new table at once.
    stylesSelector* selector = window->layerProperties()->backgroundSelector;
    QVERIFY(selector->findText("Brand new") >= 0);
    // Beyond the fills, the selector holds two more rows.
    QCOMPARE(selector->count(), int(table.size()) + 2);

    // Undo restores the table's content, and the selectors follow it, so the new fill disappears
    // and the removed one is back. Redo removes it again.
    window->document().undo->performUndo();
    QCOMPARE(describeTable(table, false), before);
    QVERIFY(selector->findText("Brand new") < 0);
    QVERIFY(selector->findData(QString::fromStdString(removedID)) >= 0);
    window->document().undo->performRedo();
    QVERIFY(!table.hasKey(removedID));
  }

  // --- User images

  void imageWellChoosesReloadsAndRemoves() {
    // A new image layer, a red PNG in a folder of its own, and the image well.
    const auto window = newWindow();
    const auto layer = addLayer(*window, Choice::newImage);
    PropertiesPalette& palette = *window->layerProperties();
    const fs::path folder = mHome / "pictures";
    const fs::path red = writePng(folder / "red.png", Qt::red);

    // A file that cannot be read is said so, and nothing changes.
    fs::create_directories(folder / "folder.png");
    // A folder named like a picture cannot be read. It gives one message that names it and
    // explains, and leaves the steps and the well as they were.
    window->questions.askImageFile = [&] { return folder / "folder.png"; };
    const size_t before = steps(*window);
    palette.imageFile->chooseButton->click();
    QCOMPARE(mAsked.size(), size_t(1));
    QVERIFY(mAsked.back().message.contains("folder.png"));
    QVERIFY(!mAsked.back().explanation.isEmpty());
    QCOMPARE(steps(*window), before);
    QVERIFY(palette.imageFile->fileName().isEmpty());

    // A readable file is chosen without any message, so mAsked still holds only the earlier one,
    // and reload becomes available.
    window->questions.askImageFile = [&] { return red; };
    palette.imageFile->chooseButton->click();
    QCOMPARE(mAsked.size(), size_t(1));
    QCOMPARE(palette.imageFile->fileName(), QString("red.png"));
    QVERIFY(palette.imageFile->reloadAction->isEnabled());
    const auto imageID = std::static_pointer_cast<IRUserImageLayer>(layer)->imageID();
    // The store record is kept so that reloads can be seen as changes to its bundle file name. The
    // first name is kept for the final undo check.
    const auto record = *window->document().imageStore.find(imageID);
    const std::string first = record->bundleFileName();

    // Reload: an edited file reloads quietly; a replaced one, a moved one are said; a gone one
    // changes nothing.
    struct Case {
      // Each reload case has a name, a change made to the file on disk, the word its message must
      // contain (or none), and whether the bundle file name must change.
      const char* name;
      std::function<void()> change;
      const char* said; // empty: nothing said
      bool reloaded;
    };
    // The cases run in order and depend on one another. "replaced" overwrites red.png with a blue
    // picture, "moved" renames it to renamed.png, and "gone" deletes renamed.png.
    const std::vector<Case> cases = {
        {"unchanged", [] {}, "", true},
        {"replaced",
         [&] {
           writePng(folder / "other.png", Qt::blue);
           fs::rename(folder / "other.png", red);
         },
         "replaced", true},
        {"moved", [&] { fs::rename(red, folder / "renamed.png"); }, "moved", true},
        {"gone", [&] { fs::remove(folder / "renamed.png"); }, "gone", false},
    };
    for (const Case& c : cases) {
      mAsked.clear();
      // Each case starts from a reference to the file as it is now.
      if (std::string(c.name) != "gone") {
        window->questions.askImageFile = [&] {
          return fs::exists(red) ? red : folder / "renamed.png";
        };
        if (!fs::exists(red) && !fs::exists(folder / "renamed.png"))
          writePng(red, Qt::red);
        palette.imageFile->chooseButton->click();
      }
      const std::string stored = record->bundleFileName();
      c.change();
      // The reload signal is emitted directly, as the reload action would.
      emit palette.imageFile->reloadRequested();
      if (std::string(c.said).empty())
        QVERIFY2(mAsked.empty(), c.name);
      else
        QVERIFY2(mAsked.size() == 1 && mAsked.back().message.contains(c.said), c.name);
      // A reload shows up as a new bundle file name. "gone" must keep the old one.
      QVERIFY2((record->bundleFileName() != stored) == c.reloaded, c.name);
    }

    // Remove: the confirmation's answer takes the picture out, as one undo step.
    const size_t beforeRemove = steps(*window);
    // The confirmation's answer is called directly. It clears the record's file and the well, as
    // one step.
    palette.deleteConfirmedHandler(layer);
    QVERIFY(record->bundleFileName().empty());
    QVERIFY(palette.imageFile->fileName().isEmpty());
    QCOMPARE(steps(*window), beforeRemove + 1);
    window->document().undo->performUndo();
    QVERIFY(!record->bundleFileName().empty());
    QVERIFY(record->bundleFileName() != first); // the last reload's file, not the first
  }

  // A file that claims to be a picture but does not decode is refused with the reader's
  // reason; a file that is no picture becomes a page, and the editor says so once.
  void pictureFilesThatDoNotDecodeAreRefused() {
    const auto window = newWindow();
    addLayer(*window, Choice::newImage);
    PropertiesPalette& palette = *window->layerProperties();
    const fs::path folder = mHome / "undecodable";
    fs::create_directories(folder);
    const fs::path red = writePng(folder / "whole.png", Qt::red);
    // The whole PNG is read into memory, and only its first half is written as cut.png, so the
    // name and header claim a picture that cannot decode.
    std::ifstream in(red, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(folder / "cut.png", std::ios::binary) << png.substr(0, png.size() / 2);
    std::ofstream(folder / "notes.txt") << "line one\nline two\n";

    mAsked.clear();
    window->questions.askImageFile = [&] { return folder / "cut.png"; };
    const size_t before = steps(*window);
    palette.imageFile->chooseButton->click();
    // cut.png is refused with one message naming it. The explanation carries the reader's reason,
    // and nothing is recorded.
    QCOMPARE(mAsked.size(), size_t(1));
    QVERIFY(mAsked.back().message.contains("cut.png"));
    QVERIFY2(mAsked.back().explanation.contains("cannot be read"),
             qPrintable(mAsked.back().explanation));
    QCOMPARE(steps(*window), before);
    QVERIFY(palette.imageFile->fileName().isEmpty());

    mAsked.clear();
    window->questions.askImageFile = [&] { return folder / "notes.txt"; };
    // A text file is accepted as a document page. One exact message says so, the well shows its
    // name and one step is recorded.
    palette.imageFile->chooseButton->click();
    QCOMPARE(mAsked.size(), size_t(1));
    QCOMPARE(mAsked.back().message,
             QString("notes.txt is not a picture; it is shown as a document page"));
    QCOMPARE(palette.imageFile->fileName(), QString("notes.txt"));
    QCOMPARE(steps(*window), before + 1);
  }

  // --- What the user sees

  // An edit in the palette reaches the canvas's picture and a build's.
  void anEditReachesTheCanvasAndABuild() {
    const auto window = newWindow();
    // A rounded square is added, and every other layer of the target is marked hidden, so only
    // this shape is drawn.
    const auto layer = addLayer(*window, Choice::roundedSquare);
    // The shape alone (the editor shows a placeholder in an empty image layer).
    for (const auto& other : window->document().currentTarget()->allLayers())
      if (other != layer)
        other->dictionaryValue()->set("hidden", true);
    PropertiesPalette& palette = *window->layerProperties();
    // Renders the whole current target at 64 by 64 in the given mode and returns the centre pixel,
    // which lies inside the shape.
    const auto centre = [&](IRKeys::renderingMode mode) {
      const QImage picture =
          DocumentOps::renderTarget(window->document(), nullptr, mode, {64, 64}, 1.0, 72);
      return picture.pixelColor(32, 32);
    };
    const QColor editorBefore = centre(IRKeys::renderingMode::editor);
    const QColor buildBefore = centre(IRKeys::renderingMode::build);
    // Before the edit, the editor and the build draw the same pixel. After opacity is set to 0,
    // the editor's pixel must change and the build must match it.
    QCOMPARE(editorBefore, buildBefore);
    palette.layerOpacity->slider->setValue(0);
    const QColor editorAfter = centre(IRKeys::renderingMode::editor);
    QVERIFY2(editorAfter != editorBefore, qPrintable(editorAfter.name(QColor::HexArgb)));
    QCOMPARE(centre(IRKeys::renderingMode::build), editorAfter);
    QCOMPARE(layer->opacity(), 0.0);
  }
};

SIGIL_UI_TEST_MAIN(paletteTest)
#include "paletteTest.moc"
