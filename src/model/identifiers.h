#pragma once

#include <string>
#include <string_view>
#include <vector>

// A newly generated random UUID in its 36-character upper-case 8-4-4-4-12 form.
std::string newUUID();

// Splits a record path ("icon/target/layer") into its fields; everything from the first ":"
// on is ignored (undo captions append ":key").
std::vector<std::string> recordPathFields(std::string_view path);
