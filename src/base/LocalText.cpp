/*
 * Returns user-visible text and fills in its placeholder tokens.
 */
#include "base/LocalText.h"

std::string localized(const LocalText& text) {
  return std::string(text.english);
}

std::string replaceToken(std::string text, std::string_view token, std::string_view value) {
  if (token.empty())
    return text;
  // Searching resumes after the inserted value, so a value that contains the token, such as "<x>"
  // replaced by "<x><x>", is not expanded again.
  for (size_t at = text.find(token); at != std::string::npos;
       at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
  return text;
}
