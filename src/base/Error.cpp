/*
 * Turns error codes and Error values into text for people, and builds Io errors from errno values.
 */
#include "base/Error.h"

#include <cstring>

const char* errorCodeName(ErrorCode code) {
  switch (code) {
  case ErrorCode::Truncated:
    return "Truncated";
  case ErrorCode::BadMagic:
    return "BadMagic";
  case ErrorCode::BadLength:
    return "BadLength";
  case ErrorCode::Unsupported:
    return "Unsupported";
  case ErrorCode::TooLarge:
    return "TooLarge";
  case ErrorCode::Io:
    return "Io";
  case ErrorCode::NoMemory:
    return "NoMemory";
  case ErrorCode::Corrupt:
    return "Corrupt";
  case ErrorCode::NotFound:
    return "NotFound";
  case ErrorCode::Invalid:
    return "Invalid";
  case ErrorCode::DrawingFailed:
    return "DrawingFailed";
  case ErrorCode::Cancelled:
    return "Cancelled";
  }
  // Reached only for a value outside the enumerators, such as a cast ErrorCode(0).
  return "Unknown";
}

std::string Error::text() const {
  // With subject "a.png" and message "Is a directory" the text is "a.png: Is a directory". A
  // subject alone gives "a.png: Io" for an Io error, a message alone gives just the message, and
  // neither gives just the code's name.
  if (subject.empty() && message.empty())
    return errorCodeName(code);
  if (subject.empty())
    return message;
  if (message.empty())
    return subject + ": " + errorCodeName(code);
  return subject + ": " + message;
}

Error ioError(std::string where, std::string subject, int errnum, const std::string& what) {
  // strerror's text is copied into a string at once, before a later call could reuse its buffer.
  // where is kept apart from the text text() shows.
  std::string message = std::strerror(errnum);
  if (!what.empty())
    message = what + ": " + message;
  return Error{ErrorCode::Io, std::move(where), std::move(message), std::move(subject)};
}
