/*
 * Reads a Value's content in three ways. The as accessors demand a fitting kind and throw
 * TypeMismatchError naming the expected and found kinds. The to conversions never throw and return
 * the caller's fallback when the kind does not convert. describe prints any kind for diagnostics.
 * Equality compares numbers by value across integer and double, and everything else only within
 * one kind. Dictionary::at is the throwing counterpart of find.
 */
#include "base/Value.h"

#include "base/errors.h"

#include <cmath>
#include <cstdio>

namespace {

// Names kinds for the mismatch messages, such as "expected a string value, found integer".
const char* kindName(Value::Kind k) {
  switch (k) {
  case Value::Kind::empty:
    return "empty";
  case Value::Kind::boolean:
    return "Boolean";
  case Value::Kind::integer:
    return "integer";
  case Value::Kind::real:
    return "double";
  case Value::Kind::string:
    return "string";
  case Value::Kind::bytes:
    return "bytes";
  case Value::Kind::date:
    return "date";
  case Value::Kind::dictionary:
    return "dictionary";
  case Value::Kind::array:
    return "array";
  }
  return "unknown";
}

[[noreturn]] void mismatch(Value::Kind have, const char* wanted) {
  throw TypeMismatchError(std::string("expected a ") + wanted + " value, found " + kindName(have));
}

// Doubles outside the integer range (or NaN) cannot be truncated meaningfully.
std::int64_t truncated(double d, std::int64_t fallback) {
  // 9.2e18 lies just under 2 to the 63rd (about 9.223e18), so every double that passes converts
  // without overflow. The cast truncates toward zero, so -2.7 gives -2.
  if (!(d > -9.2e18 && d < 9.2e18))
    return fallback;
  return std::int64_t(d);
}

} // namespace

bool Value::asBool() const {
  if (const bool* b = std::get_if<bool>(&mValue))
    return *b;
  mismatch(kind(), "Boolean");
}

std::int64_t Value::asInteger() const {
  if (const std::int64_t* i = std::get_if<std::int64_t>(&mValue))
    return *i;
  // A double converts only when in range, truncated toward zero (3.9 gives 3). Unlike toInteger, a
  // boolean or any other kind is a mismatch here.
  if (const double* d = std::get_if<double>(&mValue)) {
    if (!(*d > -9.2e18 && *d < 9.2e18))
      mismatch(kind(), "integer-sized number");
    return std::int64_t(*d);
  }
  mismatch(kind(), "number");
}

double Value::asDouble() const {
  if (const double* d = std::get_if<double>(&mValue))
    return *d;
  // Integers above 2 to the 53rd may round to the nearest representable double.
  if (const std::int64_t* i = std::get_if<std::int64_t>(&mValue))
    return double(*i);
  mismatch(kind(), "number");
}

const std::string& Value::asString() const {
  if (const std::string* s = std::get_if<std::string>(&mValue))
    return *s;
  mismatch(kind(), "string");
}

const Bytes& Value::asBytes() const {
  if (const Bytes* b = std::get_if<Bytes>(&mValue))
    return *b;
  mismatch(kind(), "bytes");
}

Date Value::asDate() const {
  if (const Date* d = std::get_if<Date>(&mValue))
    return *d;
  mismatch(kind(), "date");
}

const DictionaryPtr& Value::asDictionary() const {
  // A dictionary kind holding a null pointer is also a mismatch, so asDictionary, like asArray
  // below, never returns a null pointer.
  if (const DictionaryPtr* d = std::get_if<DictionaryPtr>(&mValue); d && *d)
    return *d;
  mismatch(kind(), "dictionary");
}

const DictionaryArrayPtr& Value::asArray() const {
  if (const DictionaryArrayPtr* a = std::get_if<DictionaryArrayPtr>(&mValue); a && *a)
    return *a;
  mismatch(kind(), "array");
}

// The to conversions accept booleans and both number kinds and return the fallback for every other
// kind. Strings are never parsed, so "1" gives the fallback.
bool Value::toBool(bool fallback) const {
  switch (kind()) {
  case Kind::boolean:
    return std::get<bool>(mValue);
  case Kind::integer:
    return std::get<std::int64_t>(mValue) != 0;
  case Kind::real:
    return std::get<double>(mValue) != 0;
  default:
    return fallback;
  }
}

std::int64_t Value::toInteger(std::int64_t fallback) const {
  switch (kind()) {
  case Kind::boolean:
    return std::get<bool>(mValue) ? 1 : 0;
  case Kind::integer:
    return std::get<std::int64_t>(mValue);
  case Kind::real:
    // A double out of range, or NaN, gives the fallback instead of throwing.
    return truncated(std::get<double>(mValue), fallback);
  default:
    return fallback;
  }
}

double Value::toDouble(double fallback) const {
  switch (kind()) {
  case Kind::boolean:
    return std::get<bool>(mValue) ? 1 : 0;
  case Kind::integer:
    return double(std::get<std::int64_t>(mValue));
  case Kind::real:
    return std::get<double>(mValue);
  default:
    return fallback;
  }
}

// Only a string returns its text. Numbers are not formatted, so the integer 5 with fallback ""
// gives "".
std::string Value::toString(std::string_view fallback) const {
  if (const std::string* s = std::get_if<std::string>(&mValue))
    return *s;
  return std::string(fallback);
}

bool Value::operator==(const Value& other) const {
  // Integer and double compare by value, so 2 equals 2.0. Two integers compare exactly, because
  // converting both to double could make distinct large values equal.
  if (isNumber() && other.isNumber()) {
    if (kind() == Kind::integer && other.kind() == Kind::integer)
      return std::get<std::int64_t>(mValue) == std::get<std::int64_t>(other.mValue);
    return asDouble() == other.asDouble();
  }
  if (kind() != other.kind())
    return false;
  // Two dictionaries with equal contents are therefore unequal unless they are the same object.
  return mValue == other.mValue; // shared pointers compare by identity
}

std::string Value::describe() const {
  switch (kind()) {
  case Kind::empty:
    return "(empty)";
  case Kind::boolean:
    return std::get<bool>(mValue) ? "true" : "false";
  case Kind::integer:
    return std::to_string(std::get<std::int64_t>(mValue));
  case Kind::real: {
    char buffer[32];
    // %.17g prints enough digits to tell any two doubles apart, so 0.1 prints as
    // 0.10000000000000001.
    std::snprintf(buffer, sizeof buffer, "%.17g", std::get<double>(mValue));
    return buffer;
  }
  case Kind::string:
    return "\"" + std::get<std::string>(mValue) + "\"";
  case Kind::bytes:
    return "(" + std::to_string(std::get<Bytes>(mValue).size()) + " bytes)";
  case Kind::date:
    return "(date " + std::to_string(std::get<Date>(mValue).seconds) + ")";
  case Kind::dictionary: {
    const DictionaryPtr& d = std::get<DictionaryPtr>(mValue);
    // A null dictionary or array pointer is described as having zero entries instead of failing.
    return "(dictionary of " + std::to_string(d ? d->size() : 0) + " keys)";
  }
  case Kind::array: {
    const DictionaryArrayPtr& a = std::get<DictionaryArrayPtr>(mValue);
    return "(array of " + std::to_string(a ? a->size() : 0) + " dictionaries)";
  }
  }
  return "";
}

// Unlike find, a missing key throws KeyNotFoundError, which carries the key.
const Value& Dictionary::at(std::string_view key) const {
  if (const Value* v = find(key))
    return *v;
  throw KeyNotFoundError(std::string(key));
}
