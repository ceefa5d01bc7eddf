/*
 * Tests `plist::toXML` and `plist::dictionaryFromBytes` together. Values of each kind written and
 * read back keep both kind and value, and nested dictionaries keep their key order. A value that
 * cannot be stored fails the whole conversion with a message naming its key path. Reading gives a
 * dictionary only when the top object is one, drops array elements that are not dictionaries, and
 * stops following nesting at `plist::kMaxDepth`.
 */
#include "storage/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Writes the dictionary as XML and parses that text back. A conversion failure is reported with
// its message and gives null, so callers only need to check the pointer.
DictionaryPtr roundTrip(const Dictionary& dict) {
  const auto xml = plist::toXML(dict);
  EXPECT_TRUE(xml) << (xml ? "" : xml.error().message);
  if (!xml)
    return nullptr;
  return plist::dictionaryFromBytes(
      {reinterpret_cast<const std::uint8_t*>(xml->data()), xml->size()});
}

DictionaryPtr fromText(const std::string& text) {
  return plist::dictionaryFromBytes(
      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

struct KindCase {
  const char* name;
  Value value;
  Value::Kind expectedKind;
};

class ValueKindRoundTrip : public ::testing::TestWithParam<KindCase> {};

// Kind is checked apart from equality, so that for example 2.0 must return as a real and not as
// the integer 2.
TEST_P(ValueKindRoundTrip, ComesBackAsTheSameKindAndValue) {
  const KindCase& c = GetParam();
  const auto back = roundTrip(*Dictionary::make({{"k", c.value}}));
  ASSERT_TRUE(back);
  const Value v = back->value("k");
  EXPECT_EQ(v.kind(), c.expectedKind) << v.describe();
  EXPECT_TRUE(v == c.value) << v.describe() << " != " << c.value.describe();
}

// The text case mixes XML-special characters, a quote, a tab and a non-ASCII letter; int64 minimum
// and a fraction beyond double precision test the edges of integer and real storage.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ValueKindRoundTrip,
    ::testing::Values(KindCase{"text", Value("caption <&> \"é\"\ttab"), Value::Kind::string},
                      KindCase{"emptyText", Value(""), Value::Kind::string},
                      KindCase{"integer", Value(42), Value::Kind::integer},
                      KindCase{"negative", Value(-7), Value::Kind::integer},
                      KindCase{"int64min", Value(std::numeric_limits<std::int64_t>::min()),
                               Value::Kind::integer},
                      KindCase{"realWhole", Value(2.0), Value::Kind::real},
                      KindCase{"realFraction", Value(0.1234567890123456789), Value::Kind::real},
                      KindCase{"realTiny", Value(-1e-300), Value::Kind::real},
                      KindCase{"true", Value(true), Value::Kind::boolean},
                      KindCase{"false", Value(false), Value::Kind::boolean},
                      KindCase{"data", Value(Bytes{0, 1, 0xAB, 0xFF}), Value::Kind::bytes},
                      KindCase{"emptyData", Value(Bytes{}), Value::Kind::bytes},
                      KindCase{"date", Value(Date{1700000000}), Value::Kind::date},
                      KindCase{"dateBefore2001", Value(Date{86400}), Value::Kind::date}),
    [](const auto& param) { return std::string(param.param.name); });

// Keys are given out of alphabetical order at two levels, so a sorted read-back would fail; the
// empty dictionary in the array must also survive.
TEST(PropertyList, NestedDictionariesAndArraysKeepContentAndKeyOrder) {
  const auto layer = Dictionary::make({{"ID", "L1"}, {"type", 2}, {"scale", 0.5}});
  const auto target = Dictionary::make({{"ID", "MACO"}, {"layers", DictionaryArray{layer}}});
  const auto root = Dictionary::make({{"zeta", 1},
                                      {"alpha", Dictionary::make({{"b", "x"}, {"a", "y"}})},
                                      {"targets", DictionaryArray{target, Dictionary::make()}}});
  const auto back = roundTrip(*root);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->keys(), (std::vector<std::string>{"zeta", "alpha", "targets"}));
  EXPECT_EQ(back->value("alpha").asDictionary()->keys(), (std::vector<std::string>{"b", "a"}));
  const auto& targets = *back->value("targets").asArray();
  ASSERT_EQ(targets.size(), 2u);
  const auto& layers = *targets[0]->value("layers").asArray();
  ASSERT_EQ(layers.size(), 1u);
  // 0.5 stays a real and `type` stays an integer after the trip.
  EXPECT_EQ(layers[0]->value("scale"), Value(0.5));
  EXPECT_EQ(layers[0]->value("type").kind(), Value::Kind::integer);
  EXPECT_TRUE(targets[1]->empty());
}

struct UnstorableCase {
  const char* name;
  DictionaryPtr dict;
  std::string failure;
};

class Unstorable : public ::testing::TestWithParam<UnstorableCase> {};

// Any unstorable value fails the whole conversion, not just its key. The message names the key
// path: dots mark nesting and brackets an array index, as in "icons[1]" and "n.caption".
TEST_P(Unstorable, FailsTheWholeConversionNamingTheKey) {
  const auto xml = plist::toXML(*GetParam().dict);
  ASSERT_FALSE(xml);
  EXPECT_EQ(xml.error().message, GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Unstorable,
    ::testing::Values(
        UnstorableCase{"emptyValue", Dictionary::make({{"ok", 1}, {"gap", Value()}}),
                       "\"gap\" holds no value"},
        UnstorableCase{"nullDictionary", Dictionary::make({{"d", DictionaryPtr()}}),
                       "\"d\" holds no dictionary"},
        UnstorableCase{
            "nullInArray",
            Dictionary::make({{"icons", DictionaryArray{Dictionary::make(), DictionaryPtr()}}}),
            "\"icons[1]\" holds no dictionary"},
        UnstorableCase{"controlCharacter",
                       Dictionary::make({{"n", Dictionary::make({{"caption", "a\x01"
                                                                             "b"}})}}),
                       "\"n.caption\" holds control characters"},
        UnstorableCase{"dateOutOfRange", Dictionary::make({{"when", Date{1e12}}}),
                       "\"when\" is a date outside the storable range"}),
    [](const auto& param) { return std::string(param.param.name); });

struct ReadCase {
  const char* name;
  std::string text;
  bool isDictionary;
};

class Reading : public ::testing::TestWithParam<ReadCase> {};

// Null for empty, non-XML, top-level array, truncated and header-only binary input; an empty dict
// at the top is enough for a dictionary.
TEST_P(Reading, GivesADictionaryOnlyForADictionaryAtTheTop) {
  EXPECT_EQ(fromText(GetParam().text) != nullptr, GetParam().isDictionary);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Reading,
    ::testing::Values(ReadCase{"empty", "", false}, ReadCase{"notXML", "hello", false},
                      ReadCase{"topLevelArray", "<plist><array><dict/></array></plist>", false},
                      ReadCase{"truncated", "<plist><dict><key>a</key><integer>1", false},
                      ReadCase{"emptyDict", "<plist><dict/></plist>", true},
                      ReadCase{"binaryHeaderOnly", "bplist00", false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PropertyList, ArraysDropElementsThatAreNotDictionaries) {
  // The array holds a string, a dict, an integer and an empty array; only the dict is kept, which
  // moves it to index 0.
  const auto dict = fromText("<plist><dict><key>icons</key><array><string>x</string>"
                             "<dict><key>ID</key><string>A</string></dict><integer>3</integer>"
                             "<array/></array></dict></plist>");
  ASSERT_TRUE(dict);
  const auto& icons = *dict->value("icons").asArray();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0]->value("ID"), Value("A"));
}

// Nesting past the model's cap but within what the parser may safely follow is read up to
// the cap; deeper files are refused before parsing (PropertyListShapeTest).
TEST(PropertyList, NestingDeeperThanTheCapIsDroppedNotFollowed) {
  // 500 dicts nested under key "d", beneath a top-level key that must survive the cut.
  std::string text = "<plist><dict><key>top</key><string>kept</string>";
  for (int i = 0; i < 500; ++i)
    text += "<key>d</key><dict>";
  for (int i = 0; i < 500; ++i)
    text += "</dict>";
  text += "</dict></plist>";
  const auto dict = fromText(text);
  ASSERT_TRUE(dict);
  EXPECT_EQ(dict->value("top"), Value("kept"));
  int depth = 0;
  // Counts how many "d" levels were kept; the read stops exactly at the cap, and deeper levels are
  // absent.
  for (DictionaryPtr d = dict; d && d->value("d").isDictionary(); d = d->value("d").asDictionary())
    ++depth;
  EXPECT_EQ(depth, plist::kMaxDepth);
}

} // namespace
