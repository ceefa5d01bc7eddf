#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class IRDocument;

// Making a new document as `sigilcraft new` does, shared with `build` from a picture.
namespace newDocument {

// DOC with the document extension added when it is missing.
std::filesystem::path fileFor(const std::string& argument);

// Why a new document cannot be put at `file`: it exists (and `replace` is false), it is a
// symbolic link, or a folder that is no document. Nothing when it can.
std::optional<std::string> placeProblem(const std::filesystem::path& file, bool replace);

// A shared image of the document and the picture file it is taken from.
struct image {
  std::string imageID; // "sharedLogo"
  std::string role;    // "logo", for messages
  std::filesystem::path file;
};

// Saves the new `document` at `file` with the images copied into it. The document is built
// beside `file` and put in its place only when complete (replacing what was there when
// `replace`), so a failure leaves `file` as it was. The reason, for the user, on failure.
std::optional<std::string> save(IRDocument& document, const std::filesystem::path& file,
                                bool replace, const std::vector<image>& images);

} // namespace newDocument
