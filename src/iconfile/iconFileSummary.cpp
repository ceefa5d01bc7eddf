/*
 * Opens an icon file as whichever of the two icon types its bytes or extension point to, then
 * turns each of its elements into a summary row without decoding any pixels. openIconFileByContent
 * settles on a type before handing the file to iconReader::readFile. summariseElements walks the
 * reader's elements in file order and asks encodingOf which stored form each holds. encodingOf
 * tests the forms in a fixed order, so the first form present names the row.
 */
#include "iconfile/iconFileSummary.h"

#include "iconfile/ByteReader.h"
#include "iconfile/JPEG2000Decoder.h"
#include "iconfile/iconFileTypes.h"

std::shared_ptr<iconReader> openIconFileByContent(const std::filesystem::path& file,
                                                  iconReader::Alert& alert) {
  std::string type = iconFileTypes::typeIdentifierForFile(file);
  const std::string& ico = iconFileTypes::WindowsIconFile().UTI;
  // Anything recognised as neither icon type, such as PNG, TIFF or nothing at all, is forced to
  // one: .ico when the extension says so, otherwise .icns, so readFile always gets a type it
  // reads.
  if (type != ico && type != iconFileTypes::icns().UTI)
    type =
        iconFileTypes::WindowsIconFile().matchesExtension(file) ? ico : iconFileTypes::icns().UTI;
  return iconReader::readFile(file, type, &alert);
}

namespace {

bool isPNG(const Bytes& data) {
  return data.size() >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
}

std::string encodingOf(const IconElement& e) {
  if (e.pngData)
    return isPNG(*e.pngData) ? "png" : isJPEG2000Data(*e.pngData) ? "jpeg2000" : "unknown";
  if (e.ICNSRLE) {
    const std::string id = e.identifierText();
    if (IconIO::isOneBitICNSType(id))
      return id == "ICON" ? "1bit" : "1bit+mask";
    const Bytes& colour = e.ICNSRLE->colour;
    // An ARGB type whose channel data starts with the four-byte tag is ARGB. Without the tag,
    // colour data of exactly width × width × 4 bytes counts too, e.g. 16 × 16 × 4 = 1024 bytes.
    if (IconIO::isARGBICNSType(id) && colour.size() >= 4 && colour[0] == 'A' && colour[1] == 'R' &&
        colour[2] == 'G' && colour[3] == 'B')
      return "argb";
    const int n = e.size ? e.size->width : 0;
    if (e.ICNSRLE->colour.size() == std::size_t(n) * std::size_t(n) * 4)
      return "argb";
    return e.ICNSRLE->mask ? "rle24+mask" : "rle24";
  }
  if (e.ICO32BMP) {
    if (isPNG(*e.ICO32BMP))
      return "png-in-ico";
    ByteReader in(*e.ICO32BMP);
    const auto headerSize = in.readU32LE();
    // After the 4-byte header size, skipping width, height and planes (4 + 4 + 2 bytes) leaves the
    // reader at the bit count, so a 32-bit entry reads as "bmp32".
    if (headerSize && *headerSize == 40 && in.skip(10))
      if (const auto bits = in.readU16LE())
        return "bmp" + std::to_string(*bits);
    return "unknown";
  }
  if (e.dataImageOnly)
    return "rle24 (no mask)";
  if (e.dataMaskOnly)
    return "mask (no colour)";
  if (e.hostPicture)
    return "picture";
  return "none";
}

} // namespace

std::vector<IconElementSummary> summariseElements(const IconIO& set) {
  std::vector<IconElementSummary> rows;
  for (const IconElementPtr& e : set.elements) {
    IconElementSummary r;
    r.identifier = e->identifierText();
    r.numericIdentifier = e->identifier.isNumber();
    if (e->size) {
      r.width = e->size->width;
      r.height = e->size->height;
    }
    r.encoding = encodingOf(*e);
    // Elements that stamp no resolution are reported at 72.
    r.dpi = e->dpi.value_or(72);
    r.dark = e->dark;
    rows.push_back(std::move(r));
  }
  return rows;
}
