#pragma once

#include "base/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class DKPicture;

// What every file a build writes has in common: names taken from documents, the PNG
// metadata, the PNG encoding and the write itself.
namespace IROutputFiles {

// Whether a name taken from a document may name a file or folder inside the destination:
// not empty once trimmed of spaces, no path separator or NUL, and not "." or "..".
bool isValidOutputName(std::string_view name);

// The image properties stamped into written files: "{PNG}" -> {"Software" -> the
// application's name, a space and its version} for "public.png"; nil for other types.
DictionaryPtr createMetaData(std::string_view typeIdentifier);

// The picture's largest representation as PNG at the picture's resolution, with the
// "Software" text of `properties` ("{PNG}"). A picture whose every pixel is opaque is written
// without an alpha channel. Nothing when the picture has no pixels or encoding fails.
std::optional<Bytes> encodePNG(const DKPicture& picture, const DictionaryPtr& properties);

// Replaces the file with the bytes through a temporary file in the same folder and a rename,
// so an existing file is never left half written. Returns the error's message, empty on
// success.
std::string writeFileReplacing(const std::filesystem::path& file, const Bytes& bytes);

} // namespace IROutputFiles
