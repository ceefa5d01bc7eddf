/*
 * Turns icon elements into .icns and .ico file images, encoding each element's picture on demand.
 * PNGData, ICNSRLEData and ICO32BMPData each return the element's cached encoding when there is
 * one; otherwise they encode its picture, store the result on the element and return a pointer
 * into it. createICNSData and createICOData collect these pointers and lay out headers,
 * directories and data around them. setPicture drops the cached PNG and run-length encodings so
 * that a new picture gets encoded again, and encodeAndRelease fills the caches ahead of time so
 * the picture can be freed.
 */
#include "iconfile/iconWriter.h"

#include "base/diag.h"
#include "iconfile/ByteWriter.h"
#include "iconfile/iconCodecs.h"

namespace {

// The five run-length colour types; each is written with a companion 8-bit mask chunk.
bool isRLEType(std::string_view id) {
  return id == "is32" || id == "il32" || id == "ih32" || id == "it32" || id == "ix32";
}

bool isPNGType(std::string_view id) {
  for (std::string_view t :
       {"icp4", "icp5", "icp6", "ic07", "ic08", "ic09", "ic11", "ic12", "ic13", "ic14", "ic10"})
    if (id == t)
      return true;
  return false;
}

void logSkip(std::string_view id) {
  diag::log("iconWriter.createICNSData we don't currently know how to create data for \"" +
            std::string(id) + "\" so we'll skip it.");
}

// .ico entries this wide are stored as PNG, the others as bitmaps.
constexpr int kICOPNGWidth = 256;

// One chunk to write: its four-character type and a pointer to bytes owned by an element's cache
// or by the local mask list, so it is valid only while those live.
struct Chunk {
  std::string type;
  const Bytes* data;
};

} // namespace

bool iconWriter::canWriteICNSType(std::string_view type) {
  return isRLEType(type) || isPNGType(type);
}

// Picks the same encoding the writer will later ask for: by type for .icns, by width for .ico (256
// wide as PNG, else bitmap). An .ico element without a size encodes nothing and returns false.
bool iconWriter::encodeAndRelease(IconElement& element, bool icns) {
  const std::string id = element.identifierText();
  bool encoded = false;
  if (icns)
    encoded = isRLEType(id) ? ICNSRLEData(element) != nullptr
                            : isPNGType(id) && PNGData(element) != nullptr;
  else if (element.size)
    encoded = element.size->width == kICOPNGWidth ? PNGData(element) != nullptr
                                                  : ICO32BMPData(element) != nullptr;
  // The picture is dropped only after its bytes are cached, so the later write finds them without
  // it.
  if (encoded)
    element.hostPicture.reset();
  return encoded;
}

void iconWriter::setPicture(std::string_view identifier, IconPicturePtr picture) {
  IconElementPtr element = elementDataViaIdentifer(identifier);
  if (!element) {
    element = std::make_shared<IconElement>();
    elements.push_back(element);
  }
  element->identifier = Value(identifier);
  if (picture)
    element->size = IconSize{picture->width(), picture->height()};
  element->hostPicture = std::move(picture);
  // The getters check the cache first, so encodings of the old picture would otherwise be returned
  // in place of the new one.
  removeValues(*element, {IconElementKey::pngData, IconElementKey::ICNSRLE});
}

void iconWriter::setElement(IconElementPtr element) {
  // Only the pointer in the set is swapped, so callers holding the old element still have it, but
  // it leaves the set.
  for (IconElementPtr& existing : elements)
    if (existing->identifier == element->identifier) {
      existing = std::move(element);
      return;
    }
  elements.push_back(std::move(element));
}

const Bytes* iconWriter::PNGData(IconElement& element) {
  if (element.pngData)
    return &*element.pngData;
  const IconPicturePtr picture = pictureValue(element);
  if (!picture)
    return nullptr;
  gfx::PNGEncodeOptions options;
  options.dpi = picture->dpi;
  options.software.clear();
  // Encodes the picture's straight form when it has one, else its bitmap.
  auto encoded = picture->straight ? gfx::encodePNG(*picture->straight, options)
                                   : gfx::encodePNG(picture->bitmap, options);
  if (!encoded) {
    diag::log("iconWriter.PNGData the picture of \"" + element.identifierText() +
              "\" cannot be encoded as PNG.");
    return nullptr;
  }
  // A failed encoding is not cached, so the next request tries again.
  element.pngData = std::move(*encoded);
  return &*element.pngData;
}

ICNSRLEPair iconWriter::ICNS24BitDataAnd8BitMask(const IconPicture& picture) {
  return encodeICNS24BitDataAnd8BitMask(picture);
}

const ICNSRLEPair* iconWriter::ICNSRLEData(IconElement& element) {
  if (element.ICNSRLE)
    return &*element.ICNSRLE;
  const IconPicturePtr picture = pictureValue(element);
  if (!picture)
    return nullptr;
  element.ICNSRLE = encodeICNS24BitDataAnd8BitMask(*picture);
  return &*element.ICNSRLE;
}

const Bytes* iconWriter::ICO32BMPData(IconElement& element) {
  if (element.ICO32BMP)
    return &*element.ICO32BMP;
  const IconPicturePtr picture = pictureValue(element);
  if (!picture)
    return nullptr;
  element.ICO32BMP = encodeICO32BMP(*picture);
  return &*element.ICO32BMP;
}

Bytes iconWriter::createICNSData() {
  std::vector<Chunk> chunks;
  std::vector<Bytes> synthesisedMasks; // masks made for cached pairs that lack one
  // Each element adds at most one mask, so reserving one per element stops a reallocation from
  // moving masks that chunks already point to.
  synthesisedMasks.reserve(elements.size());
  for (const IconElementPtr& element : elements) {
    const std::string id = element->identifierText();
    if (isRLEType(id)) {
      const ICNSRLEPair* pair = ICNSRLEData(*element);
      if (!pair) {
        diag::log("iconWriter.createICNSData \"" + id + "\" has no picture, so we'll skip it.");
        continue;
      }
      const Bytes* mask = pair->mask ? &*pair->mask : nullptr;
      if (!mask) {
        // Colour data without a mask (kept from a file): an opaque mask of the type's size.
        const int n = knownICNSTypeSize(id)->width;
        synthesisedMasks.emplace_back(std::size_t(n) * std::size_t(n), std::uint8_t(255));
        mask = &synthesisedMasks.back();
      }
      chunks.push_back({id, &pair->colour});
      // The mask type is the colour type's second letter followed by 8mk: il32 gives l8mk and is32
      // gives s8mk.
      chunks.push_back({std::string(1, id[1]) + "8mk", mask});
    } else if (isPNGType(id)) {
      const Bytes* png = PNGData(*element);
      if (!png) {
        diag::log("iconWriter.createICNSData \"" + id + "\" has no picture, so we'll skip it.");
        continue;
      }
      chunks.push_back({id, png});
    } else {
      logSkip(id);
    }
  }

  // The first 16 bytes hold the file header and the table-of-contents header, then 8 bytes per
  // table entry, then each chunk's 8-byte header and its data. Two chunks of 100 and 50 bytes give
  // 16 + 16 + 108 + 58 = 198.
  std::uint64_t total = 16 + 8 * std::uint64_t(chunks.size());
  for (const Chunk& c : chunks)
    total += 8 + c.data->size();
  ByteWriter out;
  out.reserve(std::size_t(total));
  out.fourCC("icns");
  out.u32BE(std::uint32_t(total));
  out.fourCC("TOC ");
  // The table's length counts its own 8-byte header, so two chunks give 24.
  out.u32BE(std::uint32_t(8 + 8 * chunks.size()));
  for (const Chunk& c : chunks) {
    out.fourCC(c.type);
    // Lengths in the table and in the chunk headers both include the 8 header bytes.
    out.u32BE(std::uint32_t(c.data->size() + 8));
  }
  for (const Chunk& c : chunks) {
    out.fourCC(c.type);
    out.u32BE(std::uint32_t(c.data->size() + 8));
    out.bytes(*c.data);
  }
  return out.release();
}

Bytes iconWriter::createICOData() {
  struct Entry {
    IconSize size;
    const Bytes* data;
    microsoftICODataHeader header;
  };
  std::vector<Entry> entries;
  for (const IconElementPtr& element : elements) {
    IconSize size{};
    if (element->size)
      size = *element->size;
    else if (const IconPicturePtr picture = pictureValue(*element))
      size = {picture->width(), picture->height()};
    // Width alone decides the format, as in encodeAndRelease, so an encoding cached there is the
    // one used here.
    const bool asPNG = size.width == kICOPNGWidth;
    // Bitmap data kept from a file keeps the depth its directory entry announced.
    const bool keptBitmap = !asPNG && element->ICO32BMP && element->icoHeader;
    const Bytes* data = asPNG ? PNGData(*element) : ICO32BMPData(*element);
    if (!data || size.width <= 0 || size.height <= 0) {
      diag::log("iconWriter.createICOData \"" + element->identifierText() +
                "\" has no picture, so we'll skip it.");
      continue;
    }
    microsoftICODataHeader h;
    // Directory fields are one byte wide, so a width of 256 is written as 0 and 48 stays 48.
    h.width = std::uint16_t(size.width % 256);
    h.height = std::uint16_t(size.height % 256);
    h.planes = 1;
    h.bitCount = 32;
    if (keptBitmap) {
      h.colorCount = element->icoHeader->colorCount;
      h.planes = element->icoHeader->planes;
      h.bitCount = element->icoHeader->bitCount;
    }
    entries.push_back({size, data, h});
  }

  ByteWriter out;
  out.u16LE(0);
  out.u16LE(1);
  out.u16LE(std::uint16_t(entries.size()));
  // Data starts after the 6-byte file header and a 16-byte directory entry per image, so two
  // entries put the first image at 38.
  std::uint32_t offset = std::uint32_t(6 + 16 * entries.size());
  for (const Entry& e : entries) {
    out.u8(std::uint8_t(e.header.width));
    out.u8(std::uint8_t(e.header.height));
    out.u8(e.header.colorCount);
    out.u8(0);
    out.u16LE(e.header.planes);
    out.u16LE(e.header.bitCount);
    out.u32LE(std::uint32_t(e.data->size()));
    out.u32LE(offset);
    offset += std::uint32_t(e.data->size());
  }
  for (const Entry& e : entries)
    out.bytes(*e.data);
  return out.release();
}
