/*
 * Moves the current target to and from the clipboard. Copy renders it as PNG and writes its style
 * as an XML property list. Style paste checks the clipboard bytes for size, shape, layer count and
 * layer kinds, then rebuilds a new dictionary from the layers that pass. It applies that
 * dictionary as one undo step. Picture paste copies a QImage row by row into a core bitmap, wraps
 * it as a picture and stores it under the layer's image ID, creating that ID first if needed.
 */
#include "ui/editorClipboard.h"

#include "gfx/Bitmap.h"
#include "model/IRDocument.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"
#include "model/IRUserImageLayer.h"
#include "model/identifiers.h"
#include "picture/DKPicture.h"
#include "storage/IRDocumentStorage.h"
#include "storage/PropertyList.h"
#include "storage/PropertyListShape.h"
#include "ui/DocumentOps.h"

#include <QBuffer>
#include <QMimeData>

#include <cstring>
#include <span>

namespace editorClipboard {

namespace {

// The layer's image ID, made (as an undo step) when the layer has none yet.
std::string imageIDOf(IRUserImageLayer& layer) {
  std::string imageID = layer.imageID();
  if (imageID.empty()) {
    imageID = newUUID();
    // A fresh UUID is written into the layer so that the stored image has a key, and later pastes
    // reuse it.
    layer.setValue(IRLayerProperties::imageID, imageID);
  }
  return imageID;
}

} // namespace

QMimeData* copyCurrentTarget(const IRDocument& document) {
  const auto target = document.currentTarget();
  if (!target)
    return nullptr;
  auto data = std::make_unique<QMimeData>();
  // The target is rendered square at kCopySize pixels, scale 1.0 and 144 dpi.
  const QImage picture = DocumentOps::renderTarget(
      document, target, IRKeys::renderingMode::clipboard, {kCopySize, kCopySize}, 1.0, 144);
  if (!picture.isNull()) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A failed PNG encode only leaves that format out, and the style can still be offered alone.
    if (picture.save(&buffer, "PNG"))
      data->setData("image/png", png);
  }
  if (const auto xml = plist::toXML(*target->createStyle()->dictionaryValue()))
    data->setData(kStyleMimeType, QByteArray::fromStdString(xml.value()));
  // The result is null when neither format could be made. Otherwise the caller takes ownership of
  // the released object.
  if (data->formats().isEmpty())
    return nullptr;
  return data.release();
}

bool hasStyle(const QMimeData* data) {
  return data && data->hasFormat(kStyleMimeType);
}

bool hasPicture(const QMimeData* data) {
  return data && (data->hasImage() || data->hasFormat("image/png"));
}

DictionaryPtr styleFromBytes(const QByteArray& bytes) {
  // Oversized or empty bytes are rejected before any parsing; the size is widened to 64 bits for
  // the comparison.
  if (bytes.isEmpty() || std::uint64_t(bytes.size()) > plist::kMaxFileBytes)
    return nullptr;
  const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          size_t(bytes.size()));
  // The shape limits are checked on the raw bytes before any dictionary is built from them.
  if (!plist::shapeWithinLimits(raw))
    return nullptr;
  const DictionaryPtr style = plist::dictionaryFromBytes(raw);
  if (!style)
    return nullptr;
  const Value layers = style->value("layers");
  if (!layers.isArray() || layers.asArray()->empty() || layers.asArray()->size() > kMaxStyleLayers)
    return nullptr;
  DictionaryArray kept;
  for (const DictionaryPtr& layer : *layers.asArray()) {
    const Value type = layer ? layer->value("type") : Value();
    // A missing, null or non-numeric type reads as -1. Layers whose kind falls outside the range
    // from generic to applicationPatch are dropped.
    const std::int64_t kind = type.isNumber() ? type.toInteger(-1) : -1;
    if (kind < std::int64_t(IRKeys::layerType::generic) ||
        kind > std::int64_t(IRKeys::layerType::applicationPatch))
      continue; // a layer of no kind we draw
    if (!layer->value("ID").isString() || layer->value("ID").asString().empty())
      layer->set("ID", newUUID());
    kept.push_back(layer);
  }
  if (kept.empty())
    return nullptr;
  // Only the ID and the kept layers carry over, and every other key in the clipboard dictionary is
  // discarded. A non-string ID becomes an empty string.
  auto checked = Dictionary::make();
  checked->set("ID", style->value("ID").isString() ? style->value("ID") : Value(std::string()));
  checked->set("layers", std::move(kept));
  return checked;
}

bool pasteStyle(IRDocument& document, const QMimeData* data) {
  const auto target = document.currentTarget();
  if (!target || !hasStyle(data))
    return false;
  const DictionaryPtr style = styleFromBytes(data->data(kStyleMimeType));
  if (!style)
    return false;
  // The last selected style ID is read before the snapshot and apply and written back afterwards,
  // so pasting leaves it unchanged.
  const std::string keptStyleID = target->lastSelectedStyleID();
  target->snapshotCreate(undoAction::pasteStyle);
  target->applyStyle(IRTargetStyle(style, false));
  target->setLastSelectedStyleID(keptStyleID);
  return true;
}

std::shared_ptr<IRImageContainer> pastePicture(IRDocument& document,
                                               const std::shared_ptr<IRUserImageLayer>& layer,
                                               const QImage& picture) {
  if (!layer || picture.isNull())
    return nullptr;
  // The image is converted to premultiplied RGBA so that each row can be copied byte for byte,
  // row(y).size() bytes at a time.
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  auto bitmap = gfx::Bitmap::create(rgba.width(), rgba.height());
  if (!bitmap)
    return nullptr; // empty or larger than any picture the core keeps
  for (int y = 0; y < rgba.height(); ++y)
    std::memcpy(bitmap->row(y).data(), rgba.constScanLine(y), bitmap->row(y).size());
  const auto made = DKPicture::initWithCGImageRef(bitmap.value(), {72, 72});
  if (!made)
    return nullptr;
  // imageIDOf may set a new ID on the layer before the image is stored under it.
  return IRDocumentStorage::pasteImage(document, imageIDOf(*layer), made, layer);
}

} // namespace editorClipboard
