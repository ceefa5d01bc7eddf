/*
 * Maps ICNS type codes to pixel sides and density flags through a fixed table searched in order,
 * and sorts codes into one-bit or ARGB by fixed lists. knownICNSTypeSize uses the table side for
 * both dimensions, except for the three mini codes, which are 12 high. imageSizeFromICNSIdentifier
 * adds a log line for unknown codes.
 */
#include "iconfile/IconIO.h"

#include "base/diag.h"

#include <array>

namespace {

struct ICNSType {
  std::string_view code;
  int pixels;
  bool doubleDensity;
};

// The side is the table value as stored, so a double-density row such as ic10 still gives 1024
// here, not half.
constexpr std::array<ICNSType, 40> kICNSTypes{{
    {"is32", 16, false},  {"s8mk", 16, false},  {"icp4", 16, false},  {"ic04", 16, false},
    {"ics#", 16, false},  {"ics4", 16, false},  {"ics8", 16, false},  {"icm#", 16, false},
    {"icm4", 16, false},  {"icm8", 16, false},  {"icsb", 18, false},  {"sb24", 24, false},
    {"il32", 32, false},  {"l8mk", 32, false},  {"icp5", 32, false},  {"ic05", 32, false},
    {"ic11", 32, true},   {"ICON", 32, false},  {"ICN#", 32, false},  {"icl4", 32, false},
    {"icl8", 32, false},  {"icsB", 36, true},   {"ih32", 48, false},  {"h8mk", 48, false},
    {"ich#", 48, false},  {"ich4", 48, false},  {"ich8", 48, false},  {"SB24", 48, true},
    {"icp6", 64, false},  {"ic12", 64, true},   {"it32", 128, false}, {"t8mk", 128, false},
    {"ic07", 128, false}, {"ix32", 256, false}, {"x8mk", 256, false}, {"ic08", 256, false},
    {"ic13", 256, true},  {"ic09", 512, false}, {"ic14", 512, true},  {"ic10", 1024, true},
}};

// Returns the first matching row, or nullptr for codes the table lacks, which the callers here
// treat as unknown or as not double density.
const ICNSType* findType(std::string_view code) {
  for (const ICNSType& t : kICNSTypes)
    if (t.code == code)
      return &t;
  return nullptr;
}

} // namespace

std::optional<IconSize> IconIO::knownICNSTypeSize(std::string_view code) {
  const ICNSType* t = findType(code);
  if (!t)
    return std::nullopt;
  // The mini icons are 16 pixels wide and 12 high.
  const bool mini = code == "icm#" || code == "icm4" || code == "icm8";
  return IconSize{t->pixels, mini ? 12 : t->pixels};
}

std::optional<IconSize> IconIO::imageSizeFromICNSIdentifier(std::string_view code) {
  const auto size = knownICNSTypeSize(code);
  if (!size)
    diag::log("IconIO.imageSizeFromICNSIdentifier unknown image identifier: \"" +
              std::string(code) + "\".");
  return size;
}

bool IconIO::isDoubleDensityICNSType(std::string_view code) {
  const ICNSType* t = findType(code);
  return t && t->doubleDensity;
}

bool IconIO::isARGBICNSType(std::string_view code) {
  return code == "ic04" || code == "ic05" || code == "icsb" || code == "icsB" || code == "sb24" ||
         code == "SB24";
}

bool IconIO::isOneBitICNSType(std::string_view code) {
  return code == "ICON" || code == "ICN#" || code == "ics#" || code == "ich#" || code == "icm#";
}

// Only icm# differs, being 16 wide and 12 high, so a side of 16 gives 12; every other code returns
// side.
int IconIO::oneBitICNSHeight(std::string_view code, int side) {
  return code == "icm#" ? 12 : side;
}
