#pragma once

#include "storage/imageStorage.h"

#include "base/Error.h"

#include <QIcon>
#include <QImage>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IRDocument;
class IRFiller;
class IRImageContainer;
class IRTargetLayer;

// The palette's and the style editors' calls into the core (fill pictures, the font catalog,
// user images and their file references), as DocumentOps is the window's: widgets never call
// the renderer or the storage themselves.
namespace paletteOps {

// The fill's menu swatch (12 points, with its double-density picture).
QIcon fillMenuIcon(const IRFiller& fill);
// The fill painted over a whole picture of `points` at the device pixel ratio.
QImage fillPreview(const IRFiller& fill, QSize points, qreal ratio);

// The font families the renderer can draw, in the font manager's order; each face with the
// name a text layer stores. Read once per run.
struct fontFace {
  QString styleName;
  QString fontName;
};
struct fontFamily {
  QString name;
  std::vector<fontFace> faces;
};
const std::vector<fontFamily>& fontFamilies();
// The family of the face a stored font name draws with, and that face's catalog name; empty
// for a system font (".") or a name nothing answers.
std::pair<QString, QString> resolveFont(const std::string& fontName);

// Puts the file into the layer's image (see IRDocumentStorage::chooseImageFile): its picture,
// or a page standing for a file that is no picture. The error's message says what went wrong,
// for the user; a file that claims to be a picture but cannot be decoded changes nothing.
Result<imageStorage::chosenPicture> chooseImageFile(IRDocument& document,
                                                    const std::shared_ptr<IRTargetLayer>& layer,
                                                    const std::filesystem::path& file);
// Takes the image out of the layer's record (undoable). False when there was none.
bool removeImage(IRDocument& document, const std::shared_ptr<IRTargetLayer>& layer);

// Where a reload finds the image's source file, and what happened to it since it was chosen.
struct reloadSource {
  enum class state { unchanged, edited, replaced, moved, gone, none };
  state what = state::none;
  std::optional<std::filesystem::path> file; // for unchanged, edited, replaced and moved
  std::string recordedName;                  // the file name as chosen
  std::string detail;                        // why it is gone
};
reloadSource findReloadSource(IRImageContainer& image);
// The name of the file the image came from, or empty.
QString sourceFileName(IRImageContainer& image);

} // namespace paletteOps
