// The document window: its regions, the views joined to the controller, the coalescing timer
// and the menu commands. The dialogs it asks with are in DocumentWindowDialogs.cpp.
#include "ui/DocumentWindow.h"

#include "model/IRDocument.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "picture/DKPicture.h"
#include "ui/DocumentController.h"
#include "ui/IconRow.h"
#include "ui/LayersPanel.h"
#include "ui/PropertiesPalette.h"
#include "ui/StyleRow.h"
#include "ui/TargetColumn.h"
#include "ui/buttonPanel.h"
#include "ui/iconButton.h"
#include "ui/iconEditorCanvas.h"
#include "ui/layerList.h"
#include "ui/paletteOps.h"
#include "ui/progressWindow.h"
#include "ui/styleSheetEditor.h"
#include "ui/uiPictures.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The designed content size, used for the first resize and, with the menu bar added, when the
// window is first shown.
constexpr QSize kContentSize{1025, 700};
// The smallest window that keeps every region usable: the canvas shrinks first, the palette
// and the style row scroll.
constexpr QSize kMinimumSize{760, 460};
// The right column's width, shared by the style row, the layers panel and the palette; the canvas
// gets what is left.
constexpr int kRightColumn = 257;
// Zoom steps in ascending order; zoom relies on this order in both directions.
constexpr int kEditorSizes[] = {128, 256, 512, 768, 1024};

} // namespace

// The content area: paints the window's background tile, its pattern fixed to the top edge.
class DocumentWindow::backgroundView : public QWidget {
public:
  explicit backgroundView(QWidget* parent) : QWidget(parent) {}
  // Repaints at once, so a new background or a new device pixel ratio shows right away.
  void setTile(QImage image) {
    tile = std::move(image);
    update();
  }
  QImage tile;

protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    // With the tile's origin fixed at the widget's top-left, a partial repaint lines up with the
    // rest of the pattern.
    uiPictures::drawTiled(painter, event->rect(), tile, QPoint(0, 0));
  }
};

const std::vector<std::pair<QString, QString>>& DocumentWindow::backgrounds() {
  // Pairs of menu caption and picture name; the name is what gets compared with the controller's
  // backgroundName. The list is built once, on the first call.
  static const std::vector<std::pair<QString, QString>> list = {
      {tr("Grided paper"), "backgroundGrided-paper"},
      {tr("Plain paper"), "backgroundWhite-paper"},
      {tr("Blueprint"), "bluePrintPattern"},
      {tr("Checkerboard"), "backgroundCheckerBoard"},
      {tr("Dark texture"), "NSTexturedFullScreenBackgroundColor"}};
  return list;
}

DocumentWindow::DocumentWindow(editorSettings settings, QWidget* parent) : QMainWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  // The dialogs fill in the questions before the controller, which is constructed with them,
  // exists.
  askWithDialogs();
  mController = std::make_unique<DocumentController>(std::move(settings), questions);
  coalescedUpdateTimer.setSingleShot(true);
  coalescedUpdateTimer.setInterval(33);
  connect(&coalescedUpdateTimer, &QTimer::timeout, this, &DocumentWindow::coalescedUpdateShot);
  // The views are built after the controller, because they are constructed with a reference to it.
  buildViews();
  wireController();
  // Commands are listed as file, then edit, then view, and runMenuItem takes the first match.
  mCommands = fileCommands(*this);
  for (auto* group : {&editCommands, &viewCommands})
    for (windowCommand& command : (*group)(*this))
      mCommands.push_back(std::move(command));
  resize(kContentSize);
  setMinimumSize(kMinimumSize);
}

DocumentWindow::~DocumentWindow() {
  // The views refer to the controller: they go first.
  delete mBackground;
  mBackground = nullptr;
}

IRDocument& DocumentWindow::document() {
  return mController->document();
}

void DocumentWindow::newFile() {
  mController->newFile();
}

bool DocumentWindow::openFile(const std::filesystem::path& package) {
  return mController->openFile(package);
}

const std::vector<iconButton*>& DocumentWindow::iconList() const {
  return mIconRow->buttons();
}

const std::vector<iconButton*>& DocumentWindow::targetList() const {
  return mTargetColumn->buttons();
}

const std::vector<iconButton*>& DocumentWindow::styleList() const {
  return mStyleRow->buttons();
}

QListWidget* DocumentWindow::layersList() const {
  return mLayersPanel->list();
}

std::shared_ptr<IRTargetDescription> DocumentWindow::currentTarget() const {
  return mController->currentTarget();
}

std::shared_ptr<IRTargetLayer> DocumentWindow::currentLayer() const {
  return mController->currentLayer();
}

void DocumentWindow::setOptimizeForSpeed(bool on) {
  // Fast drawing needs the request, the user's setting and a device pixel ratio other than 1.0; on
  // a 1.0 screen it stays off.
  const bool fast =
      on && mController->settings().canOptimizeForSpeed() && devicePixelRatioF() != 1.0;
  // The canvas is invalidated only when the mode actually changes.
  if (fast == mOptimizeForSpeed)
    return;
  mOptimizeForSpeed = fast;
  mEditorCanvas->invalidate();
}

// --- Regions

void DocumentWindow::buildViews() {
  // Every region is a child of the background, placed by hand in layoutRegions rather than by a
  // layout.
  mBackground = new backgroundView(this);
  setCentralWidget(mBackground);
  mEditorCanvas = new iconEditorCanvas(mBackground);
  mTargetColumn = new TargetColumn(*mController, mBackground);
  mIconRow = new IconRow(*mController, mBackground);
  mStyleRow = new StyleRow(*mController, mBackground);
  mLayersPanel = new LayersPanel(*mController, mBackground);

  mPreviewButton = new QToolButton(mBackground);
  mPreviewButton->setAutoRaise(true);
  // A light plate under the eye keeps it visible on every background, dark ones included.
  mPreviewButton->setStyleSheet(
      "QToolButton { background: rgba(255, 255, 255, 200); border: 1px solid rgba(0, 0, 0, 50); "
      "border-radius: 8px; }"
      "QToolButton:hover { background: rgba(255, 255, 255, 235); }");
  mPreviewButton->setToolTip(tr("Preview and background"));
  mPreviewButton->setIconSize({28, 28});
  mPreviewButton->setIcon(QIcon(QPixmap::fromImage(
      uiPictures::namedImage("previewIcon", {28, 28}, qApp->devicePixelRatio()))));
  connect(mPreviewButton, &QToolButton::clicked, this, &DocumentWindow::showPreviewMenu);

  // The properties palette's place; the palette itself plugs in here.
  auto* paletteBox = new buttonPanel(QString(), mBackground);
  paletteBox->header()->hide();
  mPaletteBox = paletteBox;
  buildPalette(paletteBox);

  // The icon row is kept above its siblings where they overlap; layoutRegions raises it again
  // after each placement.
  mIconRow->raise();
  wireCanvas();

  // Selections go through animated, so that the canvas captures the icon before the change.
  connect(mIconRow, &IconRow::iconChosen, this,
          [this](const auto& icon) { animated([&] { mController->selectIcon(icon); }); });
  connect(mTargetColumn, &TargetColumn::targetChosen, this,
          [this](const auto& target) { animated([&] { mController->selectTarget(target); }); });
  connect(mStyleRow, &StyleRow::styleChosen, this,
          [this](const auto& style) { animated([&] { mController->selectStyle(style); }); });
}

void DocumentWindow::wireController() {
  DocumentController& c = *mController;
  // One redraw, shared by the six signals that change what the previews show.
  const auto redraw = [this] { updateVisiblePreviews(); };
  for (auto signal : {&DocumentController::documentShown, &DocumentController::currentIconChanged,
                      &DocumentController::currentTargetChanged, &DocumentController::styleChanged,
                      &DocumentController::fillTableChanged, &DocumentController::contentChanged})
    connect(&c, signal, this, redraw);
  connect(&c, &DocumentController::titleChanged, this, &DocumentWindow::updateTitle);
  connect(&c, &DocumentController::menusNeedUpdate, this, &DocumentWindow::menusNeedUpdate);
  connect(&c, &DocumentController::backgroundChanged, this, &DocumentWindow::showBackground);
  connect(&c, &DocumentController::editorSizeChanged, this, [this] {
    // The canvas follows the controller's size, and the menus are refreshed for the zoom commands.
    mEditorCanvas->setEditorSize(int(mController->editorSize()));
    emit menusNeedUpdate();
  });
  connect(&c, &DocumentController::bitmapExported, this, &DocumentWindow::bitmapExported);
  connect(&c, &DocumentController::buildStarted, this,
          [this](const std::shared_ptr<BuildEngine>& engine) {
            // One progress window per build, parented to this window and deleted when it closes;
            // buildProgressWindow finds it as a child.
            auto* progress = new progressWindow(engine, this);
            progress->setAttribute(Qt::WA_DeleteOnClose);
            progress->show();
          });
}

void DocumentWindow::animated(const std::function<void()>& change) {
  // The picture before the change is the animation's start; animate runs from it to the new state.
  const QImage before = mEditorCanvas->storeCurrentIconForAnimation();
  change();
  mEditorCanvas->animate(before);
}

void DocumentWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  layoutRegions();
}

void DocumentWindow::showEvent(QShowEvent* event) {
  // The content area (under the menu bar) opens at its designed size where the screen has room
  // for it, else as large as the screen's available area allows, moved into that area.
  if (!mSized) {
    // Sizing happens on the first show only; later shows keep the user's size and place.
    mSized = true;
    const int bar = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    QSize size(kContentSize.width(), kContentSize.height() + bar);
    // With a 1025-wide window at x 600 on a screen whose available area ends at x 1439, the window
    // is moved left to x 415.
    if (const QScreen* place = screen()) {
      const QRect available = place->availableGeometry();
      // The frame the window manager adds (before the first show it is not known: a title bar).
      const QSize frame = frameGeometry().size() - geometry().size();
      // An empty frame is taken to mean a 30-pixel title bar and no side borders.
      const QSize decorations = frame.isEmpty() ? QSize(0, 30) : frame;
      // The size never exceeds the screen's room minus the decorations, and never falls below the
      // minimum size.
      size = size.boundedTo(available.size() - decorations).expandedTo(minimumSize());
      QRect placed(pos(), size);
      placed.moveRight(std::min(placed.right(), available.right() - decorations.width()));
      placed.moveBottom(std::min(placed.bottom(), available.bottom() - decorations.height()));
      placed.moveLeft(std::max(placed.left(), available.left()));
      // Top and left are applied last, so that the title bar stays inside the available area.
      placed.moveTop(std::max(placed.top(), available.top() + decorations.height()));
      setGeometry(placed);
    } else {
      resize(size);
    }
  }
  QMainWindow::showEvent(event);
}

void DocumentWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // On a screen change every cached picture is redrawn for the new device pixel ratio.
  if (event->type() == QEvent::ScreenChangeInternal) {
    mIconRow->refreshPictures();
    mTargetColumn->fill();
    mStyleRow->updatePictures();
    showBackground();
    mEditorCanvas->invalidate();
  }
}

void DocumentWindow::layoutRegions() {
  // Resizes can arrive before buildViews, and after the destructor has cleared mBackground.
  if (!mBackground)
    return;
  const int W = mBackground->width();
  const int H = mBackground->height();
  const int right = W - kRightColumn;
  // With the content 1025 wide, right is 768 and the canvas is 641 wide; x -1 and y -1 hide the
  // regions' outer borders.
  mTargetColumn->setGeometry(-1, 119, 128, H - 118);
  mEditorCanvas->setGeometry(127, 0, W - 127 - kRightColumn, H);
  mPreviewButton->setGeometry(right - 61, H - 40, 40, 40);
  mStyleRow->setGeometry(right, -1, kRightColumn, 145);
  mLayersPanel->setGeometry(right, 143, kRightColumn, 130);
  mLayersPanel->toolbar()->setGeometry(right + 1, 272, 255, 20);
  mPaletteBox->setGeometry(right, 291, kRightColumn, H - 290);
  mIconRow->raise();
}

// --- Updates

void DocumentWindow::updateVisiblePreviews() {
  // The canvas is invalidated at once, while slower updates are coalesced: each call restarts the
  // 33 ms timer, so a burst of changes fires a single shot.
  mEditorCanvas->invalidate();
  coalescedUpdateTimer.start(); // a pending shot is cancelled and started again
}

void DocumentWindow::coalescedUpdateShot() {
  // Counts the shots that fired.
  ++mCoalescedUpdates;
  mStyleRow->updateSelectedPicture();
  emit coalescedUpdateFired();
}

void DocumentWindow::updateTitle() {
  // Qt replaces "[*]" with the modified marker whenever the window is marked modified.
  setWindowTitle(mController->documentName() + "[*]");
  setWindowModified(mController->isChanged());
}

void DocumentWindow::showBackground() {
  const std::string chosen = mController->backgroundName().toStdString();
  auto picture = DKPicture::imageNamed(chosen);
  // The blueprint picture is forced to 192 x 192 points.
  if (picture && chosen == "bluePrintPattern")
    picture->setSize(192, 192);
  // A missing picture gives an empty size.
  const QSize points = picture ? QSize(int(picture->width()), int(picture->height())) : QSize();
  mBackground->setTile(uiPictures::pictureImage(picture, points, devicePixelRatioF()));
}

// --- The canvas and the palette

void DocumentWindow::wireCanvas() {
  mEditorCanvas->drawIcon = [this](editorRendering& rendering, const QRectF& area,
                                   const QRectF& visible, qreal ratio) {
    // The canvas renders from the controller's document, using the window's current speed mode.
    return rendering.render(mController->document(), area, visible, ratio, mOptimizeForSpeed);
  };
  mEditorCanvas->currentLayer = [this] { return mController->currentLayer(); };
  mEditorCanvas->layerChanged = [this] {
    // Each change to a layer's placement is recorded against the layer's original dimensions.
    mController->recordPlacement(mController->currentLayer(),
                                 mEditorCanvas->originalLayerDimensions());
  };
  mEditorCanvas->optimizeForSpeed = [this](bool on) { setOptimizeForSpeed(on); };
  mEditorCanvas->collectDropLayer = [this] { return mController->dropLayer(); };
  mEditorCanvas->dropObject = [this](const QMimeData* item, Qt::DropAction,
                                     const std::shared_ptr<IRUserImageLayer>& layer) {
    mController->dropFiles(item, layer);
  };
  // A change to the layer list only repaints the canvas, without invalidating its rendering.
  connect(mController.get(), &DocumentController::layersChanged, mEditorCanvas,
          qOverload<>(&QWidget::update));
}

void DocumentWindow::buildPalette(QWidget* place) {
  // On a short window the palette scrolls, so that its lower controls stay reachable.
  auto* scroll = buttonPanel::thinScrollArea(place, Qt::Vertical);
  scroll->setObjectName("PaletteScroll");
  scroll->setWidgetResizable(true);
  mPalette = new PropertiesPalette;
  mPalette->setStyleSheet("#PropertiesPalette { border: none; background: transparent; }");
  scroll->setWidget(mPalette);
  auto* fill = new QVBoxLayout(place);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(scroll);
  DocumentController& c = *mController;
  connect(mPalette, &PropertiesPalette::valueChanged, this, &DocumentWindow::updateVisiblePreviews);
  // Editing the shared label only marks the document changed.
  connect(mPalette, &PropertiesPalette::sharedLabelChanged, &c, &DocumentController::markChanged);
  connect(mPalette, &PropertiesPalette::editStyleSheet, this, &DocumentWindow::editStyleSheet);
  mPalette->setImageForLayer = [&c](const std::optional<std::filesystem::path>& file,
                                    const std::shared_ptr<IRTargetLayer>& layer) {
    return c.setImageForLayerFromFile(file, layer);
  };
  mPalette->imageViaID = [&c](const std::string& id) -> std::shared_ptr<IRImageContainer> {
    // A missing ID gives null to the palette.
    const auto* found = c.document().imageStore.find(id);
    return found ? *found : nullptr;
  };
  mPalette->canReload = [](IRImageContainer& image) {
    // Every state except none allows a reload, so a gone file still offers the command and
    // explains itself.
    return paletteOps::findReloadSource(image).what != paletteOps::reloadSource::state::none;
  };
  mPalette->reloadImageFile = [&c](const std::shared_ptr<IRTargetLayer>& layer) {
    c.reloadImageFile(layer);
  };
  mPalette->askImageFile = [this] {
    return questions.askImageFile ? questions.askImageFile() : std::nullopt;
  };
  // The palette shows the current layer as the model has it after every change.
  const auto showLayer = [this] {
    // The shared label settings are copied in before the layer is shown, so that the palette
    // displays them together.
    mPalette->sharedLabelSettings = mController->document().sharedLabelSettings;
    mPalette->setCurrentLayer(mController->currentLayer());
  };
  for (auto signal : {&DocumentController::layersChanged, &DocumentController::contentChanged,
                      &DocumentController::styleChanged, &DocumentController::currentIconChanged,
                      &DocumentController::currentTargetChanged})
    connect(&c, signal, mPalette, showLayer);
  const auto showDocument = [this, showLayer] {
    // The palette's color styles are refreshed when a document is shown and when the fill table
    // changes.
    mPalette->setAvailableColorStyles(&mController->document().styleSheet);
    showLayer();
  };
  connect(&c, &DocumentController::documentShown, mPalette, showDocument);
  connect(&c, &DocumentController::fillTableChanged, mPalette, showDocument);
}

void DocumentWindow::editStyleSheet() {
  auto* editor = new styleSheetEditor(this);
  // The editor deletes itself when closed; its commit replaces the whole style sheet through the
  // controller.
  editor->setAttribute(Qt::WA_DeleteOnClose);
  editor->commit = [this](IRStyleSheet&, const std::vector<std::shared_ptr<IRFiller>>& fills) {
    mController->replaceStyleSheet(fills);
  };
  editor->editStyleSheet(&mController->document().styleSheet);
  editor->open();
  editor->dialTickler.start();
  emit styleSheetEditorOpened(editor);
}

// --- Closing

void DocumentWindow::closeEvent(QCloseEvent* event) {
  // The window stays open when the user cancels or a save fails.
  if (!mController->mayClose()) {
    event->ignore();
    return;
  }
  // Stopped so that no coalesced shot fires while the window is being deleted.
  coalescedUpdateTimer.stop();
  event->accept();
}

progressWindow* DocumentWindow::buildProgressWindow() const {
  // Gives one progress window if several are children of this window.
  return findChild<progressWindow*>();
}

// --- Menus

void DocumentWindow::enableMenuItems(menuEnabler& menus) {
  for (const windowCommand& command : mCommands) {
    menus.enable(command.item, command.enabled());
    // The checked state and the caption are optional per command; only the enabled state is always
    // set.
    if (command.checked)
      menus.check(command.item, command.checked());
    if (command.caption)
      menus.setCaption(command.item, command.caption());
  }
}

// True for any item this window lists, even when it is disabled and nothing runs.
bool DocumentWindow::runMenuItem(menuItem item) {
  for (const windowCommand& command : mCommands)
    if (command.item == item) {
      if (command.enabled())
        command.run();
      return true;
    }
  return false;
}

void DocumentWindow::setEditorSize(int points) {
  mController->setEditorSize(points);
}

void DocumentWindow::zoom(bool in) {
  // The next listed size above (or below) the present one.
  const int size = mEditorCanvas->editorSize();
  if (in) {
    for (const int step : kEditorSizes)
      if (step > size)
        return setEditorSize(step);
  } else {
    for (auto it = std::rbegin(kEditorSizes); it != std::rend(kEditorSizes); ++it)
      if (*it < size)
        return setEditorSize(*it);
  }
}

void DocumentWindow::showPreviewMenu() {
  QMenu menu(this);
  QMenu* backgroundMenu = menu.addMenu(kCaptionBackground());
  const editorSettings& settings = mController->settings();
  for (const auto& [caption, name] : backgrounds()) {
    QAction* action = backgroundMenu->addAction(caption);
    action->setCheckable(true);
    // The entry whose picture name matches the current background is ticked.
    action->setChecked(name == mController->backgroundName());
    connect(action, &QAction::triggered, this,
            [this, name = name] { mController->setBackgroundName(name); });
  }
  backgroundMenu->addSeparator();
  QAction* setDefault = backgroundMenu->addAction(kCaptionSetAsDefault());
  // Disabled when the current background already is the default.
  setDefault->setEnabled(mController->backgroundName() != settings.defaultBackgroundName());
  connect(setDefault, &QAction::triggered, this, [this] {
    mController->settings().setDefaultBackgroundName(mController->backgroundName());
  });
  // The fast-drawing choice is offered only on screens where setOptimizeForSpeed can turn it on.
  if (devicePixelRatioF() != 1.0) {
    menu.addSeparator();
    QAction* fast = menu.addAction(kCaptionOptimizeWhenDragging());
    fast->setCheckable(true);
    fast->setChecked(settings.canOptimizeForSpeed());
    connect(fast, &QAction::toggled, this,
            [this](bool on) { mController->settings().setCanOptimizeForSpeed(on); });
  }
  // The menu opens above the button: the button's top-left corner moved up by the menu's height.
  menu.exec(mPreviewButton->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu.sizeHint().height()));
}
