#include "iconfile/IconIO.h"

#include "base/diag.h"

#include <array>

namespace {

struct ICNSType {
  std::string_view code;
  int pixels;
  bool doubleDensity;
};

constexpr std::array<ICNSType, 36> kICNSTypes{{
    {"is32", 16, false},  {"s8mk", 16, false},  {"icp4", 16, false},  {"ics#", 16, false},
    {"ics4", 16, false},  {"ics8", 16, false},  {"icm#", 16, false},  {"icm4", 16, false},
    {"icm8", 16, false},  {"icsb", 18, false},  {"il32", 32, false},  {"l8mk", 32, false},
    {"icp5", 32, false},  {"ic11", 32, true},   {"ICON", 32, false},  {"ICN#", 32, false},
    {"icl4", 32, false},  {"icl8", 32, false},  {"icsB", 36, false},  {"ih32", 48, false},
    {"h8mk", 48, false},  {"ich#", 48, false},  {"ich4", 48, false},  {"ich8", 48, false},
    {"icp6", 64, false},  {"ic12", 64, true},   {"it32", 128, false}, {"t8mk", 128, false},
    {"ic07", 128, false}, {"ix32", 256, false}, {"x8mk", 256, false}, {"ic08", 256, false},
    {"ic13", 256, true},  {"ic09", 512, false}, {"ic14", 512, true},  {"ic10", 1024, true},
}};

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
  return IconSize{t->pixels, t->pixels};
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
