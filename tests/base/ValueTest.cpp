/*
 * Tests the Value model: equality across kinds, where an integer equals a double of the same value
 * but never a text or a Boolean, dictionaries compare by identity and bytes and dates by content;
 * lenient to-reads that return a fallback on the wrong kind against strict as-reads that throw;
 * and Dictionary's insertion order and its sharing inside arrays.
 */
#include "base/Value.h"
#include "base/errors.h"

#include <gtest/gtest.h>

namespace {

struct CompareCase {
  const char* what;
  Value a, b;
  bool equal;
};

class ValueComparison : public ::testing::TestWithParam<CompareCase> {};

TEST_P(ValueComparison, FollowsTheModelRules) {
  const CompareCase& c = GetParam();
  // Equality is checked both ways, so an operator== that treats its sides differently fails one of
  // the two.
  EXPECT_EQ(c.a == c.b, c.equal) << c.what << ": " << c.a.describe() << " vs " << c.b.describe();
  EXPECT_EQ(c.b == c.a, c.equal) << c.what << " (reversed)";
}

// A single shared object, so the "same dictionary" case compares a pointer with itself.
const DictionaryPtr kSharedDict = Dictionary::make({{"k", 1}});

// Cases are named case0, case1 and so on, since the what texts contain spaces that test names
// cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Rules, ValueComparison,
    ::testing::Values(CompareCase{"integer and double of one value", Value(1), Value(1.0), true},
                      CompareCase{"integer and different double", Value(1), Value(1.5), false},
                      CompareCase{"integers", Value(7), Value(7), true},
                      CompareCase{"texts compare exactly", Value("MACO"), Value("maco"), false},
                      CompareCase{"equal texts", Value("MACO"), Value(std::string("MACO")), true},
                      CompareCase{"number never equals text", Value(1), Value("1"), false},
                      CompareCase{"Boolean is not a number", Value(true), Value(1), false},
                      CompareCase{"empties", Value(), Value(), true},
                      CompareCase{"empty and empty text", Value(), Value(""), false},
                      CompareCase{"same dictionary", Value(kSharedDict), Value(kSharedDict), true},
                      CompareCase{"equal-looking dictionaries are different objects",
                                  Value(kSharedDict), Value(Dictionary::make({{"k", 1}})), false},
                      CompareCase{"bytes by content", Value(Bytes{1, 2}), Value(Bytes{1, 2}), true},
                      CompareCase{"dates by value", Value(Date{5}), Value(Date{5}), true}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

TEST(Value, LenientReadsFallBackOnTheWrongKind) {
  EXPECT_EQ(Value("3").toInteger(-1), -1);
  // A double converts by cutting off the fraction (3.9 gives 3), but one outside the integer range
  // such as 1e300 gives the fallback, as a text does.
  EXPECT_EQ(Value(3.9).toInteger(-1), 3);
  EXPECT_EQ(Value(1e300).toInteger(-1), -1);
  EXPECT_DOUBLE_EQ(Value(2).toDouble(0), 2.0);
  // toBool accepts the integer 1 but not the text "true".
  EXPECT_TRUE(Value(1).toBool(false));
  EXPECT_FALSE(Value("true").toBool(false));
  EXPECT_EQ(Value(5).toString("none"), "none");
}

TEST(Value, StrictReadsThrowOnTheWrongKind) {
  EXPECT_THROW((void)Value("x").asInteger(), TypeMismatchError);
  EXPECT_THROW((void)Value().asDictionary(), TypeMismatchError);
  // The strict read accepts a double whose value is a whole number.
  EXPECT_EQ(Value(4.0).asInteger(), 4);
}

TEST(Dictionary, KeepsInsertionOrderThroughReplaceAndRemove) {
  Dictionary d;
  d.set("b", 1);
  d.set("a", 2);
  d.set("c", 3);
  d.set("b", 10); // replacing keeps the place
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_TRUE(d.remove("a"));
  EXPECT_FALSE(d.remove("a"));
  d.set("a", 4);
  // A key added again after removal goes to the end, not back to its old place.
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(d.value("b"), Value(10));
  // A missing key reads as empty through value but throws KeyNotFoundError through at.
  EXPECT_TRUE(d.value("zz").isEmpty());
  EXPECT_THROW((void)d.at("zz"), KeyNotFoundError);
}

TEST(Dictionary, ArraysShareTheirDictionaries) {
  const DictionaryPtr element = Dictionary::make({{"ID", "x"}});
  const Value array(DictionaryArray{element});
  // The array holds the same DictionaryPtr, so a change made through element is seen through the
  // array.
  element->set("name", "changed");
  EXPECT_EQ(array.asArray()->front()->value("name"), Value("changed"));
}

} // namespace
