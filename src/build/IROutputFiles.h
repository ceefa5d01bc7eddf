#pragma once

#include "base/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class DKPicture;

// What every file a build writes has in common: names taken from documents, the PNG
// metadata and the PNG encoding. The files are written with writeFileAtomically (base).
namespace IROutputFiles {

// Whether a name taken from a document may name a file or folder inside the destination:
// not empty once trimmed of spaces, no path separator or NUL, and not "." or "..".
bool isValidOutputName(std::string_view name);

// Makes the folder a build writes a set into, or takes the one there, never following a
// symbolic link: a link of that name (to wherever it points) is refused, as is a file. The
// parent folder must exist. On failure, why (for people).
std::optional<std::string> makeSetFolder(const std::filesystem::path& folder);

// The image properties stamped into written files: "{PNG}" -> {"Software" -> the
// application's name, a space and its version} for "public.png"; nil for other types.
DictionaryPtr createMetaData(std::string_view typeIdentifier);

// The picture's largest representation as PNG at the picture's resolution, with the
// "Software" text of `properties` ("{PNG}"). A picture whose every pixel is opaque is written
// without an alpha channel. Nothing when the picture has no pixels or encoding fails.
std::optional<Bytes> encodePNG(const DKPicture& picture, const DictionaryPtr& properties);

} // namespace IROutputFiles
