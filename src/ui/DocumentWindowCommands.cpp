// The document window's commands: filling it, saving, reverting and closing, the menus it
// handles, the layer list and toolbar, the preview menu and build requests.
#include "base/cvNotificationCenter.h"
#include "engine/BuildEngine.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "ui/DocumentOps.h"
#include "ui/DocumentWindow.h"
#include "ui/confirmDeletePopover.h"
#include "ui/iconButton.h"
#include "ui/iconEditorCanvas.h"
#include "ui/layerList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

namespace {

constexpr int kEditorSizes[] = {128, 256, 512, 768, 1024};

} // namespace

// --- Filling, saving, closing

void DocumentWindow::newFile() {
  // Clearing the changed flag after the background is set means the fresh document starts out
  // unchanged.
  mDocument->newFile();
  setBackgroundName(DocumentWindow::defaultBackgroundName());
  mDocument->setChanged(false);
  showDocument();
}

bool DocumentWindow::openFile(const std::filesystem::path& package) {
  // The count of messages shown is taken before opening so that the failure branch can tell
  // whether the storage already spoke to the user.
  const int shownBefore = mMessagesShown;
  const auto opened = DocumentOps::open(*mDocument, package);
  if (!opened) {
    // Said here unless the storage asked or told the user already (the newer version's
    // question, data it could not understand).
    if (mMessagesShown == shownBefore)
      tellFailure(tr("The document \"%1\" could not be opened.")
                      .arg(QString::fromStdString(DocumentOps::displayName(package))),
                  opened.error());
    return false;
  }
  // The window's background follows the one stored in the opened document, and the changed flag is
  // cleared afterwards, so loading does not count as an edit.
  setBackgroundName(QString::fromStdString(mDocument->backgroundName));
  mDocument->setChanged(false);
  showDocument();
  return true;
}

bool DocumentWindow::save(const std::optional<std::filesystem::path>& file) {
  // A nullopt file asks for a location (Save As); a path saves in place.
  const int shownBefore = mMessagesShown;
  const auto saved = DocumentOps::save(*mDocument, file, false);
  // A failure the user has not been told about yet (the package was made but its contents
  // could not be written) is said here, with its cause; a Cancel in the save panel is no
  // failure.
  if (!saved && saved.error().code != ErrorCode::Cancelled && mMessagesShown == shownBefore)
    tellFailure(tr("The document \"%1\" could not be saved.").arg(documentName()), saved.error(),
                tr("Please try saving it elsewhere with Save As."));
  // The title and menus are refreshed whether the save succeeded, was cancelled or failed, and the
  // result is reported only through ok().
  updateTitle();
  emit menusNeedUpdate();
  return saved.ok();
}

void DocumentWindow::tellFailure(const QString& message, const Error& error,
                                 const QString& advice) {
  // Each failure sheet has a single OK button; the error's text is the explanation, with any
  // advice after a blank line.
  sheetRequest request;
  request.message = message;
  request.explanation = QString::fromStdString(error.text());
  if (!advice.isEmpty())
    request.explanation += "\n\n" + advice;
  request.actionCaption = tr("OK");
  request.showCancel = false;
  presentSheet(this, request);
}

bool DocumentWindow::revert() {
  // An empty path means the document has never been saved, so there is nothing to revert to.
  const auto file = DocumentOps::documentFile(*mDocument);
  if (file.empty())
    return false;
  // A fresh document: the undo history goes with the changes.
  auto fresh = std::make_unique<IRDocument>();
  // The old document is kept in fresh until the reopen succeeds, and wireDocument runs after each
  // swap so the window follows whichever document is current.
  std::swap(mDocument, fresh);
  wireDocument();
  if (!openFile(file)) {
    // If opening fails, the original document comes back with its changes and undo history intact.
    std::swap(mDocument, fresh);
    wireDocument();
    return false;
  }
  return true;
}

bool DocumentWindow::mayClose(bool quitting) {
  (void)quitting; // preview mode, which a quit does not keep open, comes with the previews
  // An unchanged document closes without a question.
  if (!mDocument->isChanged())
    return true;
  const QString title = documentName();
  // A question is asked for an untitled document, or when the setting demands it; otherwise a
  // titled document is saved to its own file without asking.
  if (!hasFile() || closeAlwaysConfirmsChanges()) {
    sheetRequest request;
    if (!hasFile()) {
      request.message = tr("Do you want to keep this new document \"%1\"?").arg(title);
      request.explanation = tr("You can choose to save your changes, or delete this document "
                               "immediately. You can't undo this action.");
      request.alternateCaption = tr("Delete");
    } else {
      request.message =
          tr("Do you wish to save the changes made to the document \"%1\"?").arg(title);
      request.explanation =
          tr("You can revert to undo the changes since you last opened the document.");
      request.alternateCaption = tr("Revert Changes");
    }
    request.actionCaption = tr("Save");
    request.destructiveAlternate = true;
    // The action saves (to its file, or through a save panel when untitled), and the close
    // proceeds only if the save succeeds. The alternate closes without saving. Cancel keeps the
    // window open.
    switch (presentSheet(this, request)) {
    case sheetAnswer::action: {
      const auto file = DocumentOps::documentFile(*mDocument);
      return save(file.empty() ? std::nullopt : std::optional(file));
    }
    case sheetAnswer::alternate: {
      // A failure to trash the auto-saved copy is only logged; the window still closes.
      if (const auto trashed = DocumentOps::trashAutoSave(*mDocument); !trashed)
        qWarning("DocumentWindow.mayClose unable to move the auto-saved document to the trash: %s",
                 trashed.error().text().c_str());
      return true;
    }
    case sheetAnswer::cancel:
      return false;
    }
    // Reached only for an answer outside the three handled, which keeps the window open.
    return false;
  }
  return save(DocumentOps::documentFile(*mDocument));
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
  // A refused close resets the quitting flag, so a later ordinary close is not taken for a quit.
  const bool quitting = property("applicationQuitting").toBool();
  if (!mayClose(quitting)) {
    event->ignore();
    setProperty("applicationQuitting", false);
    return;
  }
  // The timers are stopped only once the close is accepted, so no update or auto-save fires for a
  // closed window.
  coalescedUpdateTimer.stop();
  autoSaveTimer.stop();
  event->accept();
}

bool DocumentWindow::autoSaveIfUntitled() {
  // Only an untitled, changed document is auto-saved, and the flag keeps repeated calls from
  // saving it again until the flag is cleared.
  if (hasFile() || !mDocument->isChanged() || mAutoSavedSinceChange)
    return false;
  mAutoSavedSinceChange = DocumentOps::autoSave(*mDocument);
  return mAutoSavedSinceChange;
}

// --- Menus

namespace {

// "Undo Change Icon name": the verb, then the caption of the step's first item.
QString stepCaption(const QString& verb, const undoController& undo,
                    const std::vector<undoController::Step>& steps) {
  // With no step, or an empty last step, the caption is the bare verb. Otherwise the most recent
  // step's first item names it through its "path:key" caption.
  if (steps.empty() || steps.back().empty())
    return verb;
  const undoItem& item = steps.back().front();
  return verb + " " + QString::fromStdString(undo.caption(item.path + ":" + item.key));
}

} // namespace

QString DocumentWindow::undoCaption() const {
  return stepCaption(tr("Undo"), *mDocument->undo, mDocument->undo->undoSteps());
}

QString DocumentWindow::redoCaption() const {
  return stepCaption(tr("Redo"), *mDocument->undo, mDocument->undo->redoSteps());
}

void DocumentWindow::enableMenuItems(menuEnabler& menus) {
  // These items are always available while a document window is frontmost.
  for (menuItem item :
       {menuItem::fileClose, menuItem::fileSave, menuItem::fileSaveAs, menuItem::fileBuildAll,
        menuItem::fileBuildCurrentIconOnly, menuItem::fileApply, menuItem::fileExport,
        menuItem::viewZoomToFit, menuItem::viewZoomTo100, menuItem::viewFullScreen})
    menus.enable(item);
  // Revert needs both a file on disk and unsaved changes.
  menus.enable(menuItem::fileRevert, hasFile() && mDocument->isChanged());
  menus.enable(menuItem::viewStyleSheetEditor);
  menus.enable(menuItem::editUndo, mDocument->undo->undoAvailable());
  menus.enable(menuItem::editRedo, mDocument->undo->redoAvailable());
  menus.setCaption(menuItem::editUndo, undoCaption());
  menus.setCaption(menuItem::editRedo, redoCaption());

  // Each preview size is checked only when it equals the canvas size; for example, after Zoom to
  // Fit gives 600, none is checked.
  const int size = mEditorCanvas->editorSize();
  const std::pair<menuItem, int> sizes[] = {{menuItem::viewPreviewSize1024, 1024},
                                            {menuItem::viewPreviewSize512, 512},
                                            {menuItem::viewPreviewSize256, 256},
                                            {menuItem::viewPreviewSize128, 128}};
  for (const auto& [item, points] : sizes) {
    menus.enable(item);
    menus.check(item, size == points);
  }
  // 512 is the size Zoom to 100% sets, so that item is checked exactly there.
  menus.check(menuItem::viewZoomTo100, size == 512);
  // Zooming is bounded by the listed sizes: in stops at 1024 and out stops at 128.
  menus.enable(menuItem::viewZoomIn, size < 1024);
  menus.enable(menuItem::viewZoomOut, size > 128);

  const auto layer = currentLayer();
  // Clipping needs a layer below, so it is off for the bottom row; with 3 rows, only rows 0 and 1
  // qualify.
  const bool notLast = layer && mLayersList->currentRow() < mLayersList->count() - 1;
  menus.enable(menuItem::editClipToLayerBelow, notLast);
  menus.check(menuItem::editClipToLayerBelow, notLast && layer->clippedToPrevious());
  menus.setCaption(menuItem::viewFullScreen,
                   isFullScreen() ? tr("Exit Full Screen") : tr("Enter Full Screen"));
  enableCanvasMenuItems(menus);
}

bool DocumentWindow::runMenuItem(menuItem item) {
  // The canvas gets the first chance at every item; only items it does not take are handled here.
  if (canvasMenuAction(item))
    return true;
  switch (item) {
  case menuItem::fileClose:
    close();
    return true;
  case menuItem::fileSave: {
    // An untitled document has an empty path, which turns into nullopt so that save asks for a
    // location.
    const auto file = DocumentOps::documentFile(*mDocument);
    save(file.empty() ? std::nullopt : std::optional(file));
    return true;
  }
  case menuItem::fileSaveAs:
    save(std::nullopt);
    return true;
  case menuItem::fileRevert: {
    sheetRequest request;
    request.message = tr("Do you want to revert to the most recently saved version of \"%1\"?")
                          .arg(documentName());
    request.explanation = tr("Your current changes will be lost.");
    request.actionCaption = tr("Revert");
    // Revert runs only on the action button; any other answer leaves the document as it is.
    if (presentSheet(this, request) == sheetAnswer::action)
      revert();
    return true;
  }
  case menuItem::fileBuildAll:
    buildAllSelected();
    return true;
  case menuItem::fileBuildCurrentIconOnly:
    buildCurrentOnly();
    return true;
  case menuItem::fileApply:
    applyToFolderCommand();
    return true;
  case menuItem::fileExport:
    exportAsBitmapCommand();
    return true;
  case menuItem::editUndo:
    mDocument->undo->performUndo();
    return true;
  case menuItem::editRedo:
    mDocument->undo->performRedo();
    return true;
  case menuItem::editClipToLayerBelow:
    toggleClipToPrevious();
    return true;
  case menuItem::viewStyleSheetEditor:
    editStyleSheet();
    return true;
  case menuItem::viewPreviewSize1024:
    setEditorSize(1024);
    return true;
  case menuItem::viewPreviewSize512:
  case menuItem::viewZoomTo100:
    setEditorSize(512);
    return true;
  case menuItem::viewPreviewSize256:
    setEditorSize(256);
    return true;
  case menuItem::viewPreviewSize128:
    setEditorSize(128);
    return true;
  case menuItem::viewZoomToFit:
    setEditorSize(mEditorCanvas->iconSizeToFit());
    return true;
  case menuItem::viewZoomIn:
    zoom(true);
    return true;
  case menuItem::viewZoomOut:
    zoom(false);
    return true;
  case menuItem::viewFullScreen:
    isFullScreen() ? showNormal() : showFullScreen();
    return true;
  // False tells the caller that this window does not handle the item.
  default:
    return false;
  }
}

void DocumentWindow::setEditorSize(int points) {
  // The size is stored in the document as well as on the canvas, and the menus are refreshed so
  // their check marks follow it.
  mDocument->editorSize = points;
  mEditorCanvas->setEditorSize(points);
  emit menusNeedUpdate();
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

// --- Layer list and toolbar

std::shared_ptr<IRTargetLayer> DocumentWindow::currentLayer() const {
  // The list shows layers top first, so row r maps to index count-1-r; with 3 layers, row 0 is
  // layer 2 and row 2 is layer 0.
  const auto target = mDocument->currentTarget();
  const int row = mLayersList->currentRow();
  if (!target || row < 0 || row >= int(target->layerCount()))
    return nullptr;
  return target->layer(std::int64_t(target->layerCount()) - 1 - row);
}

void DocumentWindow::updateOptionsLayerList() {
  const auto previous = currentLayer();
  // The selected layer is remembered by its stored ID so the same layer can be reselected after
  // the list is rebuilt.
  const std::string previousID = previous ? previous->value("ID").toString("") : "";
  // While the list is refilled, the flag makes the list's change handlers return early, so
  // clearing and adding rows edit no layer.
  mFillingLayers = true;
  mLayersList->clear();
  int select = -1;
  if (const auto target = mDocument->currentTarget()) {
    const IRLayerList layers = target->allLayers();
    // Layers are added in reverse so the topmost layer is row 0, matching the mapping in
    // currentLayer.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      auto* row = new QListWidgetItem(QString::fromStdString((*it)->name()), mLayersList);
      row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
      row->setCheckState((*it)->hidden() ? Qt::Unchecked : Qt::Checked);
      row->setData(layerList::kClippedRole, (*it)->clippedToPrevious());
      row->setData(layerList::kTakesImageRole, (*it)->kind() == IRKeys::layerType::userImage);
      // A layer without an ID, or one whose ID no longer matches, is not picked here; the fallback
      // below picks the top row.
      if (!previousID.empty() && (*it)->value("ID").toString("") == previousID)
        select = mLayersList->count() - 1;
    }
  }
  // An empty list keeps row -1, so no layer is current.
  if (select < 0 && mLayersList->count() > 0)
    select = 0;
  mLayersList->setCurrentRow(select);
  mFillingLayers = false;
  // These run explicitly because the guarded handlers skipped the selection changes made during
  // the refill.
  updateLayerToolbar();
  currentLayerChanged();
}

void DocumentWindow::layerSelectionChanged() {
  if (mFillingLayers)
    return;
  updateLayerToolbar();
  currentLayerChanged();
  mEditorCanvas->update();
  emit menusNeedUpdate();
}

void DocumentWindow::layerItemChanged(QListWidgetItem* row) {
  if (mFillingLayers)
    return;
  const auto target = mDocument->currentTarget();
  // The edited row is mapped to its layer the same way as in currentLayer; a row out of range is
  // ignored.
  const int index = mLayersList->row(row);
  if (!target || index < 0 || index >= int(target->layerCount()))
    return;
  const auto layer = target->layer(std::int64_t(target->layerCount()) - 1 - index);
  const bool hidden = row->checkState() != Qt::Checked;
  // Only values that differ are written, so a check-state change does not also rewrite the name,
  // and the reverse.
  if (hidden != layer->hidden())
    layer->setValue("hidden", hidden);
  const std::string text = row->text().toStdString();
  if (text != layer->name())
    layer->setValue("name", text);
  updateVisiblePreviews();
}

void DocumentWindow::updateLayerToolbar() {
  const bool hasLayer = currentLayer() != nullptr;
  // Segment 0 (add) needs a target, segment 1 (effects) needs a selected layer, and segment 3
  // (delete) also needs at least two layers, because the last layer cannot be deleted.
  mLayerSegments[0]->setEnabled(mDocument->currentTarget() != nullptr);
  mLayerSegments[1]->setEnabled(hasLayer);
  mLayerSegments[3]->setEnabled(hasLayer && mLayersList->count() > 1);
}

void DocumentWindow::showAddLayerMenu() {
  using C = IRDocument::addLayerChoice;
  QMenu menu(this);
  // Each action of the menu maps to its layer choice and, for an existing image, the image it
  // reuses.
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
  if (!mDocument->imageStore.empty()) {
    images->addSeparator();
    // Empty entries in the image store get no menu item.
    for (const auto& [id, image] : mDocument->imageStore)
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

  QToolButton* segment = mLayerSegments[0];
  // The menu opens just below the add segment; a dismissed menu returns an action not in the map,
  // and nothing is added.
  QAction* chosen = menu.exec(segment->mapToGlobal(QPoint(0, segment->height())));
  const auto found = choices.find(chosen);
  if (found == choices.end())
    return;
  if (!mDocument->addLayer(found->second.first, found->second.second))
    return;
  // Clearing the row first leaves the refill no previous layer to reselect, so it selects the top
  // row.
  mLayersList->setCurrentRow(-1);
  updateOptionsLayerList();
  mLayersList->setCurrentRow(0);
  updateVisiblePreviews();
}

void DocumentWindow::showEffectsMenu() {
  const auto layer = currentLayer();
  if (!layer)
    return;
  QMenu menu(this);
  const QString captions[] = {tr("No shadow"), tr("macOS shape"), tr("macOS content"),
                              tr("macOS engraved")};
  // Each action carries its tag, 0 to 3, which is compared with the layer's shadow value for the
  // check mark and written back as layerShadow.
  for (int tag = 0; tag < 4; ++tag) {
    QAction* action = menu.addAction(captions[tag]);
    action->setData(tag);
    action->setCheckable(true);
    action->setChecked(std::int64_t(layer->shadow()) == tag);
  }
  QToolButton* segment = mLayerSegments[1];
  // A dismissed menu returns null and leaves the shadow unchanged.
  if (QAction* chosen = menu.exec(segment->mapToGlobal(QPoint(0, segment->height())))) {
    layer->setValue("layerShadow", std::int64_t(chosen->data().toInt()));
    updateVisiblePreviews();
  }
}

void DocumentWindow::confirmDeleteLayer() {
  const auto layer = currentLayer();
  // The last remaining layer cannot be deleted.
  if (!layer || mLayersList->count() < 2)
    return;
  auto* popover = new confirmDeletePopover(this);
  // The popover hands back the item as a std::any; anything other than a layer pointer is ignored.
  popover->setup(layer, [this](const std::any& item) {
    const auto* doomed = std::any_cast<std::shared_ptr<IRTargetLayer>>(&item);
    if (!doomed)
      return;
    mDocument->deleteConfirmedHandler(*doomed);
    updateOptionsLayerList();
    updateVisiblePreviews();
  });
  QToolButton* segment = mLayerSegments[3];
  // The popover is anchored to a 24-point-wide area at the left of the delete segment.
  popover->showBelow(segment, QRect(0, 0, 24, segment->height()));
}

void DocumentWindow::toggleClipToPrevious() {
  const auto layer = currentLayer();
  // The bottom row has no layer below it to clip to.
  if (!layer || mLayersList->currentRow() >= mLayersList->count() - 1)
    return;
  layer->setValue("clipped", !layer->clippedToPrevious());
  // The row's clipped role is updated in place so the list shows the change without a refill.
  mLayersList->currentItem()->setData(layerList::kClippedRole, layer->clippedToPrevious());
  updateVisiblePreviews();
}

// --- Preview menu

void DocumentWindow::showPreviewMenu() {
  QMenu menu(this);
  // Each background is a checkable item, and the current background carries the check.
  QMenu* backgroundMenu = menu.addMenu(kCaptionBackground());
  for (const auto& [caption, name] : backgrounds()) {
    QAction* action = backgroundMenu->addAction(caption);
    action->setCheckable(true);
    action->setChecked(name == backgroundName());
    // The name is copied into the lambda because the pair it comes from lasts only for one turn of
    // the loop.
    connect(action, &QAction::triggered, this, [this, name = name] { setBackgroundName(name); });
  }
  backgroundMenu->addSeparator();
  QAction* setDefault = backgroundMenu->addAction(kCaptionSetAsDefault());
  // Setting the default is offered only when the current background differs from the default.
  setDefault->setEnabled(backgroundName() != defaultBackgroundName());
  connect(setDefault, &QAction::triggered, this,
          [this] { setDefaultBackgroundName(backgroundName()); });
  // The drag speed option appears only on displays whose pixel ratio is not 1.
  if (devicePixelRatioF() != 1.0) {
    menu.addSeparator();
    QAction* fast = menu.addAction(kCaptionOptimizeWhenDragging());
    fast->setCheckable(true);
    fast->setChecked(canOptimizeForSpeed());
    connect(fast, &QAction::toggled, this, [](bool on) { setCanOptimizeForSpeed(on); });
  }
  // The menu is raised by its own height so it opens above the preview button.
  menu.exec(mPreviewButton->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu.sizeHint().height()));
}

// --- Build requests and notifications

void DocumentWindow::buildAllSelected() {
  // Nothing is sent when no target is selected for building.
  const auto targets = mDocument->targetsToBuild();
  if (!targets.empty())
    cvNotificationCenter::shared().send("riraZurudede.exportThisIcon", targets, this);
}

void DocumentWindow::buildCurrentOnly() {
  if (const auto target = mDocument->currentTarget())
    cvNotificationCenter::shared().send("riraZurudede.exportThisIcon",
                                        std::vector<std::shared_ptr<IRTargetDescription>>{target},
                                        this);
}

void DocumentWindow::notificationReceived(const std::string& name, const std::any& value1,
                                          const std::any& value2) {
  // The export request goes through the shared notification centre, so every window checks that
  // the window pointer in value2 is itself before building.
  if (name == "riraZurudede.exportThisIcon") {
    const auto* window = std::any_cast<DocumentWindow*>(&value2);
    const auto* targets = std::any_cast<std::vector<std::shared_ptr<IRTargetDescription>>>(&value1);
    if (window && *window == this && targets && !targets->empty())
      startBuild(*targets);
  } else if (name == "irtargetDescription.layerRemoved") {
    const auto* target = std::any_cast<std::shared_ptr<IRTargetDescription>>(&value2);
    // Only a removal from the target shown in the list needs a refill.
    if (target && *target == mDocument->currentTarget()) {
      updateOptionsLayerList();
      updateVisiblePreviews();
    }
  } else if (name == "styleSheetEditor.changedSheet") {
    // A new style sheet changes the palette's colour styles, the style icons and the previews.
    showDocumentInPalette();
    updateStyleIcons();
    updateVisiblePreviews();
  }
}
