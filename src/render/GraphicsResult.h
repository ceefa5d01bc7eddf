#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace gfx {

enum class ErrorCode : int {
  Truncated = 1,   // the data ends before what it declares
  BadMagic = 2,    // the data is not of the expected format
  BadLength = 3,   // a size that is zero or negative, or a length that does not fit
  Unsupported = 4, // a pixel format or kind this layer does not handle
  TooLarge = 5,    // a side longer than the cap
  Io = 6,          // reading or writing a file failed
  NoMemory = 7,    // the drawing library could not allocate
  Corrupt = 8,     // the data contradicts itself (a decoder reported an error)
};

const char* errorCodeName(ErrorCode code);

struct Error {
  ErrorCode code;
  std::string where; // the operation that failed, e.g. "Bitmap.create"
};

// The outcome of an operation that may fail on sizes or memory. Reading the value of an
// error result is a programming error and throws std::logic_error.
template <class T>
class Result {
public:
  Result(T value) : mValue(std::move(value)) {}
  Result(Error error) : mValue(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(mValue); }
  explicit operator bool() const { return ok(); }

  T& value() {
    check();
    return std::get<T>(mValue);
  }
  const T& value() const {
    check();
    return std::get<T>(mValue);
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }

  // Precondition: !ok().
  const Error& error() const { return std::get<Error>(mValue); }

private:
  void check() const {
    if (!ok()) {
      const Error& e = std::get<Error>(mValue);
      throw std::logic_error("value of a failed result (" + std::string(errorCodeName(e.code)) +
                             " in " + e.where + ")");
    }
  }

  std::variant<T, Error> mValue;
};

} // namespace gfx
