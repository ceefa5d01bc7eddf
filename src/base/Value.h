#pragma once

#include "base/OrderedMap.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class Dictionary;
using DictionaryPtr = std::shared_ptr<Dictionary>;
using DictionaryArray = std::vector<DictionaryPtr>;
using DictionaryArrayPtr = std::shared_ptr<DictionaryArray>;
using Bytes = std::vector<std::uint8_t>;

// A point in time, seconds since 1970-01-01 UTC.
struct Date {
  double seconds = 0;
  bool operator==(const Date&) const = default;
};

// The variant stored in model dictionaries. Strings, numbers, bytes and dates are values;
// dictionaries and arrays of dictionaries are held by reference, so a record can be a live
// view over a dictionary that its parent's array also holds.
class Value {
public:
  enum class Kind { empty, boolean, integer, real, string, bytes, date, dictionary, array };

  Value() = default;
  Value(bool b) : mValue(b) {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) Value(T i) : mValue(std::int64_t(i)) {}
  Value(double d) : mValue(d) {}
  Value(const char* s) : mValue(std::string(s)) {}
  Value(std::string s) : mValue(std::move(s)) {}
  Value(std::string_view s) : mValue(std::string(s)) {}
  Value(Bytes b) : mValue(std::move(b)) {}
  Value(Date d) : mValue(d) {}
  Value(DictionaryPtr d) : mValue(std::move(d)) {}
  Value(DictionaryArrayPtr a) : mValue(std::move(a)) {}
  // Wraps the array into a new shared array; the dictionaries themselves stay shared.
  Value(DictionaryArray a) : mValue(std::make_shared<DictionaryArray>(std::move(a))) {}

  Kind kind() const { return Kind(mValue.index()); }
  bool isEmpty() const { return kind() == Kind::empty; }
  bool isNumber() const { return kind() == Kind::integer || kind() == Kind::real; }
  bool isString() const { return kind() == Kind::string; }
  bool isDictionary() const {
    return kind() == Kind::dictionary && std::get<DictionaryPtr>(mValue);
  }
  bool isArray() const { return kind() == Kind::array && std::get<DictionaryArrayPtr>(mValue); }

  // Strict reads: throw TypeMismatchError when the value is of another kind.
  bool asBool() const;
  std::int64_t asInteger() const; // integers, and doubles truncated toward zero
  double asDouble() const;        // integers and doubles
  const std::string& asString() const;
  const Bytes& asBytes() const;
  Date asDate() const;
  const DictionaryPtr& asDictionary() const;
  const DictionaryArrayPtr& asArray() const;

  // Lenient reads for model properties: the fallback when the value cannot serve.
  // Booleans read as 0/1 numbers and numbers as Booleans (non-zero is true).
  bool toBool(bool fallback) const;
  std::int64_t toInteger(std::int64_t fallback) const;
  double toDouble(double fallback) const;
  std::string toString(std::string_view fallback) const;

  // The model's comparison: numbers by value across integer and double, texts exactly,
  // dictionaries and arrays by identity, Booleans, bytes and dates by value; values of
  // different kinds are unequal, and two empty values are equal.
  bool operator==(const Value& other) const;

  // A short text for diagnostics and listings.
  std::string describe() const;

private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, Date, DictionaryPtr,
               DictionaryArrayPtr>
      mValue;
};

// An insertion-ordered dictionary of values, shared by reference through DictionaryPtr.
class Dictionary : public OrderedMap<Value> {
public:
  using OrderedMap<Value>::OrderedMap;

  static DictionaryPtr make() { return std::make_shared<Dictionary>(); }
  static DictionaryPtr make(std::initializer_list<Entry> entries) {
    return std::make_shared<Dictionary>(entries);
  }

  // The stored value, or an empty value when the key is absent.
  Value value(std::string_view key) const {
    const Value* v = find(key);
    return v ? *v : Value();
  }
  // The stored value; throws KeyNotFoundError when the key is absent.
  const Value& at(std::string_view key) const;
};
