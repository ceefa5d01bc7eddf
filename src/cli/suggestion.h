#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The word a mistyped one most likely meant: the closest candidate by edits (a letter added,
// dropped, changed, or two neighbours swapped), when it is close enough to be a slip of the
// fingers rather than another word. Letter case is ignored.
std::optional<std::string> closestWord(std::string_view typed,
                                       const std::vector<std::string>& candidates);

// How many edits turn one word into the other (neighbours swapped count as one).
std::size_t editDistance(std::string_view a, std::string_view b);
