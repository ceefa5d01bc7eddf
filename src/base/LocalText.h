#pragma once

#include <string>
#include <string_view>

// A user-visible text: its lookup key ("Class.constantName") and its English default.
struct LocalText {
  std::string_view key;
  std::string_view english;
};

// The text in the user's language; the English default while no catalogue is loaded.
std::string localized(const LocalText& text);

// Replaces every occurrence of a placeholder token such as "<appName>".
std::string replaceToken(std::string text, std::string_view token, std::string_view value);
