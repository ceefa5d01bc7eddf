/*
 * Converts model dictionaries to XML property-list text, and reads XML or binary property lists
 * back into model dictionaries, going through the plist library's node tree both ways. Writing
 * builds the tree with the recursive toNode pair; a failure records the quoted key path and
 * returns an empty Node, which every caller passes up, and toXML then serialises the root. Reading
 * screens the bytes with shapeWithinLimits, parses them, and walks the nodes with valueFromNode
 * and dictionaryFromNode, which drop what they cannot represent instead of failing.
 */
#include "storage/PropertyList.h"

#include "base/diag.h"
#include "storage/PropertyListShape.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace plist {

// XML 1.0 has no way to write these characters; the writer would silently drop them.
bool canHoldText(std::string_view text) {
  // Bytes are read unsigned, so every byte of a multi-byte UTF-8 character (0x80 and up) passes;
  // only 0x00 to 0x1F other than tab, line feed and carriage return fail.
  for (const unsigned char c : text)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
      return false;
  return true;
}

namespace {

// Property-list dates count seconds from 2001-01-01; model dates from 1970-01-01.
constexpr double kReferenceDateOffset = 978307200.0;

// A Node owns a whole library subtree, since freeing a root frees its children, so a child leaves
// its Node only once a container has taken it.
struct NodeDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

Node toNode(const Dictionary& dictionary, const std::string& where, std::string* failure,
            int depth);

// Builds the node for one value; on failure it writes the message for where into failure, when
// given, and returns an empty Node that callers pass straight up.
Node toNode(const Value& value, const std::string& where, std::string* failure, int depth) {
  const auto fail = [&](const std::string& why) {
    if (failure)
      *failure = "\"" + where + "\" " + why;
    return Node();
  };
  // depth counts the dictionaries and arrays entered above this value, from 0 for the root's own
  // values; anything below more than kMaxDepth of them fails.
  if (depth > kMaxDepth)
    return fail("is nested too deeply");
  switch (value.kind()) {
  case Value::Kind::empty:
    return fail("holds no value");
  case Value::Kind::boolean:
    return Node(plist_new_bool(value.asBool() ? 1 : 0));
  case Value::Kind::integer:
    // Stored as the two's complement; the XML writer prints it signed.
    return Node(plist_new_uint(std::uint64_t(value.asInteger())));
  case Value::Kind::real:
    return Node(plist_new_real(value.asDouble()));
  case Value::Kind::string:
    if (!canHoldText(value.asString()))
      return fail("holds control characters");
    return Node(plist_new_string(value.asString().c_str()));
  case Value::Kind::bytes: {
    const Bytes& bytes = value.asBytes();
    return Node(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  case Value::Kind::date: {
    // Example: 978307200.5 gives seconds 0 and fraction 0.5, stored as (0, 500000); 978307199.25
    // gives floor -1 and fraction 0.25, so the microseconds never go negative.
    const double seconds = std::floor(value.asDate().seconds - kReferenceDateOffset);
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // refused too.
    if (!(seconds >= double(INT32_MIN) && seconds <= double(INT32_MAX)))
      return fail("is a date outside the storable range");
    const double fraction = value.asDate().seconds - kReferenceDateOffset - seconds;
    return Node(plist_new_date(std::int32_t(seconds), std::int32_t(fraction * 1e6)));
  }
  case Value::Kind::dictionary:
    if (!value.isDictionary())
      return fail("holds no dictionary");
    return toNode(*value.asDictionary(), where, failure, depth + 1);
  case Value::Kind::array: {
    if (!value.isArray())
      return fail("holds no array");
    Node array(plist_new_array());
    size_t index = 0;
    for (const DictionaryPtr& element : *value.asArray()) {
      // Each element gets its own path, such as "items[2]", and one null element fails the whole
      // conversion.
      const std::string elementPath = where + "[" + std::to_string(index++) + "]";
      if (!element) {
        if (failure)
          *failure = "\"" + elementPath + "\" holds no dictionary";
        return Node();
      }
      Node child = toNode(*element, elementPath, failure, depth + 1);
      if (!child)
        return Node();
      // The array takes ownership of the child; on a later failure the array Node frees everything
      // appended so far.
      plist_array_append_item(array.get(), child.release());
    }
    return array;
  }
  }
  return fail("has an unknown kind");
}

Node toNode(const Dictionary& dictionary, const std::string& where, std::string* failure,
            int depth) {
  Node dict(plist_new_dict());
  for (const auto& [key, value] : dictionary) {
    // Key paths join with dots, so key "b" inside "a" reports as "a.b"; root keys stand alone.
    const std::string path = where.empty() ? key : where + "." + key;
    if (!canHoldText(key)) {
      if (failure)
        *failure = "\"" + path + "\" is a key with control characters";
      return Node();
    }
    Node child = toNode(value, path, failure, depth);
    if (!child)
      return Node();
    plist_dict_set_item(dict.get(), key.c_str(), child.release());
  }
  return dict;
}

DictionaryPtr dictionaryFromNode(plist_t node, int depth);

// An empty Value marks something dropped (an unknown kind or a container at the depth limit), and
// dictionaryFromNode then leaves its key out.
Value valueFromNode(plist_t node, int depth) {
  switch (plist_get_node_type(node)) {
  case PLIST_BOOLEAN: {
    std::uint8_t b = 0;
    plist_get_bool_val(node, &b);
    return Value(b != 0);
  }
  case PLIST_UINT: {
    std::uint64_t u = 0;
    plist_get_uint_val(node, &u);
    return Value(std::int64_t(u));
  }
  case PLIST_REAL: {
    double d = 0;
    plist_get_real_val(node, &d);
    return Value(d);
  }
  case PLIST_STRING: {
    std::uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    // A null pointer from the library gives an empty string, so the key is still kept.
    return text ? Value(std::string(text, size_t(length))) : Value(std::string());
  }
  case PLIST_DATA: {
    std::uint64_t length = 0;
    const char* data = plist_get_data_ptr(node, &length);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(data);
    return data ? Value(Bytes(begin, begin + length)) : Value(Bytes());
  }
  case PLIST_DATE: {
    std::int32_t seconds = 0, micro = 0;
    plist_get_date_val(node, &seconds, &micro);
    return Value(Date{double(seconds) + double(micro) / 1e6 + kReferenceDateOffset});
  }
  case PLIST_DICT:
    // At the limit the container becomes an empty Value and its key vanishes from the parent; the
    // read itself goes on.
    if (depth >= kMaxDepth)
      return Value();
    return Value(dictionaryFromNode(node, depth + 1));
  case PLIST_ARRAY: {
    if (depth >= kMaxDepth)
      return Value();
    DictionaryArray array;
    const std::uint32_t count = plist_array_get_size(node);
    for (std::uint32_t i = 0; i < count; ++i) {
      plist_t element = plist_array_get_item(node, i);
      // Elements that are not dictionaries are skipped, so indexes in the result can differ from
      // those in the file.
      if (element && plist_get_node_type(element) == PLIST_DICT)
        array.push_back(dictionaryFromNode(element, depth + 1));
    }
    return Value(std::move(array));
  }
  default:
    return Value();
  }
}

DictionaryPtr dictionaryFromNode(plist_t node, int depth) {
  DictionaryPtr dictionary = Dictionary::make();
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  if (!iter)
    return dictionary;
  for (;;) {
    char* key = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(node, iter, &key, &item);
    if (!item) {
      std::free(key);
      break;
    }
    Value value = valueFromNode(item, depth);
    if (key && !value.isEmpty())
      dictionary->set(key, std::move(value));
    std::free(key);
  }
  std::free(iter);
  return dictionary;
}

} // namespace

// Fails with Unsupported and a key-path message, such as "a.b" holds control characters, before
// any XML is made; fails with NoMemory when the writer returns nothing.
Result<std::string> toXML(const Dictionary& dictionary) {
  std::string failure;
  const Node root = toNode(dictionary, "", &failure, 0);
  if (!root)
    return Error{ErrorCode::Unsupported, "plist.toXML", failure};
  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(root.get(), &xml, &length);
  if (!xml)
    return Error{ErrorCode::NoMemory, "plist.toXML", "the XML writer failed"};
  std::string text(xml, length);
  plist_to_xml_free(xml);
  return text;
}

DictionaryPtr dictionaryFromBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxFileBytes)
    return nullptr;
  // The shape check runs before the parser, which recurses once per level and copies shared binary
  // objects at every reference.
  if (!shapeWithinLimits(bytes)) {
    diag::log("plist.dictionaryFromBytes nested too deeply, circular or too large to read");
    return nullptr;
  }
  plist_t root = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()), std::uint32_t(bytes.size()),
                    &root);
  // owner frees the parsed tree on every return; by then dictionaryFromNode has copied what it
  // needs into model objects.
  const Node owner(root);
  if (!root || plist_get_node_type(root) != PLIST_DICT)
    return nullptr;
  return dictionaryFromNode(root, 0);
}

} // namespace plist
