#pragma once

#include "iconfile/iconReader.h"

#include <memory>
#include <string>
#include <vector>

// Opening a file as the user named it and describing its elements without decoding them,
// for the command line and the icon file viewer.

// Reads an .icns or .ico file, recognised by content, else by extension (anything that is
// not an .ico is tried as .icns). On failure fills `alert` as readFile does.
std::shared_ptr<iconReader> openIconFileByContent(const std::filesystem::path& file,
                                                  iconReader::Alert& alert);

struct IconElementSummary {
  std::string identifier;
  bool numericIdentifier = false; // read from an .ico directory
  int width = 0, height = 0;
  // png, jpeg2000, rle24+mask, rle24, argb, 1bit+mask, 1bit, bmp32, bmp24, bmp8, bmp4,
  // bmp1 ..., png-in-ico
  std::string encoding;
  int dpi = 72;
  bool dark = false; // of the dark-appearance set
};
std::vector<IconElementSummary> summariseElements(const IconIO& set);
