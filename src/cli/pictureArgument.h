#pragma once

#include "base/Error.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class DKPicture;
class IRDocument;
class IRTargetDescription;

// An image named on the command line (a logo, a badge, a background) must be a picture: the
// command refuses anything else and says why, so that no icon is built from a stand-in.
namespace pictureArgument {

// The file opened as a picture. Otherwise the error's message, for the user, names the file
// and says why it is none: the system's reason it cannot be read, a folder, empty, not a
// picture (with the kinds that are), damaged, or too large (with the limit).
Result<std::shared_ptr<DKPicture>> open(const std::filesystem::path& file);

// Whether every pixel of the picture is transparent (drawn at its own size, at most 1024
// pixels a side): such a picture shows nothing, and an icon built from it would be blank.
bool isBlank(const DKPicture& picture);

// The longer side in pixels of a picture made of bitmaps; nothing for a drawing (SVG), which
// is sharp at every size.
std::optional<int> largestBitmapSide(const DKPicture& picture);

// The largest side in pixels that building the target makes.
int largestBuiltSide(IRTargetDescription& target);
// For a bitmap picture smaller than half of `largestSide`: "is N pixels; icons up to M pixels
// will look soft (...)". Nothing for a drawing or a large enough bitmap.
std::optional<std::string> softnessWarning(const DKPicture& picture, int largestSide);

// Opens the file and shows it as the document's shared logo for this run (nothing is stored).
Result<void> showAsSharedLogo(IRDocument& document, const std::filesystem::path& file);

} // namespace pictureArgument
