#pragma once

#include "base/Error.h"
#include "base/Value.h"
#include "model/IRKeys.h"
#include "storage/IRDocumentStorage.h"

#include <QImage>
#include <QSize>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class IRDocument;
class IRTargetDescription;
class IRTargetStyle;

// The editor's calls into the core's rendering and storing operations, one line each where
// the core allows it. Windows and widgets never call the renderer or the document storage
// themselves: they come through here.
namespace DocumentOps {

// The target (the document's current target when null) rendered for a purpose at
// `points` x the device pixel ratio, transparent around the icon. Null when there is nothing
// to draw or the picture cannot be made. `optimizeForSpeed` asks for the fast drawing of a
// drag (no layer shadows, pictures scaled without interpolation); it goes into this
// rendering's own options only, so nothing else (a build running meanwhile) draws that way.
QImage renderTarget(const IRDocument& document, std::shared_ptr<IRTargetDescription> target,
                    IRKeys::renderingMode mode, QSize points, qreal ratio, int dpi,
                    bool optimizeForSpeed = false);

// What the target would look like in `style` (the user's own version of it when `localStyle`
// is given): a throw-away copy of the target is styled and rendered, so neither the document
// nor its undo history is touched.
QImage renderStyle(const IRDocument& document, const IRTargetDescription& target,
                   const IRTargetStyle& style, const DictionaryPtr& localStyle, QSize points,
                   qreal ratio);

// Saving and opening. The error says what could not be written or read; a declined "Open
// Anyway" is ErrorCode::Cancelled.
Result<IRDocumentStorage::saveOutcome> save(IRDocument& document,
                                            const std::filesystem::path& file);
Result<void> open(IRDocument& document, const std::filesystem::path& package,
                  const IRDocumentStorage::newerVersionQuestion& openNewerAnyway);
// The auto-save package of an untitled document, and writing it there without touching the
// document's identity or changed state.
std::filesystem::path temporaryFile(IRDocument& document);
bool autoSave(IRDocument& document);
// Moves the untitled document's auto-save package to the trash when there is one. An error
// only when a package exists and the trash refused it.
Result<void> trashAutoSave(IRDocument& document);
// The package the document was opened from or saved to; empty for an untitled document
// (whose only package is its auto-save).
std::filesystem::path documentFile(const IRDocument& document);
// The name a document file is shown under (the document extension hidden), and the path with
// that extension added when the user left it out.
std::string displayName(const std::filesystem::path& file);
std::filesystem::path withDocumentExtension(const std::filesystem::path& file);

} // namespace DocumentOps
