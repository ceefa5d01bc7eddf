#pragma once

// A rectangle in picture coordinates (origin top-left, y downward) unless a function says
// otherwise. Layer geometry is relative to such an icon area.
struct IRRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const IRRect&) const = default;
  bool isZero() const { return x == 0 && y == 0 && width == 0 && height == 0; }
};
