#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A string-keyed map that keeps keys in insertion order. Model records hold a dozen keys
// or so, where a linear scan over a contiguous vector beats hashing; replacing a value keeps
// its position, removing a key closes the gap.
template <class V>
class OrderedMap {
public:
  using Entry = std::pair<std::string, V>;
  using iterator = typename std::vector<Entry>::iterator;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries)
      set(e.first, e.second);
  }

  size_t size() const { return mEntries.size(); }
  bool empty() const { return mEntries.empty(); }
  bool hasKey(std::string_view key) const { return indexOf(key) >= 0; }

  // nullptr when absent.
  const V* find(std::string_view key) const {
    const long i = indexOf(key);
    return i < 0 ? nullptr : &mEntries[size_t(i)].second;
  }
  V* find(std::string_view key) {
    const long i = indexOf(key);
    return i < 0 ? nullptr : &mEntries[size_t(i)].second;
  }

  void set(std::string_view key, V value) {
    if (V* existing = find(key))
      *existing = std::move(value);
    else
      mEntries.emplace_back(std::string(key), std::move(value));
  }

  // Returns whether the key was present.
  bool remove(std::string_view key) {
    const long i = indexOf(key);
    if (i < 0)
      return false;
    mEntries.erase(mEntries.begin() + i);
    return true;
  }

  void clear() { mEntries.clear(); }

  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    out.reserve(mEntries.size());
    for (const Entry& e : mEntries)
      out.push_back(e.first);
    return out;
  }

  iterator begin() { return mEntries.begin(); }
  iterator end() { return mEntries.end(); }
  const_iterator begin() const { return mEntries.begin(); }
  const_iterator end() const { return mEntries.end(); }

private:
  long indexOf(std::string_view key) const {
    for (size_t i = 0; i < mEntries.size(); ++i)
      if (mEntries[i].first == key)
        return long(i);
    return -1;
  }

  std::vector<Entry> mEntries;
};
