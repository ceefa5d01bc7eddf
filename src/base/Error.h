#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

// The one way the core reports a failure that is not a programming error: readers, writers,
// storage and the build return a Result holding either their value or an Error. Outcomes the
// system itself defines (a nil picture, false from save, the error list of an icon reader)
// stay what they are; an Error is what explains them.

enum class ErrorCode : int {
  Truncated = 1,      // the data ends before what it declares
  BadMagic = 2,       // the data is not of the expected format
  BadLength = 3,      // a size that is zero or negative, or a length that does not fit
  Unsupported = 4,    // a pixel format, kind or value this code does not handle
  TooLarge = 5,       // a side or a file longer than the cap
  Io = 6,             // reading or writing a file failed
  NoMemory = 7,       // an allocation failed (the drawing library could not allocate)
  Corrupt = 8,        // the data contradicts itself (a decoder reported an error)
  NotFound = 9,       // a file, record or resource that is not there
  Invalid = 10,       // a name or value that may not be used (not a plain file name, ...)
  DrawingFailed = 11, // the drawing library failed while drawing
  Cancelled = 12,     // the user declined (Cancel in a save panel): nothing to report
};

const char* errorCodeName(ErrorCode code);

struct Error {
  Error() = default;
  Error(ErrorCode c, std::string w, std::string m = {}, std::string s = {})
      : code(c), where(std::move(w)), message(std::move(m)), subject(std::move(s)) {}

  ErrorCode code = ErrorCode::Io;
  std::string where;   // the class and operation that failed: "Bitmap.create"
  std::string message; // what went wrong, for people: "No such file or directory"
  std::string subject; // the file or record it concerns; empty when none

  // "<subject>: <message>", leaving out what is empty; the code's name when both are.
  std::string text() const;
};

// An Io error from errno: the message is strerror(errnum), prefixed with `what` when given
// ("cannot rename: Is a directory").
Error ioError(std::string where, std::string subject, int errnum, const std::string& what = {});

// Either a value or the Error that prevented it. Reading the value of a failed result is a
// programming error and throws std::logic_error.
template <class T>
class [[nodiscard]] Result {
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
    if (!ok())
      throwFailed(std::get<Error>(mValue));
  }
  [[noreturn]] static void throwFailed(const Error& e) {
    throw std::logic_error("value of a failed result (" + std::string(errorCodeName(e.code)) +
                           " in " + e.where + ")");
  }

  std::variant<T, Error> mValue;
};

// Success without a value, or the Error.
template <>
class [[nodiscard]] Result<void> {
public:
  Result() = default;
  Result(Error error) : mError(std::move(error)), mFailed(true) {}

  bool ok() const { return !mFailed; }
  explicit operator bool() const { return ok(); }
  // Precondition: !ok().
  const Error& error() const { return mError; }

private:
  Error mError;
  bool mFailed = false;
};
