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

namespace occupied {

// Whether the `n` values from `at` are all zero, reckoned without stopping at the first that is
// not (so that the compiler can compare many at once).
template <class T>
bool allZero(const T* at, int n) {
  bool zero = true;
  for (int i = 0; i < n; ++i)
    zero &= at[i] == T(0);
  return zero;
}

constexpr int kBlock = 16;

// The first value in [from, to) that is not zero, else `to`: blocks of zeros skipped at once.
template <class T>
int firstNonZero(const T* row, int from, int to) {
  while (to - from >= kBlock && allZero(row + from, kBlock))
    from += kBlock;
  while (from < to && row[from] == T(0))
    ++from;
  return from;
}

// The last value in [from, to) that is not zero, else from - 1.
template <class T>
int lastNonZero(const T* row, int from, int to) {
  while (to - from >= kBlock && allZero(row + to - kBlock, kBlock))
    to -= kBlock;
  while (to > from && row[to - 1] == T(0))
    --to;
  return to - 1;
}

} // namespace occupied

// The box of a width x height grid whose rows lie `rowStep` values apart; none when every
// value is zero.
template <class T>
std::optional<OccupiedBox> occupiedBox(const T* values, int width, int height,
                                       std::size_t rowStep) {
  OccupiedBox box{width, height, -1, -1};
  for (int y = 0; y < height; ++y) {
    const T* row = values + std::size_t(y) * rowStep;
    const int first = occupied::firstNonZero(row, 0, width);
    if (first == width)
      continue;
    const int last = occupied::lastNonZero(row, first, width);
    box = {std::min(box.x0, first), std::min(box.y0, y), std::max(box.x1, last), y};
  }
  if (box.x1 < 0)
    return std::nullopt;
  return box;
}

} // namespace gfx
