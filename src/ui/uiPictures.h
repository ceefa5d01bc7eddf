#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <filesystem>
#include <memory>
#include <string>

class DKPicture;
class IconIO;
class QPainter;
namespace gfx {
class Bitmap;
}

// Pictures of the core as Qt images, and the derived pictures the windows draw. Every core
// picture reaches the screen through here: rendered by the core at the device pixel size and
// handed over as a premultiplied QImage whose device pixel ratio makes it exactly its point
// size, so it stays sharp on 1x and 2x screens.
namespace uiPictures {

// A copy of a core bitmap (premultiplied RGBA, row 0 at the top).
QImage imageFromBitmap(const gfx::Bitmap& bitmap);

// The picture fitted into `points` (proportions kept, centred) at the device pixel ratio.
// A null image for a missing or invalid picture.
QImage pictureImage(const std::shared_ptr<DKPicture>& picture, QSize points, qreal ratio);
// The bundled artwork of that name (see DKPicture::imageNamed), drawn the same way.
QImage namedImage(const std::string& name, QSize points, qreal ratio);

// Fills `area` with `tile` repeated, the pattern's phase fixed at `origin` (a window passes
// its top-left corner so the pattern stays put while it is resized from the bottom).
void drawTiled(QPainter& painter, const QRect& area, const QImage& tile, QPoint origin);

// A copy of the picture painted in one colour, its alpha kept (template pictures in a tint).
QImage colorizeImage(const QImage& image, const QColor& color);

// The same pixels at a new point size: only the device pixel ratio changes, so the copy shares
// the image data until either is written.
QImage softCopy(const QImage& image, QSize points);

// A Qt icon holding every representation of the picture at its own pixel size.
QIcon copyNSImageID(const DKPicture& picture);
// The desktop's icon for a file or folder (by its type, as the file manager shows it).
QIcon iconForFile(const std::filesystem::path& file);

// Every element of an icon file, decoded, as one icon of the given point size; elements that
// do not decode are left out.
QIcon createNSImage(IconIO& icon, QSize points);
// Puts the icon file's bytes on the clipboard as "image/x-icns" (or "image/vnd.microsoft.icon"
// for .ico data), with the largest element as an ordinary picture beside them.
void copyToClipboard(IconIO& icon, const QByteArray& fileBytes, bool isICO);

} // namespace uiPictures
