#pragma once

#include "iconfile/IconElement.h"

// Encoders shared by the writer: pictures to the stored forms of ICNS and .ico elements.

// Run-length colour channels (each plane packed with runs where they are shorter; a four-byte
// zero prefix when the picture is wider than 127 pixels) and the 8-bit mask of the picture's
// alpha. The straight pixels are used when the picture keeps them.
ICNSRLEPair encodeICNS24BitDataAnd8BitMask(const IconPicture& picture);

// The picture's straight colour at a pixel: as kept, or divided by its alpha.
iconpixels::Straight straightPixel(const IconPicture& picture, int x, int y);

// A 40-byte-header 32-bit bitmap entry: BGRA rows bottom-up, then the 1-bit AND mask (a set
// bit where alpha is 0, rows padded to 4 bytes).
Bytes encodeICO32BMP(const IconPicture& picture);
