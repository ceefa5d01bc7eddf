/*
 * Generates random UUID text and splits record paths into their slash-separated fields.
 */
#include "model/identifiers.h"

#include <uuid/uuid.h>

std::string newUUID() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_upper(id, text);
  return text;
}

std::vector<std::string> recordPathFields(std::string_view path) {
  // Example: "a/b:x" is cut to "a/b", giving "a" and "b"; an empty path gives one empty field.
  path = path.substr(0, path.find(':'));
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    fields.emplace_back(
        path.substr(start, slash == std::string_view::npos ? path.npos : slash - start));
    if (slash == std::string_view::npos)
      break;
    start = slash + 1;
  }
  return fields;
}
