/*
 * Converts colours to and from their four-number text. Printing uses std::to_chars without a
 * precision, which gives the shortest text that reads back to the same double. Reading uses
 * std::from_chars, stops at the first missing or unreadable number, and keeps the defaults for the
 * remaining components.
 */
#include "base/Color.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

void appendNumber(std::string& out, double d) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
  out.append(buffer, result.ptr);
}

} // namespace

std::string colorToText(const RGBAColor& color) {
  std::string out;
  appendNumber(out, color.red);
  out += ' ';
  appendNumber(out, color.green);
  out += ' ';
  appendNumber(out, color.blue);
  out += ' ';
  appendNumber(out, color.alpha);
  return out;
}

RGBAColor colorFromText(std::string_view text) {
  double components[4] = {0, 0, 0, 1};
  const char* p = text.data();
  const char* end = p + text.size();
  for (double& component : components) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
      ++p;
    if (p >= end)
      break;
    double value = 0;
    const auto result = std::from_chars(p, end, value);
    if (result.ec != std::errc() || !std::isfinite(value))
      break;
    // Clamping makes "1.5 -2" read as red 1 and green 0, with blue 0 and alpha 1 left at their
    // defaults.
    component = std::clamp(value, 0.0, 1.0);
    p = result.ptr;
  }
  return {components[0], components[1], components[2], components[3]};
}
