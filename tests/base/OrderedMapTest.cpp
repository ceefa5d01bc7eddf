#include "base/OrderedMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string keyOf(int i) {
  return "key" + std::to_string(i);
}

// Small maps scan, large ones (past kIndexedSize) also hash: both must keep insertion order,
// replace in place and close gaps on removal.
class OrderedMapSizes : public ::testing::TestWithParam<int> {};

TEST_P(OrderedMapSizes, KeepsOrderAndFindsEveryKeyThroughChanges) {
  const int count = GetParam();
  OrderedMap<int> map;
  for (int i = 0; i < count; ++i)
    map.set(keyOf(i), i);
  map.set(keyOf(0), -1); // replacing keeps the position
  ASSERT_EQ(map.size(), size_t(count));
  EXPECT_EQ(map.begin()->first, keyOf(0));
  EXPECT_EQ(*map.find(keyOf(0)), -1);

  // Remove every third key; the rest keep their order and are still found.
  for (int i = 0; i < count; i += 3)
    EXPECT_TRUE(map.remove(keyOf(i)));
  EXPECT_FALSE(map.remove(keyOf(0)));
  int previous = -1;
  for (const auto& [key, value] : map) {
    EXPECT_GT(value, previous) << key;
    previous = value;
  }
  for (int i = 0; i < count; ++i) {
    const int* found = map.find(keyOf(i));
    if (i % 3 == 0)
      EXPECT_EQ(found, nullptr) << keyOf(i);
    else
      ASSERT_TRUE(found && *found == i) << keyOf(i);
  }

  // A copy is independent and finds its own keys.
  OrderedMap<int> copy = map;
  copy.set("new", 7);
  EXPECT_FALSE(map.hasKey("new"));
  EXPECT_TRUE(copy.hasKey(keyOf(count - 1)) || (count - 1) % 3 == 0);
  EXPECT_EQ(*copy.find("new"), 7);
  copy.clear();
  EXPECT_FALSE(copy.hasKey(keyOf(1)));
  copy.set(keyOf(1), 1);
  EXPECT_EQ(*copy.find(keyOf(1)), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OrderedMapSizes,
                         ::testing::Values(1, int(OrderedMap<int>::kIndexedSize),
                                           int(OrderedMap<int>::kIndexedSize) + 1, 2000));

TEST(OrderedMap, HoldsAHundredThousandKeysInOrder) {
  OrderedMap<int> map;
  for (int i = 0; i < 100000; ++i)
    map.set(keyOf(i), i);
  map.set(keyOf(50000), -5);
  ASSERT_EQ(map.size(), 100000u);
  int position = 0;
  for (const auto& [key, value] : map)
    ASSERT_EQ(key, keyOf(position++));
  for (int i = 0; i < 100000; i += 997)
    ASSERT_EQ(*map.find(keyOf(i)), i == 50000 ? -5 : i);
}

} // namespace
