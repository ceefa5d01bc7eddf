#pragma once

#include "iconfile/IconIO.h"

#include <string_view>

// Fills an element set from rendered pictures and serialises it as .icns or .ico bytes.
// Encodings are cached in the elements, so writing again re-encodes nothing.
class iconWriter : public IconIO {
public:
  // The .icns file image: header, table of contents, then the chunks in element order.
  // Elements of types the writer cannot encode are skipped with a log line.
  Bytes createICNSData();
  // The .ico file image: directory, then each entry's data (PNG for 256-pixel-wide elements,
  // a 32-bit bitmap with its AND mask for the others).
  Bytes createICOData();

  // Whether createICNSData writes elements of the type (run-length and PNG types).
  static bool canWriteICNSType(std::string_view type);
  // Encodes the element as an .icns (or .ico) file stores it and lets its picture go, so
  // that a set filled one element at a time holds encoded bytes, not every picture. False,
  // keeping the picture, when there is nothing to encode.
  static bool encodeAndRelease(IconElement& element, bool icns);

  // Finds or appends the element and makes the picture its authoritative data.
  void setPicture(std::string_view identifier, IconPicturePtr picture);
  // Replaces the first element with an equal identifier in place, or appends.
  void setElement(IconElementPtr element);

  // The element's PNG bytes, encoded from its picture and cached on first request; null when
  // the element has no picture.
  static const Bytes* PNGData(IconElement& element);
  static ICNSRLEPair ICNS24BitDataAnd8BitMask(const IconPicture& picture);
  // The element's run-length pair, computed and cached on first request; null without picture.
  static const ICNSRLEPair* ICNSRLEData(IconElement& element);
  // The element's bitmap entry, computed and cached on first request; null without picture.
  static const Bytes* ICO32BMPData(IconElement& element);
};
