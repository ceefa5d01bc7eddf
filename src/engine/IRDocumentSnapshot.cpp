/*
 * Builds a detached copy of a document for rendering: every icon, fill and image record, plus the
 * label and style dictionaries, is deep-cloned into a fresh IRDocument, and the requested targets
 * are mapped onto their copies. deepClone and cloneValue recurse through nested dictionaries and
 * arrays of dictionaries, and clonePicture gives each image record a picture object of its own.
 * The first target found is selected in the copy.
 */
#include "engine/IRDocumentSnapshot.h"

#include "model/IRDocument.h"
#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "picture/DKPicture.h"

namespace {

// Arrays are treated as arrays of dictionaries and each element is cloned; every other value
// (texts, numbers, bytes) is copied as a Value.
Value cloneValue(const Value& value) {
  if (value.isDictionary())
    return Value(IRDocumentSnapshot::deepClone(value.asDictionary()));
  if (value.isArray()) {
    DictionaryArray copies;
    copies.reserve(value.asArray()->size());
    for (const DictionaryPtr& element : *value.asArray())
      copies.push_back(IRDocumentSnapshot::deepClone(element));
    return Value(std::move(copies));
  }
  return value;
}

} // namespace

DictionaryPtr IRDocumentSnapshot::deepClone(const DictionaryPtr& source) {
  if (!source)
    return nullptr;
  auto copy = Dictionary::make();
  for (const auto& [key, value] : *source)
    copy->set(key, cloneValue(value));
  return copy;
}

std::shared_ptr<DKPicture>
IRDocumentSnapshot::clonePicture(const std::shared_ptr<DKPicture>& picture) {
  if (!picture)
    return nullptr;
  // An invalid picture still yields a new, empty picture, so only a null source gives null.
  auto copy = std::make_shared<DKPicture>();
  if (!picture->isValid())
    return copy;
  auto image = std::make_shared<DKPicture::Image>();
  // The representation list is copied, so both pictures share the representations themselves,
  // while size, resolution and drawing mode are set on the copy.
  image->reps = picture->representations();
  image->pointSize = {int(picture->width()), int(picture->height())};
  copy->Constructor(std::move(image));
  copy->setResolution(picture->resolution());
  copy->setDrawingMode(picture->drawingMode());
  return copy;
}

IRDocumentSnapshot::IRDocumentSnapshot(
    const IRDocument& source, const std::vector<std::shared_ptr<IRTargetDescription>>& targets)
    : mdocument(std::make_unique<IRDocument>()) {
  IRDocument& copy = *mdocument;
  std::vector<std::shared_ptr<IRIconDescription>> icons;
  for (const auto& icon : source.icons())
    icons.push_back(std::make_shared<IRIconDescription>(deepClone(icon->dictionaryValue()), false));
  copy.listIcons(icons);

  // The new document's tables are cleared first so only the source's entries remain; null fills
  // and images are skipped.
  copy.styleSheet.clear();
  for (const auto& [id, fill] : source.styleSheet)
    if (fill)
      copy.styleSheet.set(id,
                          std::make_shared<IRFiller>(deepClone(fill->dictionaryValue()), false));
  copy.imageStore.clear();
  for (const auto& [id, image] : source.imageStore) {
    if (!image)
      continue;
    auto record = std::make_shared<IRImageContainer>(deepClone(image->dictionaryValue()), false);
    record->setNSImage(clonePicture(image->NSImage()));
    record->setBundleFolder(image->bundleFolder());
    copy.imageStore.set(id, std::move(record));
  }
  // A missing dictionary becomes an empty one, so the copy never holds null in these fields.
  copy.sharedLabelSettings =
      source.sharedLabelSettings ? deepClone(source.sharedLabelSettings) : Dictionary::make();
  copy.localStyles = source.localStyles ? deepClone(source.localStyles) : Dictionary::make();
  copy.backgroundName = source.backgroundName;

  // Targets are found by position: the copies mirror the original's icons and targets.
  for (const auto& target : targets) {
    std::shared_ptr<IRTargetDescription> found;
    for (std::size_t i = 0; i < source.icons().size() && !found; ++i) {
      const auto& liveTargets = source.icons()[i]->allTargets();
      for (std::size_t j = 0; j < liveTargets.size() && !found; ++j)
        if (liveTargets[j] == target)
          found = icons[i]->target(std::int64_t(j));
    }
    if (!found && target)
      found = std::make_shared<IRTargetDescription>(deepClone(target->dictionaryValue()), false);
    if (found)
      mtargets.push_back(std::move(found));
  }
  if (!mtargets.empty())
    copy.selectTarget(mtargets.front());
}

IRDocumentSnapshot::~IRDocumentSnapshot() = default;
