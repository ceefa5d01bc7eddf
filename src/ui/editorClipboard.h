#pragma once

#include "base/Value.h"

#include <QByteArray>
#include <QImage>

#include <filesystem>
#include <memory>

class IRDocument;
class IRImageContainer;
class IRUserImageLayer;
class QMimeData;

// The document window's clipboard and dropped files, in the desktop's formats: the current
// target as image/png of its 1024 x 1024 rendering, and its style (its layer stack) as an XML
// property list under a private type. Whatever comes back from the clipboard or a drop is
// outside input: it is read through the core's readers and checked before it is used.
namespace editorClipboard {

inline constexpr const char* kStyleMimeType =
    "application/x-org.sigilcraft.sigilcraft.iconDescription.styleData";
inline constexpr int kCopySize = 1024;
// A pasted style with more layers than this is not a style a user made.
inline constexpr size_t kMaxStyleLayers = 256;

// The clipboard contents for "Copy": the picture and the style of the current target; null
// without a current target or when neither could be made.
QMimeData* copyCurrentTarget(const IRDocument& document);

bool hasStyle(const QMimeData* data);
bool hasPicture(const QMimeData* data);

// The style dictionary in clipboard bytes, checked as a document read from disk would be:
// a property list within the shape limits whose "layers" is an array of layer dictionaries of
// known kinds (each given an ID when it lacks one). Nil when nothing usable is there.
DictionaryPtr styleFromBytes(const QByteArray& bytes);

// "Paste icon style": gives the current target the clipboard's style as one undo step, keeping
// the target's last selected style. False, changing nothing, when the data is unusable.
bool pasteStyle(IRDocument& document, const QMimeData* data);

// Pastes the clipboard's picture into the user image layer's image (one undo step; an
// untitled document is first saved to its auto-save package). Nil when there is no picture or
// it could not be stored.
std::shared_ptr<IRImageContainer> pastePicture(IRDocument& document,
                                               const std::shared_ptr<IRUserImageLayer>& layer,
                                               const QImage& picture);

} // namespace editorClipboard
