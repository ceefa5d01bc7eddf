/*
 * Suggests the word a typo most likely meant. editDistance computes a case-folded optimal string
 * alignment distance using three rolling rows. closestWord keeps the nearest candidate that passes
 * its slip limits.
 */
#include "cli/suggestion.h"

#include <algorithm>
#include <cctype>

namespace {

char folded(char c) {
  return char(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
  // Three rows of the optimal-string-alignment table: two back for the swap of neighbours.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j)
    previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + change});
      // Swapping two neighbours costs one edit, via the row two back: "rendre" to "render" is 1.
      if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) &&
          folded(a[i - 2]) == folded(b[j - 1]))
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    // Rotating the rows keeps the two most recent ones. After the last pass, previous holds the
    // final row, so an empty a gives b.size().
    before.swap(previous);
    previous.swap(current);
  }
  return previous[b.size()];
}

std::optional<std::string> closestWord(std::string_view typed,
                                       const std::vector<std::string>& candidates) {
  std::optional<std::string> best;
  std::size_t bestDistance = 0;
  for (const std::string& candidate : candidates) {
    // For example, "rendr" is 1 edit from "render" (6 letters) and passes because 2 < 6. A
    // 3-letter candidate at distance 2 fails because 4 >= 3.
    const std::size_t distance = editDistance(typed, candidate);
    // A slip: at most two edits, and fewer than half of the word's letters.
    if (distance > 2 || distance * 2 >= candidate.size())
      continue;
    // On a tie the earlier candidate is kept, since only a strictly smaller distance replaces it.
    if (!best || distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}
