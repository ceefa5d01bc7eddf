/*
 * Maps each ErrorCode to the name of its enumerator, for messages such as the one Result::check
 * throws.
 */
#include "render/GraphicsResult.h"

namespace gfx {

const char* errorCodeName(ErrorCode code) {
  switch (code) {
  case ErrorCode::Truncated:
    return "Truncated";
  case ErrorCode::BadMagic:
    return "BadMagic";
  case ErrorCode::Io:
    return "Io";
  case ErrorCode::Corrupt:
    return "Corrupt";
  case ErrorCode::BadLength:
    return "BadLength";
  case ErrorCode::Unsupported:
    return "Unsupported";
  case ErrorCode::TooLarge:
    return "TooLarge";
  case ErrorCode::NoMemory:
    return "NoMemory";
  }
  // Reached only by a value cast from an int outside the enumerators.
  return "Unknown";
}

} // namespace gfx
