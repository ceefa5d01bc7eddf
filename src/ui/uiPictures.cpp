/*
 * Turns core bitmaps into Qt images and icons. imageFromBitmap is the single copy step; the other
 * functions render or decode first, then pass through it. Where a point size is given, they set a
 * device pixel ratio so pixel sizes map to point sizes. The remaining helpers tile, tint or
 * rescale QImages, fetch desktop file icons, and put icon files on the clipboard.
 */
#include "ui/uiPictures.h"

#include "iconfile/IconIO.h"
#include "picture/DKPicture.h"

#include <QApplication>
#include <QClipboard>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace uiPictures {

QImage imageFromBitmap(const gfx::Bitmap& bitmap) {
  // Only premultiplied RGBA8 is accepted, matching the QImage format, and any other format gives a
  // null image. Rows are copied one at a time, so the two row strides need not agree.
  if (bitmap.isEmpty() || bitmap.format() != gfx::PixelFormat::Rgba8Premultiplied)
    return {};
  QImage image(bitmap.width(), bitmap.height(), QImage::Format_RGBA8888_Premultiplied);
  if (image.isNull())
    return {};
  for (int y = 0; y < bitmap.height(); ++y) {
    const auto row = bitmap.row(y);
    std::memcpy(image.scanLine(y), row.data(), row.size());
  }
  return image;
}

QImage pictureImage(const std::shared_ptr<DKPicture>& picture, QSize points, qreal ratio) {
  if (!picture || !picture->isValid() || points.isEmpty() || picture->width() <= 0 ||
      picture->height() <= 0)
    return {};
  // Fitting goes by the tighter axis. A 200x100 picture fitted into 64x64 points at ratio 2 gives
  // scale 0.32 and a 128x64-pixel render, which is 64x32 points once the ratio is set. Neither
  // side drops below one pixel.
  const double scale = std::min(points.width() / double(picture->width()),
                                points.height() / double(picture->height()));
  const int width = std::max(1, int(std::lround(picture->width() * scale * ratio)));
  const int height = std::max(1, int(std::lround(picture->height() * scale * ratio)));
  const auto bitmap = picture->pictureValue(width, height);
  if (!bitmap)
    return {};
  QImage image = imageFromBitmap(*bitmap);
  image.setDevicePixelRatio(ratio);
  return image;
}

QImage namedImage(const std::string& name, QSize points, qreal ratio) {
  return pictureImage(DKPicture::imageNamed(name), points, ratio);
}

void drawTiled(QPainter& painter, const QRect& area, const QImage& tile, QPoint origin) {
  // A missing tile paints plain white instead.
  if (tile.isNull()) {
    painter.fillRect(area, Qt::white);
    return;
  }
  painter.save();
  painter.setBrushOrigin(origin);
  QBrush brush(tile);
  // The brush tiles in device pixels; scale the pattern back to points.
  const qreal ratio = tile.devicePixelRatio();
  if (ratio != 1.0) {
    QTransform transform;
    transform.scale(1.0 / ratio, 1.0 / ratio);
    brush.setTransform(transform);
  }
  painter.fillRect(area, brush);
  painter.restore();
}

QImage colorizeImage(const QImage& image, const QColor& color) {
  if (image.isNull())
    return {};
  QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&out);
  // SourceIn keeps each pixel's alpha and replaces its colour. The rectangle is in points because
  // the painter works in the image's logical coordinates.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(QRect(QPoint(0, 0), out.size() / out.devicePixelRatio()), color);
  painter.end();
  return out;
}

QImage softCopy(const QImage& image, QSize points) {
  if (image.isNull() || points.width() <= 0)
    return image;
  QImage copy = image; // shares the pixels
  // A 128-pixel-wide image at 64 points gets ratio 2; only the width counts.
  copy.setDevicePixelRatio(qreal(image.width()) / qreal(points.width()));
  return copy;
}

QIcon copyNSImageID(const DKPicture& picture) {
  QIcon icon;
  for (const DKPixelSize& size : picture.availableSizes()) {
    const auto bitmap = picture.pictureValue(size.width, size.height);
    if (bitmap)
      icon.addPixmap(QPixmap::fromImage(imageFromBitmap(*bitmap)));
  }
  return icon;
}

QIcon iconForFile(const std::filesystem::path& file) {
  // The provider is built once, on first use, and reused for every call.
  static QFileIconProvider provider;
  return provider.icon(QFileInfo(QString::fromStdString(file.string())));
}

QIcon createNSImage(IconIO& icon, QSize points) {
  QIcon out;
  for (const IconElementPtr& element : icon.elements) {
    // Elements are skipped when they are null, don't decode, or are not in the one format
    // imageFromBitmap accepts.
    const IconPicturePtr picture = element ? IconIO::pictureValue(*element) : nullptr;
    if (!picture)
      continue;
    QImage image = imageFromBitmap(picture->bitmap);
    if (image.isNull())
      continue;
    if (points.width() > 0)
      image = softCopy(image, points);
    out.addPixmap(QPixmap::fromImage(image));
  }
  return out;
}

void copyToClipboard(IconIO& icon, const QByteArray& fileBytes, bool isICO) {
  auto* data = new QMimeData;
  data->setData(isICO ? "image/vnd.microsoft.icon" : "image/x-icns", fileBytes);
  QImage largest;
  for (const IconElementPtr& element : icon.elements) {
    const IconPicturePtr picture = element ? IconIO::pictureValue(*element) : nullptr;
    // The widest element is kept, and a later one of equal width does not replace it. The
    // clipboard takes ownership of data.
    if (picture && picture->width() > largest.width())
      largest = imageFromBitmap(picture->bitmap);
  }
  if (!largest.isNull())
    data->setImageData(largest);
  QApplication::clipboard()->setMimeData(data);
}

} // namespace uiPictures
