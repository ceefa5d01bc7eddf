#pragma once

#include "iconfile/ByteReader.h"
#include "iconfile/IconElement.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The ordered set of elements of one icon file and the conversions from stored data to
// pictures. Decoding never throws on bad data: it logs one diagnostic line and yields a null
// picture (or a blank one where the format says so).
class IconIO {
public:
  virtual ~IconIO() = default;

  // In insertion order, which is the order writers emit them in.
  std::vector<IconElementPtr> elements;

  // The first element (of the dark-appearance set: never) whose identifier, as text, equals
  // `identifier` exactly; null when none.
  IconElementPtr elementDataViaIdentifer(std::string_view identifier) const;
  std::size_t count() const { return elements.size(); }
  // Finds or appends the element and makes the PNG bytes its authoritative data.
  void setPNGData(std::string_view identifier, Bytes png);
  static void removeValues(IconElement& element, std::initializer_list<std::string_view> keys);

  // Decodes the element by representation precedence and caches the picture in it.
  static IconPicturePtr pictureValue(IconElement& element);

  // The square pixel size an ICNS type code implies; nothing (and a log line) for codes
  // outside the table.
  static std::optional<IconSize> imageSizeFromICNSIdentifier(std::string_view code);
  // The same look-up without the log line, for callers that only ask.
  static std::optional<IconSize> knownICNSTypeSize(std::string_view code);
  // Whether the type is stamped 144 dpi (a double-density type).
  static bool isDoubleDensityICNSType(std::string_view code);
  // The types stored as ARGB (a tag, then run-length alpha, red, green and blue planes) or
  // as PNG: "ic04", "ic05", "icsb", "icsB", "sb24", "SB24".
  static bool isARGBICNSType(std::string_view code);
  // The one-bit types: image bits, then mask bits ("ICON": image bits alone).
  static bool isOneBitICNSType(std::string_view code);
  // Their pixel height: 12 for the mini icon "icm#", else the side.
  static int oneBitICNSHeight(std::string_view code, int side);

  // ICNS 24-bit channel data (uncompressed ARGB or run-length planes) and an optional 8-bit
  // mask to an N x N picture. Null only when N is not a valid side.
  static IconPicturePtr decomposeByteRunData(std::span<const std::uint8_t> colour,
                                             std::optional<std::span<const std::uint8_t>> mask,
                                             int N, std::string_view typeCode);
  // One .ico entry (bitmap or PNG) to a picture; null when undecodable, blank for bit depths
  // without a decoder (16 bits). Bitmaps of 1, 4 and 8 bits read the palette length their
  // header gives (colours used, else one per index); 24-bit bitmaps take alpha from the AND
  // mask, as the palette depths do.
  static IconPicturePtr decomposeMSICO(const microsoftICODataHeader& header,
                                       std::span<const std::uint8_t> data);
  // Reads one 1-bit plane of `height` rows, bottom row first, each row padded to 4 bytes.
  // Into a colour surface a set bit is opaque white and a clear bit opaque black; into a mask
  // (asMask) a set bit makes the pixel transparent (its colour kept) and a clear bit leaves it
  // as it is.
  // Returns false when the data ends before the plane does (the rows read are kept).
  static bool decomposeMSICO1BitData(ByteReader& stream, int width, int height,
                                     gfx::StraightImage& surface, bool asMask);
};

// Decodes image file data the way the element rules need: PNG and JPEG 2000. Nothing, with a
// log line, when the data is not such an image or declares a size it cannot hold. The
// picture's dpi is the file's.
std::optional<IconPicture> decodeIconImageData(std::span<const std::uint8_t> data);
