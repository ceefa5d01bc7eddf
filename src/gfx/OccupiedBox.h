#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>

namespace gfx {

// The smallest box holding every value of a grid that is not zero: columns x0..x1 and rows
// y0..y1, inclusive.
struct OccupiedBox {
  int x0, y0, x1, y1;
};

// The box of a width x height grid whose rows lie `rowStep` values apart; none when every
// value is zero.
template <class T>
std::optional<OccupiedBox> occupiedBox(const T* values, int width, int height,
                                       std::size_t rowStep) {
  OccupiedBox box{width, height, -1, -1};
  for (int y = 0; y < height; ++y) {
    const T* row = values + std::size_t(y) * rowStep;
    int first = 0;
    while (first < width && row[first] == T(0))
      ++first;
    if (first == width)
      continue;
    int last = width - 1;
    while (row[last] == T(0))
      --last;
    box = {std::min(box.x0, first), std::min(box.y0, y), std::max(box.x1, last), y};
  }
  if (box.x1 < 0)
    return std::nullopt;
  return box;
}

} // namespace gfx
