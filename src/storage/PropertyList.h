#pragma once

#include "base/Error.h"
#include "base/Value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Conversion between model dictionaries and XML property lists.
//
// Writing maps strings, integers, reals, Booleans, data, dates, dictionaries and arrays of
// dictionaries to their property-list kinds. A value that has no such kind (an empty value, a
// missing dictionary, a string holding control characters XML cannot carry, a date outside the
// format's range) makes the whole conversion fail; `failure` then names the key path.
//
// Reading accepts XML and binary property lists. Integers come back as integers, reals as
// doubles, arrays as arrays of dictionaries (elements that are not dictionaries are dropped);
// unknown kinds and anything nested deeper than kMaxDepth are dropped. Bad input never throws.
namespace plist {

inline constexpr int kMaxDepth = 64;
// Property-list files larger than this are not read.
inline constexpr std::uint64_t kMaxFileBytes = 64ull << 20;

// False when the text holds a control character other than tab and line breaks, which no
// property list can store.
bool canHoldText(std::string_view text);

// The XML text of a dictionary, or the reason it cannot be stored.
Result<std::string> toXML(const Dictionary& dictionary);

// The top-level dictionary of a property list, or nil when the bytes are no property list or
// its top level is not a dictionary.
DictionaryPtr dictionaryFromBytes(std::span<const std::uint8_t> bytes);

} // namespace plist
