#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A string-keyed map that keeps keys in insertion order. Model records hold a dozen keys
// or so, where a linear scan over a contiguous vector beats hashing; replacing a value keeps
// its position, removing a key closes the gap. Maps that grow past kIndexedSize keys (a
// hostile document can hold a hundred thousand in one dictionary) also keep a hash index, so
// filling a map stays linear in its size; a removal drops the index until the next insertion.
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
    if (V* existing = find(key)) {
      *existing = std::move(value);
      return;
    }
    mEntries.emplace_back(std::string(key), std::move(value));
    if (mIndex)
      mIndex->emplace(mEntries.back().first, mEntries.size() - 1);
    else if (mEntries.size() > kIndexedSize)
      rebuildIndex();
  }

  // Returns whether the key was present.
  bool remove(std::string_view key) {
    const long i = indexOf(key);
    if (i < 0)
      return false;
    mEntries.erase(mEntries.begin() + i);
    // Positions after the gap moved; the index is made again by the next insertion.
    mIndex.reset();
    return true;
  }

  void clear() {
    mEntries.clear();
    mIndex.reset();
  }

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

  OrderedMap(const OrderedMap& other) : mEntries(other.mEntries) {
    if (other.mIndex)
      rebuildIndex();
  }
  OrderedMap& operator=(const OrderedMap& other) {
    if (this != &other) {
      mEntries = other.mEntries;
      mIndex.reset();
      if (other.mIndex)
        rebuildIndex();
    }
    return *this;
  }
  OrderedMap(OrderedMap&&) noexcept = default;
  OrderedMap& operator=(OrderedMap&&) noexcept = default;

  static constexpr size_t kIndexedSize = 32;

private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using Index = std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>>;

  long indexOf(std::string_view key) const {
    if (mIndex) {
      const auto found = mIndex->find(key);
      return found == mIndex->end() ? -1 : long(found->second);
    }
    for (size_t i = 0; i < mEntries.size(); ++i)
      if (mEntries[i].first == key)
        return long(i);
    return -1;
  }

  void rebuildIndex() {
    if (mEntries.size() <= kIndexedSize) {
      mIndex.reset();
      return;
    }
    mIndex = std::make_unique<Index>();
    mIndex->reserve(mEntries.size());
    for (size_t i = 0; i < mEntries.size(); ++i)
      mIndex->emplace(mEntries[i].first, i);
  }

  std::vector<Entry> mEntries;
  std::unique_ptr<Index> mIndex;
};
