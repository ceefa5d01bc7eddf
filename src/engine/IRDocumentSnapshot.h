#pragma once

#include "base/Value.h"

#include <memory>
#include <vector>

class DKPicture;
class IRDocument;
class IRTargetDescription;

// A deep copy of everything a rendering of a document reads — icons with their targets and
// layers, the fill table, the image table with its pictures, the shared label texts — taken
// on the thread that owns the document. A build renders from the copy on its own thread
// while the user goes on editing, saving or closing the original.
class IRDocumentSnapshot {
public:
  // Copies the document and finds the copies of `targets` (targets that are not part of the
  // document are copied on their own, without an icon).
  IRDocumentSnapshot(const IRDocument& document,
                     const std::vector<std::shared_ptr<IRTargetDescription>>& targets);
  ~IRDocumentSnapshot();
  IRDocumentSnapshot(const IRDocumentSnapshot&) = delete;
  IRDocumentSnapshot& operator=(const IRDocumentSnapshot&) = delete;

  IRDocument& document() { return *mdocument; }
  // The copies of the targets given, in their order.
  const std::vector<std::shared_ptr<IRTargetDescription>>& targets() const { return mtargets; }

  // Every dictionary and array of dictionaries rebuilt; texts, numbers and bytes copied.
  static DictionaryPtr deepClone(const DictionaryPtr& source);
  // A picture of its own over the same immutable representations, with the same size,
  // resolution and drawing mode.
  static std::shared_ptr<DKPicture> clonePicture(const std::shared_ptr<DKPicture>& picture);

private:
  std::unique_ptr<IRDocument> mdocument;
  std::vector<std::shared_ptr<IRTargetDescription>> mtargets;
};
