/*
 * Lists the current target's layers in reverse, so row r stands for layer n − 1 − r, with check
 * boxes for visibility, editable names and clip/image roles for the list's drawing. Every
 * controller change signal rebuilds the whole list through fill(), which sets mFilling so the
 * list's own signals are not sent back to the controller. User actions go the other way: selection
 * sets the current layer, edits write "hidden" or "name", drags move layers, and the toolbar opens
 * the add and shadow menus or a delete confirmation. While an edit is being written, mEditingRow
 * makes fill() skip, so the edited item is not destroyed under its own signal.
 */
#include "ui/LayersPanel.h"

#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRUserImageLayer.h"
#include "ui/DocumentController.h"
#include "ui/confirmDeletePopover.h"
#include "ui/layerList.h"
#include "ui/uiPictures.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

#include <map>

LayersPanel::LayersPanel(DocumentController& controller, QWidget* parent)
    : buttonPanel(tr("Layers"), parent), mController(controller) {
  mList = new layerList(this);
  mList->setFrameShape(QFrame::NoFrame);
  mList->setAlternatingRowColors(true);
  mList->setStyleSheet("QListWidget { background: white; alternate-background-color: "
                       "#E6E6E6; } QListWidget::item { height: 20px; }");
  mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Renaming starts on a double click or the platform's edit key.
  mList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  connect(mList, &QListWidget::itemSelectionChanged, this, &LayersPanel::selectionChanged);
  connect(mList, &QListWidget::itemChanged, this, &LayersPanel::itemChanged);
  connect(mList, &layerList::rowMoved, this, &LayersPanel::rowMoved);
  connect(mList, &layerList::clipClicked, this, [this](int row) {
    // The bottom row has nothing below it to be clipped to.
    if (row < mList->count() - 1)
      mController.toggleClipToPrevious(layerOfRow(row));
  });
  connect(mList, &layerList::filesDropped, this, [this](int row, const QMimeData* files) {
    // Drops land only on user image layers. Invalid rows and other kinds give no layer or fail the
    // kind test, and nothing happens.
    const auto layer = layerOfRow(row);
    if (layer && layer->kind() == IRKeys::layerType::userImage)
      mController.dropFiles(files, std::static_pointer_cast<IRUserImageLayer>(layer));
  });
  connect(mList, &layerList::deleteRequested, this, [this](int row) {
    // Making the row current first goes through selectionChanged to the controller's current
    // layer, which confirmDeleteLayer reads.
    mList->setCurrentRow(row);
    confirmDeleteLayer(); // the toolbar's rule: never the only layer
  });
  // The toolbar is given the panel's parent so it can be placed outside the panel.
  buildToolbar(parent);

  // Each of these signals rebuilds every row and reselects the controller's current layer.
  connect(&controller, &DocumentController::documentShown, this, &LayersPanel::fill);
  connect(&controller, &DocumentController::currentIconChanged, this, &LayersPanel::fill);
  connect(&controller, &DocumentController::currentTargetChanged, this, &LayersPanel::fill);
  connect(&controller, &DocumentController::styleChanged, this, &LayersPanel::fill);
  connect(&controller, &DocumentController::layersChanged, this, &LayersPanel::fill);
}

void LayersPanel::buildToolbar(QWidget* toolbarParent) {
  mToolbar = new QWidget(toolbarParent);
  auto* segments = new QHBoxLayout(mToolbar);
  segments->setContentsMargins(0, 0, 0, 0);
  segments->setSpacing(0);
  // A width of 0 makes a segment stretch to fill the space left over. The lambda captures locals
  // by reference and is used only inside this function.
  const auto segment = [&](const QString& text, const QString& tip, int width) {
    auto* button = new QToolButton(mToolbar);
    button->setText(text);
    button->setToolTip(tip);
    button->setFixedHeight(20);
    if (width > 0)
      button->setFixedWidth(width);
    else
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    segments->addWidget(button);
    return button;
  };
  mAddButton = segment(tr("+ Layer"), tr("Add a new layer to this icon"), 72);
  connect(mAddButton, &QToolButton::clicked, this, &LayersPanel::showAddLayerMenu);
  mEffectsButton = segment(tr("FX"), tr("Edit the layer effects"), 24);
  connect(mEffectsButton, &QToolButton::clicked, this, &LayersPanel::showEffectsMenu);
  // The spacer is disabled and drops its side borders so the outer buttons and it read as one bar.
  QToolButton* spacer = segment(QString(), QString(), 0);
  spacer->setEnabled(false);
  spacer->setStyleSheet("QToolButton { border-left: none; border-right: none; }");
  mDeleteButton = segment(QString(), tr("Delete the selected layer"), 24);
  // The trash picture is rendered once, at the application's device pixel ratio at build time.
  mDeleteButton->setIcon(QIcon(
      QPixmap::fromImage(uiPictures::namedImage("trashIcon", {14, 14}, qApp->devicePixelRatio()))));
  mDeleteButton->setIconSize({14, 14});
  connect(mDeleteButton, &QToolButton::clicked, this, &LayersPanel::confirmDeleteLayer);
  mToolbar->setStyleSheet("QToolButton { border: 1px solid #B3B3B3; background: white; padding: 0 "
                          "4px; }"
                          "QToolButton:pressed { background: #D9D9D9; }"
                          "QToolButton:disabled { color: #A6A6A6; }");
}

void LayersPanel::resizeEvent(QResizeEvent* event) {
  buttonPanel::resizeEvent(event);
  // The list leaves the panel's top 26 points and a 1-point margin on the other sides uncovered.
  mList->setGeometry(1, 26, width() - 2, height() - 27);
}

std::shared_ptr<IRTargetLayer> LayersPanel::layerOfRow(int row) const {
  const auto target = mController.currentTarget();
  const int n = mList->count();
  // A row count that disagrees with the target's layer count means the rows are stale, so no layer
  // is returned rather than a wrong one.
  if (!target || row < 0 || row >= n || n != int(target->layerCount()))
    return nullptr;
  // Example: with 3 rows, row 0 is layer 2, the topmost.
  return target->layer(n - 1 - row);
}

void LayersPanel::fill() {
  // The item whose change is being written would be deleted by clear(), so the rebuild waits for
  // the next signal.
  if (mEditingRow)
    return;
  // While filling, selection and item signals are ignored, so building rows and selecting one
  // writes nothing back.
  mFilling = true;
  mList->clear();
  const auto current = mController.currentLayer();
  int select = -1;
  if (const auto target = mController.currentTarget()) {
    const IRLayerList layers = target->allLayers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      auto* row = new QListWidgetItem(QString::fromStdString((*it)->name()), mList);
      row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
      row->setCheckState((*it)->hidden() ? Qt::Unchecked : Qt::Checked);
      row->setData(layerList::kClippedRole, (*it)->clippedToPrevious());
      row->setData(layerList::kTakesImageRole, (*it)->kind() == IRKeys::layerType::userImage);
      // The row just added is the last one, so its index is count − 1. If the current layer is not
      // in this target, select stays −1 and no row is selected.
      if (*it == current)
        select = mList->count() - 1;
    }
  }
  mList->setCurrentRow(select);
  mFilling = false;
  // The toolbar is updated here because selectionChanged returns early while filling.
  updateToolbar();
}

void LayersPanel::selectionChanged() {
  if (mFilling)
    return;
  if (const auto layer = layerOfRow(mList->currentRow()))
    mController.setCurrentLayer(layer);
  updateToolbar();
}

void LayersPanel::itemChanged(QListWidgetItem* row) {
  if (mFilling)
    return;
  const auto layer = layerOfRow(mList->row(row));
  if (!layer)
    return;
  // One signal covers both the check box and the text, so each is compared with the model and only
  // the keys that differ are written. If both differ, that makes two writes.
  const bool hidden = row->checkState() != Qt::Checked;
  const std::string text = row->text().toStdString();
  // The row shows the change already: the list is not filled again under the signal of its
  // own item (an editor may still be committing into it).
  const bool was = std::exchange(mEditingRow, true);
  if (hidden != layer->hidden())
    mController.setLayerValue(layer, "hidden", hidden);
  if (text != layer->name())
    mController.setLayerValue(layer, "name", text);
  mEditingRow = was;
}

void LayersPanel::rowMoved(int from, int to) {
  const int n = mList->count();
  // Moves out of range and moves onto the same row are ignored.
  if (from < 0 || to < 0 || from >= n || to >= n || from == to)
    return;
  // Rows run top-down and layers bottom-up. Example: with n = 4, a move from row 0 to row 2 is
  // moveLayer(3, 1).
  mController.moveLayer(n - from - 1, n - to - 1);
}

void LayersPanel::updateToolbar() {
  // Delete needs a layer and at least two rows, and Add needs only a target.
  const bool hasLayer = mController.currentLayer() != nullptr;
  mAddButton->setEnabled(mController.currentTarget() != nullptr);
  mEffectsButton->setEnabled(hasLayer);
  mDeleteButton->setEnabled(hasLayer && mList->count() > 1);
}

void LayersPanel::showAddLayerMenu() {
  using C = IRDocument::addLayerChoice;
  QMenu menu(this);
  // Each menu action maps to its choice and, for existing images, the image. The actions belong to
  // the local menu and die with it after exec.
  std::map<QAction*, std::pair<C, std::shared_ptr<IRImageContainer>>> choices;
  const auto add = [&](QMenu* into, const QString& caption, C choice,
                       std::shared_ptr<IRImageContainer> image = nullptr) {
    choices[into->addAction(caption)] = {choice, std::move(image)};
  };
  QMenu* shapes = menu.addMenu(tr("Shape"));
  add(shapes, tr("Mac %1").arg(tr("Circular")), C::circle);
  add(shapes, tr("Mac %1").arg(tr("Rounded rectangle")), C::roundedRectangle);
  shapes->addSeparator();
  add(shapes, tr("Windows Tile"), C::windowsTile);
  shapes->addSeparator();
  add(shapes, tr("iOS %1").arg(tr("Rounded square")), C::roundedSquare);
  QMenu* images = menu.addMenu(tr("Image"));
  add(images, tr("Shared background"), C::sharedBackground);
  add(images, tr("Shared logo"), C::sharedLogo);
  add(images, tr("Shared badge"), C::sharedBadge);
  const auto& store = mController.document().imageStore;
  // Only non-null images from the store are offered, each with its own name.
  if (!store.empty()) {
    images->addSeparator();
    for (const auto& [id, image] : store)
      if (image)
        add(images, QString::fromStdString(image->name()), C::existingImage, image);
  }
  images->addSeparator();
  add(images, tr("Other"), C::newImage);
  QMenu* labels = menu.addMenu(tr("Text label"));
  add(labels, tr("Shared label"), C::sharedLabel);
  add(labels, tr("Shared filetype label"), C::sharedFileType);
  labels->addSeparator();
  add(labels, tr("Other"), C::textLabel);

  QAction* chosen = menu.exec(mAddButton->mapToGlobal(QPoint(0, mAddButton->height())));
  // A dismissed menu returns null, which is not in the map, so nothing is added.
  if (const auto found = choices.find(chosen); found != choices.end())
    mController.addLayer(found->second.first, found->second.second);
}

void LayersPanel::showEffectsMenu() {
  const auto layer = mController.currentLayer();
  if (!layer)
    return;
  QMenu menu(this);
  // Each shadow's enum value is stored in its action and written back as a 64-bit integer.
  const std::pair<QString, IRKeys::layerShadowType> choices[] = {
      {tr("No shadow"), IRKeys::layerShadowType::none},
      {tr("macOS shape"), IRKeys::layerShadowType::macShape},
      {tr("macOS content"), IRKeys::layerShadowType::macContent},
      {tr("macOS engraved"), IRKeys::layerShadowType::macEngraved}};
  for (const auto& [caption, shadow] : choices) {
    QAction* action = menu.addAction(caption);
    action->setData(int(shadow));
    action->setCheckable(true);
    // The current shadow is checked. Picking it again still writes the same value, while
    // dismissing the menu writes nothing.
    action->setChecked(layer->shadow() == shadow);
  }
  if (QAction* chosen = menu.exec(mEffectsButton->mapToGlobal(QPoint(0, mEffectsButton->height()))))
    mController.setLayerValue(layer, "layerShadow", std::int64_t(chosen->data().toInt()));
}

void LayersPanel::confirmDeleteLayer() {
  const auto layer = mController.currentLayer();
  // The same rule as the toolbar: no layer, or only one row, asks nothing.
  if (!layer || mList->count() < 2)
    return;
  auto* popover = new confirmDeletePopover(window());
  DocumentController* controller = &mController;
  // The layer is handed over now, so the confirmation deletes this layer even if the selection
  // changes meanwhile. Items of any other type are ignored.
  popover->setup(layer, [controller](const std::any& item) {
    if (const auto* doomed = std::any_cast<std::shared_ptr<IRTargetLayer>>(&item))
      controller->deleteLayer(*doomed);
  });
  // The popover is parented to the window and anchored to the delete button's 24-point-wide area.
  popover->showBelow(mDeleteButton, QRect(0, 0, 24, mDeleteButton->height()));
}
