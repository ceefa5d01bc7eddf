#pragma once

#include <stdexcept>
#include <string>

// Programming errors of the model (a missing key where one must exist, an index outside an
// array, a value of the wrong kind) are thrown and reach the application's last-resort
// handler. Outcomes the system defines are returned instead.

class KeyNotFoundError : public std::runtime_error {
public:
  explicit KeyNotFoundError(const std::string& key)
      : std::runtime_error("key not found: \"" + key + "\"") {}
};

class OutOfBoundsError : public std::out_of_range {
public:
  OutOfBoundsError(long long index, size_t size)
      : std::out_of_range("index " + std::to_string(index) + " is out of bounds (size " +
                          std::to_string(size) + ")") {}
};

class TypeMismatchError : public std::runtime_error {
public:
  explicit TypeMismatchError(const std::string& what) : std::runtime_error(what) {}
};
