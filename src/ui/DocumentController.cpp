// The document controller: selection, undo, the records' and layers' changes and the look.
// Files are in DocumentControllerFile.cpp, images and the clipboard in
// DocumentControllerImages.cpp, building in DocumentControllerBuild.cpp.
#include "ui/DocumentController.h"

#include "engine/BuildEngine.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRTargetStyle.h"
#include "model/IRUserImageLayer.h"
#include "model/undoController.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

sheetRequest lastRemainingSheet(const QString& name, bool isIcon) {
  sheetRequest request;
  request.message =
      isIcon
          ? DocumentController::tr("You can't remove \"%1\", as he's the last remaining icon.")
          : DocumentController::tr("You can't remove \"%1\", as he's the last remaining target.");
  request.message = request.message.arg(name);
  request.explanation =
      isIcon ? DocumentController::tr("Please consider adding at least another couple of other "
                                      "icons to keep this little guy from being lonely")
             : DocumentController::tr("Please consider adding at least another couple of other "
                                      "targets to keep this little guy from being lonely");
  request.actionCaption = DocumentController::tr("I'll consider");
  request.showCancel = false;
  return request;
}

// removeRecord removes the record only when ask returns sheetAnswer::action for this sheet; any
// other answer cancels the removal.
sheetRequest confirmRemovalSheet(const QString& name) {
  sheetRequest request;
  request.message = DocumentController::tr("Are you sure you want to remove \"%1\"?").arg(name);
  request.explanation =
      DocumentController::tr("If you can change your mind, you can undo this operation.");
  request.actionCaption = DocumentController::tr("Remove");
  return request;
}

} // namespace

// The controller starts on a fresh IRDocument. The auto-save timer fires every 30,000 ms for the
// controller's whole life. wireDocument must run after mDocument exists so that the model's undo
// notifications reach undoChanged.
DocumentController::DocumentController(editorSettings settings, editorQuestions& questions,
                                       QObject* parent)
    : QObject(parent), mDocument(std::make_unique<IRDocument>()), mSettings(std::move(settings)),
      mQuestions(questions) {
  mAutoSaveTimer.setInterval(30'000);
  connect(&mAutoSaveTimer, &QTimer::timeout, this, &DocumentController::autoSaveIfUntitled);
  mAutoSaveTimer.start();
  wireDocument();
}

DocumentController::~DocumentController() = default;

void DocumentController::wireDocument() {
  // The callback is stored in the document that mDocument owns, so it is destroyed together with
  // the controller it captures.
  mDocument->undoChanged = [this](int reason) { undoChanged(reason); };
}

// --- Undo

void DocumentController::undoChanged(int reason) {
  // This is cleared on every undo-history change, just as markChanged clears it for changes kept
  // outside the history.
  mAutoSavedSinceChange = false;
  // A step is recorded before its change is made: whoever makes the change says what changed
  // once it is done. An undo or redo may have brought records back or taken them away: every
  // view shows the model as it is now.
  if (reason == 1)
    emit documentShown();
  // The title and menus are refreshed for every reason, since the changed state and the undo and
  // redo captions can differ after any step.
  emit titleChanged();
  emit menusNeedUpdate();
}

void DocumentController::undo() {
  mDocument->undo->performUndo();
}

void DocumentController::redo() {
  mDocument->undo->performRedo();
}

// An empty caption gives plain "Undo"; a step captioned "Rename" gives "Undo Rename".
QString DocumentController::undoCaption() const {
  const std::string caption = mDocument->undo->undoCaption();
  return caption.empty() ? tr("Undo") : tr("Undo") + " " + QString::fromStdString(caption);
}

QString DocumentController::redoCaption() const {
  const std::string caption = mDocument->undo->redoCaption();
  return caption.empty() ? tr("Redo") : tr("Redo") + " " + QString::fromStdString(caption);
}

// This mirrors undoChanged's flag reset and signals but emits no documentShown, because no records
// came or went.
void DocumentController::markChanged() {
  mDocument->setChanged(true);
  mAutoSavedSinceChange = false;
  emit titleChanged();
  emit menusNeedUpdate();
}

// --- Selection

std::shared_ptr<IRIconDescription> DocumentController::currentIcon() const {
  return mDocument->currentIcon();
}

std::shared_ptr<IRTargetDescription> DocumentController::currentTarget() const {
  return mDocument->currentTarget();
}

// A nil icon, or the icon already current, is ignored, so reselecting the current icon emits
// nothing.
void DocumentController::selectIcon(const std::shared_ptr<IRIconDescription>& icon) {
  if (!icon || icon == mDocument->currentIcon())
    return;
  mDocument->selectIcon(icon);
  emit currentIconChanged();
  emit menusNeedUpdate();
}

void DocumentController::selectTarget(const std::shared_ptr<IRTargetDescription>& target) {
  if (!target || target == mDocument->currentTarget())
    return;
  mDocument->selectTarget(target);
  emit currentTargetChanged();
  emit menusNeedUpdate();
}

// This needs a current target. Only styleChanged is emitted; the menus are not refreshed here.
void DocumentController::selectStyle(const std::shared_ptr<IRTargetStyle>& style) {
  if (!style || !mDocument->currentTarget())
    return;
  mDocument->selectStyle(*style);
  emit styleChanged();
}

void DocumentController::resetStyle(const std::shared_ptr<IRTargetStyle>& style) {
  const auto target = mDocument->currentTarget();
  if (!style || !target)
    return;
  // IDs are compared rather than objects. The flag tells the model whether the style being reset
  // is the one the target last selected.
  mDocument->resetStyle(*style, style->ID() == target->lastSelectedStyleID());
  markChanged(); // the user's version of the style is part of the document
  emit styleChanged();
}

std::shared_ptr<IRTargetLayer> DocumentController::currentLayer() const {
  const auto target = mDocument->currentTarget();
  if (!target || target->layerCount() == 0)
    return nullptr;
  // Layer IDs need not be unique in a target: the layer object itself first, its ID when an
  // undo or a style switch put another object in its place.
  const IRLayerList& layers = target->allLayers();
  // Example: with layers [A, B, C] and B chosen, B is returned. If an undo replaced B with B'
  // under the same ID, the weak pointer no longer matches and layerViaID finds B'. If neither is
  // found, C, the topmost, is returned.
  if (const auto chosen = mCurrentLayer.lock();
      chosen && std::find(layers.begin(), layers.end(), chosen) != layers.end())
    return chosen;
  // An empty ID, as left by choosing no layer, skips the lookup and falls through to the topmost
  // layer.
  if (!mCurrentLayerID.empty())
    if (auto layer = target->layerViaID(mCurrentLayerID))
      return layer;
  return layers.back();
}

// Both the object and its ID are kept so currentLayer can still find the layer after its object is
// replaced. Nil clears both, and currentLayer then gives the topmost layer.
void DocumentController::setCurrentLayer(const std::shared_ptr<IRTargetLayer>& layer) {
  if (layer == mCurrentLayer.lock())
    return;
  mCurrentLayer = layer;
  mCurrentLayerID = layer ? layer->ID() : std::string();
  emit layersChanged();
  emit menusNeedUpdate();
}

// --- Icons and targets

bool DocumentController::removeIcon(const std::shared_ptr<IRIconDescription>& icon) {
  return removeRecord(icon, true);
}

bool DocumentController::removeTarget(const std::shared_ptr<IRTargetDescription>& target) {
  return removeRecord(target, false);
}

bool DocumentController::removeRecord(const std::shared_ptr<dictionaryWrapper>& record,
                                      bool isIcon) {
  if (!record)
    return false;
  const QString name = QString::fromStdString(record->name());
  // Icons are counted across the document, targets only within the current icon. Without a current
  // icon the count is 0, so removing a target is refused.
  const size_t count =
      isIcon ? mDocument->icons().size()
             : (mDocument->currentIcon() ? mDocument->currentIcon()->targetCount() : 0);
  // Example: with two icons, removing one asks for confirmation; with a single icon, the notice is
  // shown and false is returned without asking.
  if (count <= 1) {
    mQuestions.ask(lastRemainingSheet(name, isIcon));
    return false;
  }
  if (mQuestions.ask(confirmRemovalSheet(name)) != sheetAnswer::action)
    return false;
  // The cast relies on isIcon matching the record's real type, as removeIcon and removeTarget
  // arrange.
  const bool removed =
      isIcon ? mDocument->removeIcon(std::static_pointer_cast<IRIconDescription>(record))
             : mDocument->removeTarget(std::static_pointer_cast<IRTargetDescription>(record));
  if (removed)
    emit documentShown(); // the model made the neighbour current
  return removed;
}

void DocumentController::renameRecord(const std::shared_ptr<dictionaryWrapper>& record,
                                      const QString& name) {
  if (!record)
    return;
  // The gesture object lives until the method returns, so the setValue below falls within it.
  undoController::gesture step(*mDocument->undo);
  record->setValue("name", name.toStdString());
}

void DocumentController::setIncludedInBuild(const std::shared_ptr<IRTargetDescription>& target,
                                            bool included) {
  if (!target)
    return;
  undoController::gesture step(*mDocument->undo);
  target->setValue("includeInBuild", included);
}

// --- Layers

void DocumentController::addLayer(IRDocument::addLayerChoice choice,
                                  const std::shared_ptr<IRImageContainer>& image) {
  // When the model adds no layer, the current layer and the views are left as they were. Otherwise
  // the new layer becomes current by both object and ID.
  const auto layer = mDocument->addLayer(choice, image);
  if (!layer)
    return;
  mCurrentLayer = layer;
  mCurrentLayerID = layer->ID();
  emit layersChanged();
  emit contentChanged();
}

void DocumentController::deleteLayer(const std::shared_ptr<IRTargetLayer>& layer) {
  const auto target = mDocument->currentTarget();
  // A target keeps at least one layer: deletion is ignored when there are fewer than two.
  if (!layer || !target || target->layerCount() < 2)
    return;
  mDocument->deleteConfirmedHandler(layer);
  emit layersChanged();
  emit contentChanged();
}

void DocumentController::moveLayer(std::int64_t from, std::int64_t to) {
  const auto target = mDocument->currentTarget();
  const auto count = target ? std::int64_t(target->layerCount()) : 0;
  // Out-of-range indexes, and equal ones, do nothing. With 3 layers, for instance, moveLayer(0, 3)
  // is ignored.
  if (from < 0 || to < 0 || from >= count || to >= count || from == to)
    return;
  // The moved layer is made current while index `from` still points at it. Example: moveLayer(0,
  // 2) leaves the former bottom layer current at index 2.
  mCurrentLayer = target->layer(from);
  mCurrentLayerID = target->layer(from)->ID();
  mDocument->moveLayer(from, to);
  emit layersChanged();
  emit contentChanged();
}

void DocumentController::setLayerValue(const std::shared_ptr<IRTargetLayer>& layer, const char* key,
                                       const Value& value) {
  if (!layer)
    return;
  // Each call is one undo step, and both signals fire even when the value is unchanged.
  undoController::gesture step(*mDocument->undo);
  layer->setValue(key, value);
  emit layersChanged();
  emit contentChanged();
}

void DocumentController::toggleClipToPrevious(const std::shared_ptr<IRTargetLayer>& layer) {
  const auto target = mDocument->currentTarget();
  // The bottom layer has nothing below it to be clipped to.
  if (!layer || !target || target->layerCount() < 2 || target->layer(0) == layer)
    return;
  // The toggle goes through setLayerValue, so it is one undo step and sends the usual signals.
  setLayerValue(layer, "clipped", !layer->clippedToPrevious());
}

void DocumentController::recordPlacement(const std::shared_ptr<IRTargetLayer>& layer,
                                         const DictionaryPtr& before) {
  if (!layer || !before)
    return;
  // Undo writes back only the keys the step holds, so placement keys the layer lacked before
  // are recorded with the values they stood for.
  const IRTargetLayer unplaced(Dictionary::make(), false); // reads every key as its default
  // Example: a layer that had no "scale" key before a drag gets the default scale written into the
  // step. Undo then restores that default instead of leaving the dragged scale.
  const std::pair<const char*, double> defaults[] = {{"centerX", unplaced.centerX()},
                                                     {"centerY", unplaced.centerY()},
                                                     {"scale", unplaced.layerScale()},
                                                     {"rotation", unplaced.rotation()}};
  // The snapshot is cloned so the caller's `before` dictionary is not altered by the defaults
  // added here.
  DictionaryPtr kept = IRKeys::clone(before);
  for (const auto& [key, value] : defaults)
    if (!kept->find(key))
      kept->set(key, value);
  // The layer has already moved when this runs; the step receives the placement from before the
  // gesture, not the current one.
  layer->storeUndo(kUndoKeyLayerDimensions, kept);
  emit contentChanged();
}

std::shared_ptr<IRUserImageLayer> DocumentController::dropLayer() const {
  const auto isUserImage = [](const std::shared_ptr<IRTargetLayer>& layer) {
    return layer && layer->kind() == IRKeys::layerType::userImage;
  };
  // The current layer wins even when hidden. The search among the others skips hidden layers and
  // runs from the back of the list, which is the top of the stack.
  if (const auto layer = currentLayer(); isUserImage(layer))
    return std::static_pointer_cast<IRUserImageLayer>(layer);
  if (const auto target = mDocument->currentTarget()) {
    const IRLayerList& layers = target->allLayers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
      if (isUserImage(*it) && !(*it)->hidden())
        return std::static_pointer_cast<IRUserImageLayer>(*it);
  }
  return nullptr;
}

// --- Look

QString DocumentController::backgroundName() const {
  return QString::fromStdString(mDocument->backgroundName);
}

void DocumentController::setBackgroundName(const QString& name) {
  // An empty name stands for the default background. A name equal to the current one changes
  // nothing and does not mark the document changed.
  const std::string chosen =
      name.isEmpty() ? IRDocument::kDefaultBackgroundName : name.toStdString();
  if (chosen == mDocument->backgroundName)
    return;
  mDocument->backgroundName = chosen;
  markChanged();
  emit backgroundChanged();
}

double DocumentController::editorSize() const {
  return mDocument->editorSize;
}

// The size is neither an undo step nor marked as a document change, and it is not checked for
// range or equality before the signals fire.
void DocumentController::setEditorSize(double points) {
  mDocument->editorSize = points;
  emit editorSizeChanged();
  emit menusNeedUpdate();
}
