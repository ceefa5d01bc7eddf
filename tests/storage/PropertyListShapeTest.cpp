/*
 * Checks `plist::shapeWithinLimits`, which judges nesting depth, size and cycles from the raw
 * bytes of an XML or binary property list, and checks that `plist::dictionaryFromBytes` refuses
 * out-of-limit lists and logs why. `binaryList` lays out a binary list by hand from
 * `BinaryObject`s, and `chain` and `nestedXML` build deep or widely shared structures for it. The
 * cases show where the XML depth limit falls (512 passes, 513 fails) and that unclosed, cyclic,
 * exponentially unfolding, truncated or badly indexed lists are refused.
 */
#include "storage/PropertyListShape.h"
#include "storage/PropertyList.h"

#include "support/CapturingSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A binary property list built by hand: each object is either an array of references to
// other objects or the integer 1. References and offsets are 4 bytes wide.
struct BinaryObject {
  bool isArray = false;
  bool isDict = false;
  // An array's refs are its elements; a dictionary holds twice as many refs as entries.
  std::vector<std::uint32_t> refs; // for a dictionary: keys first, then values
};

// Writes the low `size` bytes of `value`, most significant first: 0x0102 with size 4 gives 00 00
// 01 02.
void putBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, unsigned size) {
  for (unsigned i = size; i-- > 0;)
    out.push_back(std::uint8_t(value >> (8 * i)));
}

// The layout is: the header, then each object in order with its offset recorded, then the offset
// table, then the trailer. `top` indexes the root object, so a value past the last object makes
// the list refer outside itself.
std::vector<std::uint8_t> binaryList(const std::vector<BinaryObject>& objects,
                                     std::uint32_t top = 0) {
  std::vector<std::uint8_t> out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  std::vector<std::uint64_t> offsets;
  for (const BinaryObject& object : objects) {
    offsets.push_back(out.size());
    // Any object that is neither array nor dictionary becomes the one-byte integer 1 (marker 0x10,
    // then 0x01), which always takes two bytes.
    if (!object.isArray && !object.isDict) {
      out.push_back(0x10); // one-byte integer
      out.push_back(1);
      continue;
    }
    // A dictionary's count is its number of pairs, so two refs make a count of 1.
    const std::uint64_t count = object.isDict ? object.refs.size() / 2 : object.refs.size();
    const std::uint8_t type = object.isDict ? 0xD0 : 0xA0;
    // Counts below 15 fit in the marker's low four bits. Larger ones set those bits to 0x0F and
    // follow with a separate integer: a count of 20 gives AF 12 00 00 00 14.
    if (count < 15) {
      out.push_back(std::uint8_t(type | count));
    } else {
      out.push_back(type | 0x0F);
      out.push_back(0x12); // a four-byte integer follows
      putBigEndian(out, count, 4);
    }
    for (const std::uint32_t ref : object.refs)
      putBigEndian(out, ref, 4);
  }
  // The offset of the offset table, recorded before the table is written; the trailer's last field
  // points here.
  const std::uint64_t table = out.size();
  for (const std::uint64_t offset : offsets)
    putBigEndian(out, offset, 4);
  // The trailer: six bytes left zero, the two sizes, then the object count, top index and table
  // offset at eight bytes each.
  out.insert(out.end(), 6, 0);
  out.push_back(4); // offset size
  out.push_back(4); // reference size
  putBigEndian(out, objects.size(), 8);
  putBigEndian(out, top, 8);
  putBigEndian(out, table, 8);
  return out;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

// Levels alternate between a dict holding a key and an array. Depth 2 closed gives
// `<dict><key>k</key><array></array></dict>`, since the closing loop runs from depth-1 down and
// odd levels close arrays. The leading comment holds a `<dict>` that a measurer must not count.
std::string nestedXML(int depth, bool closed) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- <dict> in a comment -->"
                     "<plist version=\"1.0\">";
  for (int i = 0; i < depth; ++i)
    text += i % 2 ? "<array>" : "<dict><key>k</key>";
  if (closed)
    for (int i = depth; i-- > 0;)
      text += i % 2 ? "</array>" : "</dict>";
  return text + (closed ? "</plist>" : "");
}

// Objects 0..n-1, each an array holding the next one (`fanOut` times), the last an integer.
std::vector<BinaryObject> chain(int length, int fanOut) {
  // One more object than `length`: the last is left as the integer that ends the chain.
  std::vector<BinaryObject> objects(size_t(length) + 1);
  for (int i = 0; i < length; ++i) {
    objects[size_t(i)].isArray = true;
    // Every ref points at the next object, so a fan-out of 2 over 40 links unfolds to 2^40 paths
    // from only 41 objects.
    objects[size_t(i)].refs.assign(size_t(fanOut), std::uint32_t(i + 1));
  }
  return objects;
}

struct ShapeCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  bool within;
};

class PropertyListShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PropertyListShape, IsMeasuredWithoutParsing) {
  const ShapeCase& c = GetParam();
  // The check works on the bytes alone; `notAList` counts as within because only parsing refuses
  // it.
  EXPECT_EQ(plist::shapeWithinLimits(c.bytes), c.within);
}

// Object 0 is a dictionary whose only value is object 0 itself, so following values never ends.
std::vector<BinaryObject> dictionaryHoldingItself() {
  std::vector<BinaryObject> objects(2);
  objects[0].isDict = true;
  objects[0].refs = {1, 0}; // key: object 1, value: the dictionary itself
  return objects;
}

// Case names give the nesting depth. The binary cases show that both depth (100000 links) and the
// unfolded size (2^40) are limited, and that a top index of 7 with only 3 objects, or a header
// with no trailer, is refused.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PropertyListShape,
    ::testing::Values(
        ShapeCase{"xmlShallow", bytesOf(nestedXML(20, true)), true},
        ShapeCase{"xmlAtTheLimit", bytesOf(nestedXML(512, true)), true},
        ShapeCase{"xmlPastTheLimit", bytesOf(nestedXML(513, true)), false},
        ShapeCase{"xmlUnclosed200000", bytesOf(nestedXML(200000, false)), false},
        ShapeCase{"xmlEmptyElementsNest", bytesOf("<plist><dict/><array/><dict></dict></plist>"),
                  true},
        ShapeCase{"notAList", bytesOf("hello"), true},
        ShapeCase{"binaryShallow", binaryList(chain(10, 1)), true},
        ShapeCase{"binaryLongCount", binaryList(chain(3, 20)), true},
        ShapeCase{"binaryNested100000", binaryList(chain(100000, 1)), false},
        ShapeCase{"binaryUnfoldsTo2Pow40", binaryList(chain(40, 2)), false},
        ShapeCase{"binaryCycle", binaryList(dictionaryHoldingItself()), false},
        ShapeCase{"binaryTopOutOfRange", binaryList(chain(2, 1), 7), false},
        ShapeCase{"binaryTruncated",
                  std::vector<std::uint8_t>{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xA0}, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PropertyListShape, HostileListsAreRefusedBeforeTheParserSeesThem) {
  CapturingSink sink;
  // Each refusal returns null and logs the same line, once per call.
  EXPECT_EQ(plist::dictionaryFromBytes(bytesOf(nestedXML(200000, false))), nullptr);
  EXPECT_EQ(plist::dictionaryFromBytes(binaryList(chain(100000, 1))), nullptr);
  const std::string line =
      "plist.dictionaryFromBytes nested too deeply, circular or too large to read";
  EXPECT_EQ(sink.lines(), (std::vector<std::string>{line, line}));
  // A sound binary dictionary still reads.
  std::vector<BinaryObject> objects(3);
  objects[0].isDict = true;
  objects[0].refs = {1, 2};
  const auto bytes = binaryList(objects);
  // The key must be a string: patch object 1 into the one-character ASCII string "k".
  std::vector<std::uint8_t> patched = bytes;
  // Object 1 starts after the 8-byte header and object 0, which takes a 1-byte marker plus two
  // 4-byte refs: 8 + 1 + 8 = 17. There its two integer bytes are overwritten with a string marker
  // and its one character.
  patched[8 + 1 + 8] = 0x51;
  patched[8 + 1 + 8 + 1] = 'k';
  const DictionaryPtr read = plist::dictionaryFromBytes(patched);
  ASSERT_TRUE(read);
  // The value, object 2, is still the integer 1.
  EXPECT_EQ(read->value("k").toInteger(0), 1);
}

} // namespace
