// The editor canvas and the layer list on the offscreen platform: the geometry of drags and
// guides, gestures recorded as one undo step each, nudges, reordering, deleting and clipping
// from the list, the clipboard's style round trip and damaged styles, zoom steps, and the
// drag's kept layers drawing what a full rendering draws.
#include "uiTestSupport.h"

#include "model/IRDocument.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRTargetStyle.h"
#include "model/IRUserImageLayer.h"
#include "picture/DKPicture.h"
#include "storage/PropertyList.h"
#include "support/heavyTarget.h"
#include "ui/DocumentController.h"
#include "ui/DocumentWindow.h"
#include "ui/IconRow.h"
#include "ui/LayersPanel.h"
#include "ui/PropertiesPalette.h"
#include "ui/StyleRow.h"
#include "ui/TargetColumn.h"
#include "ui/canvasGeometry.h"
#include "ui/confirmDeletePopover.h"
#include "ui/editorClipboard.h"
#include "ui/editorRendering.h"
#include "ui/iconButton.h"
#include "ui/iconEditorCanvas.h"
#include "ui/layerList.h"
#include "ui/sliderField.h"

#include <QClipboard>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

namespace fs = std::filesystem;
using canvasGeometry::draggedCorner;

// Records what the window enables.
struct menuRecorder : menuEnabler {
  std::map<menuItem, bool> enabled, checked;
  void enable(menuItem item, bool on) override { enabled[item] = on; }
  void check(menuItem item, bool on) override { checked[item] = on; }
  void setCaption(menuItem, const QString&) override {}
};

Q_DECLARE_METATYPE(QRectF)
Q_DECLARE_METATYPE(QPointF)

namespace {

// The layers' names, frontmost first, as the list shows them.
QStringList namesFrontFirst(IRTargetDescription& target) {
  QStringList names;
  const IRLayerList& layers = target.allLayers();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it)
    names << QString::fromStdString((*it)->name());
  return names;
}

// The largest difference of any channel between two pictures of one size; -1 when the sizes
// differ.
int largestDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size())
    return -1;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uchar* p = a.constScanLine(y);
    const uchar* q = b.constScanLine(y);
    for (int x = 0; x < a.width() * 4; ++x)
      worst = std::max(worst, std::abs(int(p[x]) - int(q[x])));
  }
  return worst;
}

// A 16 x 16 picture whose pixels all differ, for the logo.
std::shared_ptr<IRImageContainer> patternedLogo() {
  auto pixels = gfx::Bitmap::create(16, 16);
  if (!pixels)
    return nullptr;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      pixels->setPixel(x, y, gfx::Rgba8{uchar(x * 16), uchar(y * 16), uchar((x + y) * 8), 255});
  auto logo = std::make_shared<IRImageContainer>(Dictionary::make({{"ID", "sharedLogo"}}), false);
  logo->setNSImage(DKPicture::initWithCGImageRef(*pixels));
  return logo;
}

// A vector logo: circles with gradients, whose edges a stretched rasterisation shows
// differently from a rasterisation at the size drawn.
std::shared_ptr<IRImageContainer> vectorLogo() {
  const std::string svg =
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><defs>)svg"
      R"svg(<linearGradient id="g"><stop offset="0" stop-color="#f04"/>)svg"
      R"svg(<stop offset="1" stop-color="#06f"/></linearGradient></defs>)svg"
      R"svg(<circle cx="24" cy="28" r="20" fill="url(#g)"/><circle cx="42" cy="38" r="18" )svg"
      R"svg(fill="#2b6" fill-opacity="0.8"/><rect x="30" y="6" width="3" height="50"/></svg>)svg";
  auto logo = std::make_shared<IRImageContainer>(Dictionary::make({{"ID", "sharedLogo"}}), false);
  logo->setNSImage(DKPicture::openData(
      std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()), "logo.svg"));
  return logo;
}

// The target's layers become `layers` (a style named `id`).
void useLayers(IRTargetDescription& target, const char* id, DictionaryArray layers) {
  target.applyStyle(
      IRTargetStyle(Dictionary::make({{"ID", id}, {"layers", std::move(layers)}}), false));
}

void makeHeavy(IRTargetDescription& target, bool clippedTop) {
  useLayers(target, "heavy", heavyTargetLayers(clippedTop));
}

} // namespace

class canvasTest : public QObject {
  Q_OBJECT
public:
  explicit canvasTest(fs::path home) : mHome(std::move(home)) {}

private:
  fs::path mHome;

  // A shown window on a new document with a text label on top (row 0, current).
  std::unique_ptr<DocumentWindow> windowWithLabel() {
    auto window = std::make_unique<DocumentWindow>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->questions.presentSheet = [](const sheetRequest&) { return sheetAnswer::cancel; };
    window->newFile();
    window->document().undo->ticks = [] { return 0.0; };
    window->document().addLayer(IRDocument::addLayerChoice::textLabel);
    window->layersPanel()->fill();
    window->layersList()->setCurrentRow(0);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
      return nullptr;
    window->editorCanvas()->repaint(); // the label is measured while it draws
    return window;
  }

  // Drags the layer's bottom-right corner 30 points inwards, in five moves.
  static void dragCornerInwards(iconEditorCanvas* canvas, IRTargetLayer& layer) {
    const QPoint corner = canvas->layerRect(layer).bottomRight().toPoint() - QPoint(1, 1);
    QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
    for (int i = 1; i <= 5; ++i)
      QTest::mouseMove(canvas, corner - QPoint(6 * i, 6 * i));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner - QPoint(30, 30));
  }

  // The pixel width of the picture layer's stored image; -1 without one.
  static int storedPictureWidth(DocumentWindow& window, const IRUserImageLayer& layer) {
    const auto* stored = window.document().imageStore.find(layer.imageID());
    return stored && *stored && (*stored)->NSImage() ? int((*stored)->NSImage()->width()) : -1;
  }

private slots:
  void theIconAreaIsCentredOnWholePoints() {
    QCOMPARE(canvasGeometry::iconArea({640, 700}, {512, 512}), QRectF(64, 94, 512, 512));
    QCOMPARE(canvasGeometry::iconArea({641, 700}, {1024, 1024}), QRectF(-192, -162, 1024, 1024));
  }

  // Drags in a 640 x 700 canvas with the editor size 512 (icon area 64, 94, 512, 512) over a
  // 100 x 50 layer at (200, 200), pressed at `press`, the pointer then at `pointer`.
  void dragsGiveTheExpectedRectangle_data() {
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<int>("corner");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<int>("guides");
    // Wanted 300 x 60: the height limits, the bottom-right corner stays.
    QTest::newRow("top-left corner keeps proportions")
        << QPointF(200, 200) << false << QPointF(0, 190) << 1 << QRectF(180, 190, 120, 60) << 0;
    QTest::newRow("bottom-right corner")
        << QPointF(300, 250) << false << QPointF(410, 300) << 4 << QRectF(200, 200, 200, 100) << 0;
    QTest::newRow("top-right corner")
        << QPointF(299, 201) << false << QPointF(349, 166) << 2 << QRectF(200, 175, 150, 75) << 0;
    QTest::newRow("bottom-left corner")
        << QPointF(202, 248) << false << QPointF(157, 277) << 3 << QRectF(155, 200, 145, 72.5) << 0;
    QTest::newRow("shift keeps the centre")
        << QPointF(200, 200) << true << QPointF(240, 230) << 5 << QRectF(240, 220, 20, 10) << 0;
    QTest::newRow("through the anchor nothing changes")
        << QPointF(200, 200) << false << QPointF(350, 300) << 1 << QRectF(200, 200, 100, 50) << 0;
    QTest::newRow("moving snaps the centre onto the middle")
        << QPointF(250, 225) << false << QPointF(318, 347) << 0 << QRectF(270, 325, 100, 50) << 2;
    // A half-icon width snaps onto the 50 % size guide, drawn across the layer.
    QTest::newRow("a size snaps onto a size guide")
        << QPointF(300, 250) << false << QPointF(453, 330) << 4 << QRectF(200, 200, 256, 128) << 1;
    QTest::newRow("a side meeting the icon's side snaps")
        << QPointF(250, 225) << false << QPointF(117, 240) << 0 << QRectF(64, 215, 100, 50) << 1;
  }

  void dragsGiveTheExpectedRectangle() {
    QFETCH(QPointF, press);
    QFETCH(bool, shift);
    QFETCH(QPointF, pointer);
    QFETCH(int, corner);
    QFETCH(QRectF, expected);
    QFETCH(int, guides);
    const QRectF area(64, 94, 512, 512), L(200, 200, 100, 50);
    const auto hit = canvasGeometry::press(L, 0, press, shift);
    QVERIFY(hit.handled);
    QCOMPARE(int(hit.corner), corner);
    const canvasGeometry::dragState state{hit.corner, hit.dragOffset, hit.dragAnchor, true};
    const auto result = canvasGeometry::drag(L, 0, pointer, state, area, {640, 700});
    QCOMPARE(result.rect, expected);
    QCOMPARE(int(result.guides.size()), guides);
  }

  void theMiddleGuidesCrossTheWholeCanvas() {
    const QRectF area(64, 94, 512, 512), L(200, 200, 100, 50);
    const auto hit = canvasGeometry::press(L, 0, L.center(), false);
    const canvasGeometry::dragState state{hit.corner, hit.dragOffset, hit.dragAnchor, true};
    const auto result = canvasGeometry::drag(L, 0, {322, 352}, state, area, {640, 700});
    QCOMPARE(result.rect.center(), QPointF(320, 350));
    QCOMPARE(result.guides.size(), size_t(2));
    QCOMPARE(result.guides[0], QLineF(320, 0, 320, 700));
    QCOMPARE(result.guides[1], QLineF(0, 350, 640, 350));
    // Without clamping the point follows the pointer exactly.
    const canvasGeometry::dragState free{hit.corner, hit.dragOffset, hit.dragAnchor, false};
    const auto unsnapped = canvasGeometry::drag(L, 0, {322, 352}, free, area, {640, 700});
    QCOMPARE(unsnapped.rect.center(), QPointF(322, 352));
    QVERIFY(unsnapped.guides.empty());
  }

  // A layer turned by 90 degrees: its outline runs through the turned corners, and a press
  // near the turned top-left corner grabs that corner.
  void aRotatedLayerIsGrabbedByItsTurnedCorner() {
    const QRectF L(200, 200, 100, 50);
    const auto corners = canvasGeometry::turnedCorners(L, 90);
    QCOMPARE(corners.size(), size_t(4));
    QVERIFY(std::abs(corners[0].x() - 225) < 0.01 && std::abs(corners[0].y() - 275) < 0.01);
    const auto hit = canvasGeometry::press(L, 90, {226, 273}, false);
    QVERIFY(hit.handled);
    QCOMPARE(hit.corner, draggedCorner::topLeft);
    QVERIFY(!canvasGeometry::press(L, 90, {200, 200}, false).handled); // the unturned corner
  }

  void arrowKeysStepOnePixelOfA1024Icon() {
    const QRectF L(200, 200, 100, 50);
    QCOMPARE(canvasGeometry::nudge(L, Qt::Key_Left, 512), std::optional(L.translated(-0.5, 0)));
    QCOMPARE(canvasGeometry::nudge(L, Qt::Key_Down, 1024), std::optional(L.translated(0, 1)));
    QVERIFY(!canvasGeometry::nudge(L, Qt::Key_Tab, 512));
  }

  // Through the window: a drag is one undo step that marks the document changed and that the
  // Edit menu names (a move, a resize); a press and release without movement records nothing;
  // undo puts the layer back.
  void aDragIsOneUndoStep() {
    auto window = windowWithLabel();
    QVERIFY(window);
    iconEditorCanvas* canvas = window->editorCanvas();
    const auto layer = window->currentLayer();
    QVERIFY(layer && layer->kind() == IRKeys::layerType::text);
    const QRectF L = canvas->layerRect(*layer);
    QVERIFY(!L.isEmpty());
    const auto& undo = *window->document().undo;
    const size_t steps = undo.undoSteps().size();
    const DictionaryPtr before = layer->dimensions();
    window->document().setChanged(false);

    const QPoint centre = L.center().toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, centre);
    QCOMPARE(undo.undoSteps().size(), steps);

    QTest::mousePress(canvas, Qt::LeftButton, {}, centre);
    for (int i = 1; i <= 5; ++i)
      QTest::mouseMove(canvas, centre + QPoint(7 * i, 3 * i));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, centre + QPoint(35, 15));
    QCOMPARE(undo.undoSteps().size(), steps + 1);
    QVERIFY(window->document().isChanged());
    QVERIFY(layer->centerX() > before->value("centerX").toDouble(0.5));
    QCOMPARE(window->controller().undoCaption(), QString("Undo Move Layer"));
    QVERIFY(window->runMenuItem(menuItem::editUndo));
    QCOMPARE(layer->centerX(), before->value("centerX").toDouble(0.5));
    QCOMPARE(layer->centerY(), before->value("centerY").toDouble(0.5));
    QCOMPARE(window->controller().redoCaption(), QString("Redo Move Layer"));

    // A corner dragged inwards resizes (an embedded icon: a label's size follows its text):
    // the step says so both ways.
    const auto target = window->document().currentTarget();
    target->appendLayer(IRKeys::correctLayerOfType(IRKeys::newAppPatch("Wind"), target));
    window->layersPanel()->fill();
    window->layersList()->setCurrentRow(0);
    canvas->repaint();
    const auto patch = window->currentLayer();
    QVERIFY(patch && patch->kind() == IRKeys::layerType::applicationPatch);
    const double scale = patch->layerScale();
    dragCornerInwards(canvas, *patch);
    QVERIFY(patch->layerScale() < scale);
    QCOMPARE(window->controller().undoCaption(), QString("Undo Resize Layer"));
    QVERIFY(window->runMenuItem(menuItem::editUndo));
    QCOMPARE(patch->layerScale(), scale);
    QCOMPARE(window->controller().redoCaption(), QString("Redo Resize Layer"));
  }

  // Arrow keys nudge by half a point at 512, each an undo step; other keys go on to the window.
  void arrowKeysNudgeWithUndo() {
    auto window = windowWithLabel();
    QVERIFY(window);
    iconEditorCanvas* canvas = window->editorCanvas();
    const auto layer = window->currentLayer();
    const double x = layer->centerX();
    const size_t steps = window->document().undo->undoSteps().size();
    window->document().setChanged(false);
    QTest::keyClick(canvas, Qt::Key_Right);
    QCOMPARE(layer->centerX(), x + 0.5 / 512);
    QCOMPARE(window->document().undo->undoSteps().size(), steps + 1);
    QVERIFY(window->document().isChanged());
    QCOMPARE(window->controller().undoCaption(), QString("Undo Move Layer"));
    // Escape and Delete go on to the window; Tab moves the focus as everywhere.
    for (const int key : {Qt::Key_Escape, Qt::Key_Delete, Qt::Key_Backspace}) {
      QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(canvas, &event);
      QVERIFY2(!event.isAccepted(), qPrintable(QKeySequence(key).toString()));
    }
    QTest::keyClick(canvas, Qt::Key_Tab);
    QCOMPARE(layer->centerX(), x + 0.5 / 512);
    window->document().undo->performUndo();
    QCOMPARE(layer->centerX(), x);
  }

  // Where a dragged row lands: above the first row, in the middle, after the last row.
  void aDraggedRowLandsWhereItWasDropped_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("insertion");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("bottom to the top") << 3 << 0 << QStringList{"D", "A", "B", "C"};
    QTest::newRow("top downwards to the middle") << 0 << 3 << QStringList{"B", "C", "A", "D"};
    QTest::newRow("to the end") << 1 << 4 << QStringList{"A", "C", "D", "B"};
    QTest::newRow("middle upwards") << 2 << 1 << QStringList{"A", "C", "B", "D"};
  }

  void aDraggedRowLandsWhereItWasDropped() {
    QFETCH(int, from);
    QFETCH(int, insertion);
    QFETCH(QStringList, expected);
    auto window = windowWithLabel();
    QVERIFY(window);
    const auto target = window->document().currentTarget();
    while (target->layerCount() < 4)
      window->document().addLayer(IRDocument::addLayerChoice::textLabel);
    while (target->layerCount() > 4)
      target->removeLayer(*target->layer(0));
    const QStringList names{"D", "C", "B", "A"}; // bottom first
    for (int i = 0; i < 4; ++i)
      target->layer(i)->setName(names[i].toStdString());
    window->layersPanel()->fill();
    auto* list = static_cast<layerList*>(window->layersList());
    list->setCurrentRow(from);
    emit list->rowMoved(from, layerList::landingRow(from, insertion));
    QCOMPARE(namesFrontFirst(*target), expected);
    QCOMPARE(list->currentRow(), expected.indexOf(QStringList{"A", "B", "C", "D"}[from]));
    QCOMPARE(window->controller().undoCaption(), QString("Undo Reorder Layers"));
    window->document().undo->performUndo();
    QCOMPARE(namesFrontFirst(*target), (QStringList{"A", "B", "C", "D"}));
  }

  // Backspace in the list asks, deletes, and undo brings the layer back at its index; the only
  // layer is never offered for deletion, as on the toolbar.
  void deleteAsksAndUndoRestoresTheIndex() {
    auto window = windowWithLabel();
    QVERIFY(window);
    const auto target = window->document().currentTarget();
    window->document().addLayer(IRDocument::addLayerChoice::textLabel);
    window->layersPanel()->fill();
    const int count = int(target->layerCount());
    QVERIFY(count >= 3);
    window->layersList()->setCurrentRow(1);
    const auto doomed = window->currentLayer();
    const std::int64_t index = target->layerIndex(*doomed);
    QTest::keyClick(window->layersList(), Qt::Key_Backspace);
    QPointer<confirmDeletePopover> popover = window->findChild<confirmDeletePopover*>();
    QVERIFY(popover);
    popover->actionButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!popover); // it closed itself
    QCOMPARE(int(target->layerCount()), count - 1);
    QCOMPARE(window->controller().undoCaption(), QString("Undo Delete Layer"));
    window->document().undo->performUndo();
    QCOMPARE(int(target->layerCount()), count);
    QCOMPARE(target->layer(index)->ID(), doomed->ID());
    QCOMPARE(window->controller().redoCaption(), QString("Redo Delete Layer"));

    while (target->layerCount() > 1)
      target->removeLayer(*target->layer(0));
    window->layersPanel()->fill();
    QTest::keyClick(window->layersList(), Qt::Key_Backspace);
    QVERIFY(!window->findChild<confirmDeletePopover*>());
    QCOMPARE(int(target->layerCount()), 1);
  }

  // A click on the badge toggles clipping on every row but the last.
  void theClipBadgeIsOnEveryRowButTheLast() {
    auto window = windowWithLabel();
    QVERIFY(window);
    const auto target = window->document().currentTarget();
    auto* list = static_cast<layerList*>(window->layersList());
    const int n = list->count();
    QVERIFY(n >= 2);
    for (int row = 0; row < n; ++row) {
      const auto layer = target->layer(n - 1 - row);
      const bool before = layer->clippedToPrevious();
      list->scrollToItem(list->item(row));
      const QRect cell = list->visualRect(list->model()->index(row, 0));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        QPoint(cell.left() + list->badgeLeft() + 3, cell.center().y()));
      const bool last = row == n - 1;
      QCOMPARE(layer->clippedToPrevious(), last ? before : !before);
      if (!last) {
        QCOMPARE(list->item(row)->data(layerList::kClippedRole).toBool(), !before);
        QCOMPARE(window->controller().undoCaption(), QString("Undo Change layer clipping"));
      }
    }
  }

  // Copy puts the 1024 picture and the style on the clipboard; pasting the style onto another
  // style gives the copied layers back, keeps the target's style choice, and is one undo step.
  void copyAndPasteStyleRoundTrip() {
    auto window = windowWithLabel();
    QVERIFY(window);
    const auto target = window->document().currentTarget();
    QApplication::clipboard()->clear();
    menuRecorder menus;
    window->enableMenuItems(menus);
    QVERIFY(menus.enabled[menuItem::editCopy]);
    QVERIFY(!menus.enabled[menuItem::editPasteIconStyle]);
    QVERIFY(window->runMenuItem(menuItem::editCopy));
    window->enableMenuItems(menus);
    QVERIFY(menus.enabled[menuItem::editPasteIconStyle]);
    QVERIFY(!menus.enabled[menuItem::editPaste]); // the current layer is a label
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasFormat("image/png") && editorClipboard::hasStyle(data));
    QCOMPARE(QImage::fromData(data->data("image/png"), "PNG").size(), QSize(1024, 1024));
    const QStringList copied = namesFrontFirst(*target);

    QVERIFY(window->styleList().size() >= 2);
    iconButton* other =
        window->styleList()[0]->selected() ? window->styleList()[1] : window->styleList()[0];
    other->push();
    QVERIFY(namesFrontFirst(*target) != copied);
    const std::string chosen = target->lastSelectedStyleID();
    const size_t steps = window->document().undo->undoSteps().size();

    QVERIFY(window->runMenuItem(menuItem::editPasteIconStyle));
    QCOMPARE(namesFrontFirst(*target), copied);
    QCOMPARE(target->lastSelectedStyleID(), chosen);
    QCOMPARE(window->document().undo->undoSteps().size(), steps + 1);
    QCOMPARE(window->layersList()->count(), copied.size());
    QCOMPARE(window->controller().undoCaption(), QString("Undo Paste Style"));
    window->document().undo->performUndo();
    QVERIFY(namesFrontFirst(*target) != copied);
  }

  void aDamagedClipboardStyleIsIgnored_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not a property list") << QByteArray("\x01\x02garbage", 9);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("an array at the top")
        << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer>"
                      "</array></plist>");
    QTest::newRow("no layers") << QByteArray(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ID</key>"
        "<string>x</string></dict></plist>");
    QTest::newRow("layers of no known kind")
        << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>layers</key>"
                      "<array><dict><key>type</key><integer>99</integer></dict><dict><key>name"
                      "</key><string>untyped</string></dict></array></dict></plist>");
    QByteArray deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 2000; ++i)
      deep += "<array>";
    for (int i = 0; i < 2000; ++i)
      deep += "</array>";
    QTest::newRow("nested beyond the limits") << deep + "</plist>";
  }

  void aDamagedClipboardStyleIsIgnored() {
    QFETCH(QByteArray, bytes);
    auto window = windowWithLabel();
    QVERIFY(window);
    const auto target = window->document().currentTarget();
    const QStringList before = namesFrontFirst(*target);
    const size_t steps = window->document().undo->undoSteps().size();
    auto* data = new QMimeData;
    data->setData(editorClipboard::kStyleMimeType, bytes);
    QApplication::clipboard()->setMimeData(data);
    QVERIFY(window->runMenuItem(menuItem::editPasteIconStyle));
    QCOMPARE(namesFrontFirst(*target), before);
    QCOMPARE(window->document().undo->undoSteps().size(), steps);
  }

  // A style's layers keep only the kinds the renderer knows; each gets an ID.
  void aPastedStyleKeepsKnownLayersWithIDs() {
    const QByteArray bytes("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>layers</key>"
                           "<array><dict><key>type</key><integer>4</integer><key>name</key>"
                           "<string>kept</string></dict><dict><key>type</key><string>4</string>"
                           "</dict></array></dict></plist>");
    const DictionaryPtr style = editorClipboard::styleFromBytes(bytes);
    QVERIFY(style);
    const Value layers = style->value("layers");
    QVERIFY(layers.isArray());
    QCOMPARE(layers.asArray()->size(), size_t(1));
    QVERIFY(layers.asArray()->front()->value("ID").isString());
  }

  // A file dropped on the canvas becomes the picture layer's image (one undo step); a file
  // that cannot be read is refused with a message and changes nothing.
  void aDroppedFileReplacesThePicture() {
    auto window = windowWithLabel();
    QVERIFY(window);
    std::vector<sheetRequest> told;
    window->questions.presentSheet = [&told](const sheetRequest& request) {
      told.push_back(request);
      return sheetAnswer::action;
    };
    auto layer = std::dynamic_pointer_cast<IRUserImageLayer>(
        window->document().addLayer(IRDocument::addLayerChoice::newImage));
    QVERIFY(layer);
    window->layersPanel()->fill();
    window->layersList()->setCurrentRow(0);
    const fs::path picture = mHome / "dropped.png";
    QImage red(40, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    red.setDotsPerMeterX(2835); // 72 dpi: 40 x 20 points
    red.setDotsPerMeterY(2835);
    QVERIFY(red.save(QString::fromStdString(picture.string())));
    // Files that are not pictures show as a page; a file gone before it could be read gives
    // nothing.
    const fs::path notPicture = mHome / "gone.png";

    const auto drop = [&](const fs::path& file) {
      QMimeData files;
      files.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
      iconEditorCanvas* canvas = window->editorCanvas();
      const QPointF at = canvas->iconArea().center();
      QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &files, Qt::LeftButton, {});
      QApplication::sendEvent(canvas, &enter);
      QDropEvent dropped(at, Qt::CopyAction, &files, Qt::LeftButton, {});
      QApplication::sendEvent(canvas, &dropped);
    };
    const size_t steps = window->document().undo->undoSteps().size();
    drop(notPicture);
    QCOMPARE(told.size(), size_t(1));
    QVERIFY(!window->document().imageStore.find(layer->imageID()));
    QCOMPARE(window->document().undo->undoSteps().size(), steps);

    drop(picture);
    QCOMPARE(told.size(), size_t(1));
    const auto* stored = window->document().imageStore.find(layer->imageID());
    QVERIFY(stored && *stored && (*stored)->NSImage());
    QCOMPARE(int((*stored)->NSImage()->width()), 40);
    QVERIFY(window->document().undo->undoSteps().size() > steps);
  }

  // Paste puts the clipboard's picture into the current picture layer, shows the layer when
  // it was hidden, and does nothing for other layers.
  void pasteGivesAPictureLayerTheClipboardsPicture() {
    auto window = windowWithLabel();
    QVERIFY(window);
    QImage blue(24, 12, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    QApplication::clipboard()->setImage(blue);
    const size_t images = window->document().imageStore.size();
    QVERIFY(window->runMenuItem(menuItem::editPaste)); // a label: nothing happens
    QCOMPARE(window->document().imageStore.size(), images);

    auto layer = std::dynamic_pointer_cast<IRUserImageLayer>(
        window->document().addLayer(IRDocument::addLayerChoice::newImage));
    QVERIFY(layer);
    layer->setHidden(true);
    window->layersPanel()->fill();
    window->layersList()->setCurrentRow(0);
    menuRecorder menus;
    window->enableMenuItems(menus);
    QVERIFY(menus.enabled[menuItem::editPaste]);
    QVERIFY(window->runMenuItem(menuItem::editPaste));
    const auto* stored = window->document().imageStore.find(layer->imageID());
    QVERIFY(stored && *stored && (*stored)->NSImage());
    QCOMPARE(int((*stored)->NSImage()->width()), 24);
    QVERIFY(!layer->hidden());
    QCOMPARE(window->layersList()->item(0)->checkState(), Qt::Checked);
  }

  // A file dropped on a picture layer's row becomes its image; rows of other layers refuse it.
  void aFileDroppedOnAPictureRowIsItsImage() {
    auto window = windowWithLabel();
    QVERIFY(window);
    auto layer = std::dynamic_pointer_cast<IRUserImageLayer>(
        window->document().addLayer(IRDocument::addLayerChoice::newImage));
    QVERIFY(layer);
    window->layersPanel()->fill(); // row 0: the picture layer, row 1: the label
    QListWidget* list = window->layersList();
    const fs::path picture = mHome / "row.png";
    QImage green(30, 10, QImage::Format_ARGB32);
    green.fill(Qt::green);
    green.setDotsPerMeterX(2835); // 72 dpi: 30 x 10 points
    green.setDotsPerMeterY(2835);
    QVERIFY(green.save(QString::fromStdString(picture.string())));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(picture.string()))});

    const auto dropOnRow = [&](int row) {
      const QPoint at = list->visualItemRect(list->item(row)).center();
      QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
      QApplication::sendEvent(list->viewport(), &enter);
      QDragMoveEvent move(at, Qt::CopyAction, &files, Qt::LeftButton, {});
      QApplication::sendEvent(list->viewport(), &move);
      QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, {});
      QApplication::sendEvent(list->viewport(), &drop);
      return move.isAccepted() && drop.isAccepted();
    };
    QVERIFY(!dropOnRow(1));
    QVERIFY(!window->document().imageStore.find(layer->imageID()));
    QVERIFY(dropOnRow(0));
    QCOMPARE(storedPictureWidth(*window, *layer), 30);
  }

  // The delete question stays inside the window, even for a control at its right edge.
  void theDeleteQuestionStaysInsideTheWindow() {
    auto window = windowWithLabel();
    QVERIFY(window);
    auto* popover = new confirmDeletePopover(window.get());
    QWidget* edge = window->layersPanel()->toolbar();
    popover->showBelow(edge, QRect(edge->width() - 4, 0, 4, edge->height()));
    QVERIFY(QTest::qWaitForWindowExposed(popover));
    QVERIFY2(window->geometry().contains(popover->geometry()),
             qPrintable(QString("popover at %1,%2 beside a window ending at %3")
                            .arg(popover->x())
                            .arg(popover->y())
                            .arg(window->geometry().right())));
    popover->close();
  }

  // The program's own copied picture (PNG data only, no application image) pastes back into
  // a picture layer through the clipboard.
  void theOwnCopiedPicturePastes() {
    auto window = windowWithLabel();
    QVERIFY(window);
    QApplication::clipboard()->clear();
    QVERIFY(window->runMenuItem(menuItem::editCopy));
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied && copied->hasFormat("image/png") && !copied->hasImage());

    auto layer = std::dynamic_pointer_cast<IRUserImageLayer>(
        window->document().addLayer(IRDocument::addLayerChoice::newImage));
    QVERIFY(layer);
    window->layersPanel()->fill();
    window->layersList()->setCurrentRow(0);
    menuRecorder menus;
    window->enableMenuItems(menus);
    QVERIFY(menus.enabled[menuItem::editPaste]);
    QVERIFY(window->runMenuItem(menuItem::editPaste));
    QCOMPARE(storedPictureWidth(*window, *layer), 1024);
  }

  // A resize on the canvas, its undo and its redo show in the palette at once.
  void thePaletteFollowsTheCanvasAndUndo() {
    auto window = windowWithLabel();
    QVERIFY(window);
    iconEditorCanvas* canvas = window->editorCanvas();
    const auto target = window->document().currentTarget();
    target->appendLayer(IRKeys::correctLayerOfType(IRKeys::newAppPatch("Wind"), target));
    window->layersPanel()->fill();
    window->layersList()->setCurrentRow(0);
    window->controller().setCurrentLayer(target->allLayers().back()); // as adding it would
    canvas->repaint();
    const auto patch = window->currentLayer();
    QVERIFY(patch && patch->kind() == IRKeys::layerType::applicationPatch);
    sliderField* scale = window->layerProperties()->appPatchScale;
    const int before = scale->value();

    dragCornerInwards(canvas, *patch);
    const int resized = scale->value();
    QVERIFY(resized < before);
    window->layerProperties()->updateProperties(); // what a fresh look at the layer shows
    QCOMPARE(scale->value(), resized);

    QVERIFY(window->runMenuItem(menuItem::editUndo));
    QCOMPARE(scale->value(), before);
    QVERIFY(window->runMenuItem(menuItem::editRedo));
    QCOMPARE(scale->value(), resized);
  }

  void zoomStepsThroughTheListedSizes() {
    auto window = windowWithLabel();
    QVERIFY(window);
    iconEditorCanvas* canvas = window->editorCanvas();
    const std::pair<int, std::vector<int>> cases[] = {{1024, {768, 512, 256, 128, 128}},
                                                      {200, {128, 128}}};
    for (const auto& [start, steps] : cases) {
      canvas->setEditorSize(start);
      for (const int expected : steps) {
        QVERIFY(window->runMenuItem(menuItem::viewZoomOut));
        QCOMPARE(canvas->editorSize(), expected);
      }
    }
    canvas->setEditorSize(1024);
    QVERIFY(window->runMenuItem(menuItem::viewZoomIn));
    QCOMPARE(canvas->editorSize(), 1024);
    QVERIFY(window->runMenuItem(menuItem::viewZoomTo100));
    QCOMPARE(canvas->editorSize(), 512);
  }

  // While a layer is dragged the layers around it are kept: every frame shows what a full
  // rendering shows (within one level per channel where layers above are kept apart), and the
  // picture after the gesture is the full rendering exactly. A vector logo being resized is
  // stretched from a rasterisation of a close size while the pointer is down, so its frames
  // are not compared; the picture after the release is.
  void aDragFrameShowsWhatAFullRenderingShows_data() {
    QTest::addColumn<bool>("topClipped");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("picture"); // the logo resized, else the label moved
    QTest::addColumn<bool>("moveOnly");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<bool>("vector"); // the logo a vector picture, else a bitmap
    QTest::addColumn<bool>("fast");   // fast drawing while the pointer is down (no shadows)
    QTest::newRow("layers above kept apart")
        << false << qreal(1) << false << false << 0.0 << false << false;
    QTest::newRow("a clipped layer above, drawn each frame")
        << true << qreal(1) << false << false << 0.0 << false << false;
    QTest::newRow("a picture resized, drawn each frame")
        << false << qreal(2) << true << false << 0.0 << false << false;
    QTest::newRow("a picture resized under a clipped layer")
        << true << qreal(1) << true << false << 0.0 << false << false;
    QTest::newRow("a vector picture resized under a clipped layer")
        << true << qreal(1) << true << false << 0.0 << true << false;
    QTest::newRow("a vector picture resized, drawn each frame")
        << false << qreal(1) << true << false << 0.0 << true << false;
    // A turned layer reaches beyond its rectangle's sides; its picture is not kept.
    QTest::newRow("a turned picture resized under a clipped layer")
        << true << qreal(1) << true << false << 35.0 << false << false;
    // The label lies inside the circle whose outline the layers above it are clipped to.
    QTest::newRow("moved under a clip from below")
        << true << qreal(2) << false << true << 0.0 << false << false;
    QTest::newRow("a picture resized under a clipped layer, fast drawing")
        << true << qreal(2) << true << false << 0.0 << false << true;
  }

  // A moved layer's own picture is kept and shifted: with no clip from below, each frame is
  // the full rendering within one level per channel, the label's measured place follows, and
  // a move by part of a device pixel is drawn afresh (no layer above is drawn each frame).
  void aMovedLayerIsShiftedAsAFullRenderingPlacesIt() {
    IRDocument document;
    document.newFile();
    const auto target = document.currentTarget();
    useLayers(
        *target, "labels",
        {IRKeys::sharedLabel({{"layerShadow", 1}}), IRKeys::sharedFileType({{"scale", 0.1}})});
    const auto label = target->layer(0);
    const QRectF area(0, 0, 256, 256);
    editorRendering full, drag;
    drag.render(document, area, area, 2, false);
    const QRectF start = drag.layerRect(*label, area);
    QVERIFY(!start.isEmpty());
    drag.beginGesture(label, true);
    for (const QPointF by : {QPointF(0, 0), QPointF(12, -7), QPointF(30.25, 4)}) {
      drag.setLayerRect(*label, start.translated(by), area);
      const QImage frame = drag.render(document, area, area, 2, false);
      QCOMPARE(drag.lastFrameShifted(), by.x() != 30.25);
      const QImage reference = full.render(document, area, area, 2, false);
      const int difference = largestDifference(frame, reference);
      QVERIFY2(difference >= 0 && difference <= 1, qPrintable(QString::number(difference)));
      const QRectF measured = drag.layerRect(*label, area);
      QVERIFY(std::abs(measured.x() - start.translated(by).x()) < 0.01);
      QVERIFY(std::abs(measured.y() - start.translated(by).y()) < 0.01);
    }
  }

  // A picture layer as large as the icon, of which the canvas shows only a part, is still
  // moved by shifting its kept picture: what the move brings into view was kept too.
  void aPictureLargerThanTheViewIsShiftedWhole() {
    IRDocument document;
    document.newFile();
    document.imageStore.set("sharedLogo", patternedLogo());
    const auto target = document.currentTarget();
    useLayers(*target, "picture", {IRKeys::sharedLogo(), IRKeys::sharedLabel()});
    const auto picture = target->layer(0);
    const QRectF area(0, 0, 256, 256), visible(40, 60, 150, 120);
    editorRendering full, drag;
    drag.render(document, area, visible, 2, true);
    const QRectF start = drag.layerRect(*picture, area);
    QVERIFY(start.width() > 200);
    drag.beginGesture(picture, true);
    for (const QPointF by : {QPointF(0, 0), QPointF(-30, 12), QPointF(25.5, -40)}) {
      drag.setLayerRect(*picture, start.translated(by), area);
      const QImage frame = drag.render(document, area, visible, 2, true);
      QVERIFY(drag.lastFrameShifted());
      const int difference =
          largestDifference(frame, full.render(document, area, visible, 2, true));
      QVERIFY2(difference >= 0 && difference <= 1, qPrintable(QString::number(difference)));
    }
  }

  // The layers drawn each frame over the dragged one keep their drawings from the first frame
  // and hand up the clips they handed up then: a plate clipped to a clipped circle above the
  // moved logo shows as in a full rendering.
  void layersDrawnEachFrameHandUpTheirClipsAsWhenDrawn() {
    IRDocument document;
    document.newFile();
    document.imageStore.set("sharedLogo", patternedLogo());
    const auto target = document.currentTarget();
    useLayers(
        *target, "stacked clips",
        {IRKeys::newShapeLayer(IRKeys::shapeType::roundedRectangle),
         IRKeys::sharedLogo({{"scale", 0.5}}),
         IRKeys::newShapeLayer(IRKeys::shapeType::circle, {{"blending", 18}, {"clipped", true}}),
         IRKeys::newShapeLayer(IRKeys::shapeType::rectangle,
                               {{"blending", 1}, {"clipped", true}})});
    const auto logo = target->layer(1);
    const QRectF area(0, 0, 256, 256);
    editorRendering full, drag;
    drag.render(document, area, area, 2, true);
    const QRectF start = drag.layerRect(*logo, area);
    QVERIFY(!start.isEmpty());
    drag.beginGesture(logo, true);
    for (const QPointF by : {QPointF(0, 0), QPointF(-40, 25), QPointF(30, 50)}) {
      drag.setLayerRect(*logo, start.translated(by), area);
      const QImage frame = drag.render(document, area, area, 2, true);
      const int difference = largestDifference(frame, full.render(document, area, area, 2, true));
      QVERIFY2(difference >= 0 && difference <= 1, qPrintable(QString::number(difference)));
    }
  }

  void aDragFrameShowsWhatAFullRenderingShows() {
    QFETCH(bool, topClipped);
    QFETCH(qreal, ratio);
    QFETCH(bool, picture);
    QFETCH(bool, moveOnly);
    QFETCH(double, rotation);
    QFETCH(bool, vector);
    QFETCH(bool, fast);
    IRDocument document;
    document.newFile();
    document.imageStore.set("sharedLogo", vector ? vectorLogo() : patternedLogo());
    makeHeavy(*document.currentTarget(), topClipped);
    const QRectF area(10, 20, 256, 256), visible(0, 0, 300, 300);
    editorRendering full, drag;
    full.render(document, area, visible, ratio, false);
    const auto wanted = picture ? IRKeys::layerType::userImage : IRKeys::layerType::text;
    std::shared_ptr<IRTargetLayer> dragged;
    for (const auto& layer : document.currentTarget()->allLayers())
      if (layer->kind() == wanted && !dragged)
        dragged = layer;
    QVERIFY(dragged);
    dragged->setRotation(rotation);
    drag.render(document, area, visible, ratio, false);
    QRectF start = drag.layerRect(*dragged, area);
    QVERIFY(!start.isEmpty());
    if (picture) { // half its size, so that its places leave most of the picture as it was
      drag.setLayerRect(*dragged,
                        start.adjusted(start.width() / 4, start.height() / 4, -start.width() / 4,
                                       -start.height() / 4),
                        area);
      start = drag.layerRect(*dragged, area);
    }
    // A vector shrinks 3 points a step, within the sizes a draft stretches a rasterisation to;
    // a bitmap 8, which moves its centre by whole pixels, as a move would.
    const double by = vector ? 3 : 8;
    const auto placeAt = [&](int step) {
      drag.setLayerRect(*dragged,
                        picture ? start.adjusted(0, 0, -by * step, -by * step)
                                : start.translated(9 * step, 5 * step),
                        area);
    };
    // The picture after the release, rendered before the gesture (the two renderings share the
    // layers' kept pictures, so a rendering after it could show what the drag left there).
    placeAt(3);
    const QImage afterRelease = full.render(document, area, visible, ratio, false);
    placeAt(0);
    drag.render(document, area, visible, ratio, false);
    drag.beginGesture(dragged, moveOnly);
    for (int step = 1; step <= 3; ++step) {
      placeAt(step);
      const QImage frame = drag.render(document, area, visible, ratio, fast);
      // A text layer is only ever moved: its kept picture is shifted. A resized picture that
      // casts a shadow (fast drawing casts none) is drawn alone again under a layer drawn each
      // frame, else straight into the frame.
      QCOMPARE(drag.lastFrameShifted(), !picture || (topClipped && rotation == 0 && !fast));
      // After the first frame only the layer's old and new places are drawn again.
      const QRect redrawn = drag.lastRedrawnPart();
      QCOMPARE(redrawn.isEmpty(), step == 1);
      QVERIFY(redrawn.width() * redrawn.height() <
              frame.width() * frame.height() / (rotation == 0 ? 2 : 1));
      const QImage reference = full.render(document, area, visible, ratio, fast);
      // A turned picture's clipped edges are rasterised a little differently when only a
      // part is drawn again (a few levels on a few pixels), and while the pointer is down
      // wide shadows are blurred at half resolution (two levels at most each, three shadows
      // here): a few levels.
      const int difference = largestDifference(frame, reference);
      QVERIFY2(difference >= 0 && (vector || difference <= 4),
               qPrintable(QString::number(difference)));
    }
    drag.endGesture();
    QCOMPARE(drag.render(document, area, visible, ratio, false), afterRelease);
  }
};

SIGIL_UI_TEST_MAIN(canvasTest)
#include "canvasTest.moc"
