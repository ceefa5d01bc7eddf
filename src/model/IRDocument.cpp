/*
 * Holds one document's icons, fill table, images, local styles and selection, and applies the undo
 * controller's items to them. The constructor routes the controller's perform, change and caption
 * callbacks to this document, and the destructor unhooks them. Edits record a step through the
 * affected record or the controller. perform later replays the step by swapping the stored
 * snapshot with the current state, so one item serves both directions. When an icon or target is
 * removed, its list index is kept in mremovedIndex: takeOut writes it and putBack reads it to
 * restore the record at the same place.
 */
#include "model/IRDocument.h"

#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRTargetStyle.h"
#include "model/IRUndoCaptions.h"
#include "model/identifiers.h"

#include <algorithm>

IRDocument::IRDocument()
    : localStyles(Dictionary::make()), sharedLabelSettings(Dictionary::make()),
      undo(std::make_shared<undoController>()) {
  // The controller lives no longer than the document unless someone else keeps it; its
  // handlers then find the document gone only if they outlive it, which ~IRDocument prevents.
  undo->perform = [this](undoItem& item) { perform(item); };
  undo->changed = [this](int reason) {
    if (undoChanged)
      undoChanged(reason);
  };
  undo->displayCaption = [this](const undoItem& item) {
    return IRUndoCaptions::caption(*this, item);
  };
}

IRDocument::~IRDocument() {
  undo->perform = nullptr;
  undo->changed = nullptr;
  undo->displayCaption = nullptr;
}

void IRDocument::setChanged(bool value) {
  // Passing true only sets the outside-history flag; the history's saved step moves only when
  // false says the file was just saved or loaded.
  if (value) {
    mchangedOutsideHistory = true;
    return;
  }
  mchangedOutsideHistory = false;
  undo->markSaved();
}

void IRDocument::newFile() {
  // Each document gets its own fill records (same IDs and content as the defaults), so that
  // editing a fill in place can never reach the templates or another document.
  styleSheet.clear();
  for (const auto& [id, fill] : IRKeys::defaultStyleSheet())
    styleSheet.set(id, std::make_shared<IRFiller>(IRKeys::clone(fill->dictionaryValue()), false));

  std::vector<std::shared_ptr<IRIconDescription>> copies;
  for (const auto& icon : IRKeys::baseIcons())
    copies.push_back(std::make_shared<IRIconDescription>(icon->dictionaryValue(), true));

  sharedLabelSettings = Dictionary::make({{"sharedLabel", "Untitled"}, {"sharedFileType", "file"}});
  localStyles = Dictionary::make();
  imageStore.clear();

  // listIcons gives each copy the undo controller before the first icon and its first target
  // become current.
  listIcons(std::move(copies));
  mcurrentIcon = mIcons.empty() ? nullptr : mIcons.front();
  mcurrentTarget =
      mcurrentIcon && mcurrentIcon->targetCount() > 0 ? mcurrentIcon->target(0) : nullptr;
  backgroundName = kDefaultBackgroundName;
}

void IRDocument::listIcons(std::vector<std::shared_ptr<IRIconDescription>> newIcons) {
  mIcons = std::move(newIcons);
  for (const auto& icon : mIcons)
    icon->setUndo(undo);
}

std::shared_ptr<dictionaryWrapper> IRDocument::findObject(std::string_view path) const {
  // A path of icon returns the icon, icon/target the target, and icon/target/layer the layer. An
  // icon that matches but lacks the named target gives null without falling through to the image
  // table.
  const std::vector<std::string> fields = recordPathFields(path);
  const Value iconID(fields.front());
  for (const auto& icon : mIcons) {
    if (icon->value("ID") != iconID)
      continue;
    if (fields.size() == 1)
      return icon;
    auto target = icon->targetViaID(fields[1]);
    if (!target || fields.size() == 2)
      return target;
    return target->layerViaID(fields[2]);
  }
  // Only paths that name no icon reach the image table, which is keyed by the part before any
  // colon.
  if (const auto* image = imageStore.find(path.substr(0, path.find(':'))))
    return *image;
  return nullptr;
}

void IRDocument::perform(undoItem& item) {
  // The fill table is swapped with the item's snapshot, and the item then holds the replaced
  // table, so applying the item again reverses the swap.
  if (item.path == kStyleSheetPath) {
    if (!item.value.isDictionary())
      return;
    const DictionaryPtr current = styleSheetSnapshot();
    restoreStyleSheet(item.value.asDictionary());
    item.value = current;
    return;
  }
  if (const auto record = findObject(item.path)) {
    // An empty snapshot of an icon or target undoes its re-insertion: take it out again.
    const bool isIconOrTarget = std::dynamic_pointer_cast<IRIconDescription>(record) ||
                                std::dynamic_pointer_cast<IRTargetDescription>(record);
    // takeOut fills the item with the record's dictionary, so the same item, applied again, finds
    // no record and puts the record back.
    if (isIconOrTarget && item.key == kUndoKeyDictionarySnapshot && item.value.isEmpty()) {
      takeOut(record, &item);
      return;
    }
    record->performUndo(item);
    return;
  }
  if (!item.value.isDictionary())
    return;
  const std::vector<std::string> fields = recordPathFields(item.path);
  // When no record is found, a one- or two-field path names a removed icon or target, which
  // putBack reinserts.
  if (fields.size() < 3) {
    putBack(item);
    return;
  }
  // A layer that is no longer in its target: put it back where its snapshot says it was.
  if (fields.size() != 3)
    return;
  const auto target =
      std::dynamic_pointer_cast<IRTargetDescription>(findObject(fields[0] + "/" + fields[1]));
  if (!target)
    return;
  const auto layer = IRKeys::correctLayerOfType(item.value.asDictionary(), target);
  const auto count = std::int64_t(target->layerCount());
  // The snapshot's stack position is clamped to the current layer count: zOrder 7 with 3 layers
  // inserts at 3, on top, and a negative zOrder inserts at the bottom.
  target->insertLayer(std::clamp<std::int64_t>(layer->zOrder(), 0, count), layer);
  // The value is emptied like the snapshot addLayer records, which marks the layer as one that did
  // not exist before.
  item.value = Value();
}

bool IRDocument::removeIcon(const std::shared_ptr<IRIconDescription>& icon) {
  // The last icon cannot be removed, and an icon that is not in the list is refused before any
  // undo step is recorded.
  if (!icon || mIcons.size() < 2 || std::find(mIcons.begin(), mIcons.end(), icon) == mIcons.end())
    return false;
  // The snapshot is taken before takeOut, while the icon is still in the document.
  icon->snapshotCreate(undoAction::removeIcon);
  takeOut(icon, nullptr);
  return true;
}

bool IRDocument::removeTarget(const std::shared_ptr<IRTargetDescription>& target) {
  const auto icon =
      target ? std::dynamic_pointer_cast<IRIconDescription>(target->parent()) : nullptr;
  if (!icon || icon->targetCount() < 2 ||
      std::find(mIcons.begin(), mIcons.end(), icon) == mIcons.end())
    return false;
  target->snapshotCreate(undoAction::removeTarget);
  takeOut(target, nullptr);
  return true;
}

void IRDocument::takeOut(const std::shared_ptr<dictionaryWrapper>& record, undoItem* item) {
  // Removing the current record makes its neighbour current: the previous one, or the
  // second when the first goes.
  const auto neighbourOf = [](const auto& list, size_t index) {
    // Index 0 takes the second entry and any other index takes the previous one, so removing index
    // 2 of 4 selects index 1. The size checks below ensure there are at least two entries.
    return index > 0 ? list[index - 1] : list[1];
  };
  const std::string recordPath = record->path();
  if (const auto icon = std::dynamic_pointer_cast<IRIconDescription>(record)) {
    const auto at = std::find(mIcons.begin(), mIcons.end(), icon);
    if (at == mIcons.end() || mIcons.size() < 2)
      return;
    const auto index = size_t(at - mIcons.begin());
    // The neighbour is selected before erasing, so its index still points at it.
    if (icon == mcurrentIcon)
      selectIcon(neighbourOf(mIcons, index));
    mIcons.erase(mIcons.begin() + long(index));
    // The index is keyed by the path read before removal, so putBack, given the same path,
    // restores the same place.
    mremovedIndex[recordPath] = std::int64_t(index);
  } else if (const auto target = std::dynamic_pointer_cast<IRTargetDescription>(record)) {
    const auto owner = std::dynamic_pointer_cast<IRIconDescription>(target->parent());
    if (!owner)
      return;
    // The icon's targets are edited as a copy and handed back with setTargets.
    auto targets = owner->allTargets();
    const auto at = std::find(targets.begin(), targets.end(), target);
    if (at == targets.end() || targets.size() < 2)
      return;
    const auto index = size_t(at - targets.begin());
    if (target == mcurrentTarget)
      mcurrentTarget = neighbourOf(targets, index);
    targets.erase(targets.begin() + long(index));
    owner->setTargets(targets);
    mremovedIndex[recordPath] = std::int64_t(index);
  }
  // The item is null for direct removals, which recorded their snapshot already. When an undo item
  // asks, it receives the record's dictionary, so applying the item again can recreate the record.
  if (item)
    item->value = IRKeys::clone(record->dictionaryValue());
}

bool IRDocument::putBack(undoItem& item) {
  const std::vector<std::string> fields = recordPathFields(item.path);
  const auto known = mremovedIndex.find(item.path);
  // A value of -1 marks a path with no recorded place; the record then goes at the end of the
  // list.
  const std::int64_t index = known == mremovedIndex.end() ? -1 : known->second;
  // Clamps the recorded place to the list's current size: index 5 in a list of 3 inserts at 3.
  const auto placed = [index](size_t count) {
    return size_t(
        std::clamp<std::int64_t>(index < 0 ? std::int64_t(count) : index, 0, std::int64_t(count)));
  };
  if (fields.size() == 1) {
    // A new record is built from the snapshot and gets the undo controller, like the icons set by
    // listIcons.
    auto icon = std::make_shared<IRIconDescription>(item.value.asDictionary(), false);
    icon->setUndo(undo);
    mIcons.insert(mIcons.begin() + long(placed(mIcons.size())), icon);
  } else {
    const auto icon = std::dynamic_pointer_cast<IRIconDescription>(findObject(fields[0]));
    if (!icon)
      return false;
    // Here the path has two fields: the target goes back into the icon named by the first, or
    // nothing happens if that icon is gone.
    auto target = std::make_shared<IRTargetDescription>(item.value.asDictionary(), false);
    target->setParent(icon);
    auto targets = icon->allTargets();
    targets.insert(targets.begin() + long(placed(targets.size())), target);
    icon->setTargets(targets);
  }
  // Emptying the value turns the item into the empty snapshot that perform reads as a request to
  // take the record out again.
  item.value = Value();
  return true;
}

std::vector<std::shared_ptr<IRTargetDescription>> IRDocument::targetsToBuild() const {
  std::vector<std::shared_ptr<IRTargetDescription>> chosen;
  if (mcurrentIcon)
    for (const auto& target : mcurrentIcon->allTargets())
      if (target->includedInBuild())
        chosen.push_back(target);
  return chosen;
}

void IRDocument::selectIcon(const std::shared_ptr<IRIconDescription>& icon) {
  const auto previous = mcurrentTarget;
  mcurrentIcon = icon;
  mcurrentTarget = nullptr;
  if (!icon || icon->targetCount() == 0)
    return;
  // The new icon's target is matched by the type of the target that was current before, so
  // switching icons stays on the same type.
  if (previous) {
    const Value previousType = previous->value("type");
    for (const auto& target : icon->allTargets())
      if (target->value("type") == previousType) {
        mcurrentTarget = target;
        return;
      }
  }
  mcurrentTarget = icon->target(0);
}

const IRStyleList& IRDocument::availableStyles() const {
  // The style path none is requested when no target is current.
  return IRKeys::availableStyles(mcurrentTarget ? mcurrentTarget->stylePath() : "none");
}

void IRDocument::selectStyle(const IRTargetStyle& style) {
  if (!mcurrentTarget)
    return;
  const auto current = mcurrentTarget->createStyle();
  // The user's edits to the style being left are stored under its ID before switching, so choosing
  // that style again brings them back.
  localStyles->set(mcurrentTarget->lastSelectedStyleID(), current->dictionaryValue());
  // The snapshot is taken before applyStyle, so the undo step restores the style as it was.
  mcurrentTarget->snapshotCreate(undoAction::changeStyle);
  const Value* local = localStyles->find(style.ID());
  // A local version stored as a dictionary is used in place of the built-in style.
  if (local && local->isDictionary())
    mcurrentTarget->applyStyle(IRTargetStyle(local->asDictionary(), false));
  else
    mcurrentTarget->applyStyle(style);
}

void IRDocument::resetStyle(const IRTargetStyle& style, bool isSelected) {
  // The local version is removed even when the style is not the selected one; only updating the
  // target needs a selection.
  localStyles->remove(style.ID());
  if (!isSelected || !mcurrentTarget)
    return;
  mcurrentTarget->snapshotCreate(undoAction::resetStyle);
  mcurrentTarget->applyStyle(style);
}

std::shared_ptr<IRTargetLayer>
IRDocument::addLayer(addLayerChoice choice, const std::shared_ptr<IRImageContainer>& image) {
  if (!mcurrentTarget)
    return nullptr;
  using S = IRKeys::shapeType;
  // Image layers point at an image by ID: existingImage uses the given image's ID and name, and
  // newImage uses a freshly made ID.
  const auto imageLayer = [](const std::string& imageID, const std::string& name) {
    return Dictionary::make({{"ID", newUUID()},
                             {"imageID", imageID},
                             {"type", std::int64_t(IRKeys::layerType::userImage)},
                             {"name", name}});
  };
  DictionaryPtr dict;
  switch (choice) {
  case addLayerChoice::circle:
    dict = IRKeys::newShapeLayer(S::circle);
    break;
  case addLayerChoice::roundedRectangle:
    dict = IRKeys::newShapeLayer(S::roundedRectangle);
    break;
  case addLayerChoice::windowsTile:
    dict = IRKeys::newShapeLayer(S::rectangle);
    break;
  case addLayerChoice::roundedSquare:
    dict = IRKeys::newShapeLayer(S::roundedSquare);
    break;
  case addLayerChoice::sharedBackground:
    dict = IRKeys::sharedBackground();
    break;
  case addLayerChoice::sharedLogo:
    dict = IRKeys::sharedLogo();
    break;
  case addLayerChoice::sharedBadge:
    dict = IRKeys::sharedBadge();
    break;
  case addLayerChoice::sharedLabel:
    dict = IRKeys::sharedLabel();
    break;
  case addLayerChoice::sharedFileType:
    dict = IRKeys::sharedFileType();
    break;
  case addLayerChoice::textLabel:
    dict = Dictionary::make({{"ID", newUUID()},
                             {"type", std::int64_t(IRKeys::layerType::text)},
                             {"caption", "Untitled"},
                             {"name", "Untitled"},
                             {"scale", 0.14},
                             {"fill", "docLabelColor"}});
    break;
  case addLayerChoice::existingImage:
    if (!image)
      return nullptr;
    dict = imageLayer(image->ID(), image->name());
    break;
  case addLayerChoice::newImage:
    dict = imageLayer(newUUID(), "Untitled");
    break;
  }
  const auto layer = IRKeys::correctLayerOfType(dict, mcurrentTarget);
  // An empty snapshot says the layer did not exist before: undo removes it again.
  layer->storeUndo(kUndoKeyDictionarySnapshot, Value(), undoAction::addLayer);
  mcurrentTarget->appendLayer(layer);
  return layer;
}

void IRDocument::deleteConfirmedHandler(const std::shared_ptr<IRTargetLayer>& layer) {
  if (!layer)
    return;
  // A layer with no target is removed from the current target.
  const auto owner = layer->target() ? layer->target() : mcurrentTarget;
  if (!owner)
    return;
  // The snapshot is taken before removal, so the undo item still holds the layer's content.
  layer->snapshotCreate(undoAction::deleteLayer);
  owner->removeLayer(*layer);
}

void IRDocument::moveLayer(std::int64_t from, std::int64_t to) {
  if (mcurrentTarget)
    mcurrentTarget->moveLayer(from, to, true);
}

DictionaryPtr IRDocument::styleSheetSnapshot() const {
  auto snapshot = Dictionary::make();
  // Null fills are left out of the snapshot.
  for (const auto& [id, fill] : styleSheet)
    if (fill)
      snapshot->set(id, fill->dictionaryValue());
  return snapshot;
}

void IRDocument::restoreStyleSheet(const DictionaryPtr& snapshot) {
  styleSheet.clear();
  // Non-dictionary values are skipped, and each remaining entry becomes a new IRFiller built from
  // the stored dictionary.
  for (const auto& [id, value] : *snapshot)
    if (value.isDictionary())
      styleSheet.set(id, std::make_shared<IRFiller>(value.asDictionary(), false));
}

void IRDocument::replaceStyleSheet(const std::vector<std::shared_ptr<IRFiller>>& fills) {
  // The step keeps the table's own dictionaries: the new fills are other objects, so nothing
  // edits what the step will put back.
  const DictionaryPtr previous = styleSheetSnapshot();
  styleSheet.clear();
  for (const auto& fill : fills)
    if (fill)
      styleSheet.set(fill->ID(), fill);
  undo->addUndo({undoItem{kStyleSheetPath, kUndoKeyDictionarySnapshot, previous}});
}
