#pragma once

#include "base/Value.h"
#include "codec/ImageCodec.h"

#include <filesystem>
#include <memory>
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

// The "Software" text of createMetaData's properties; empty without one.
std::string softwareText(const DictionaryPtr& properties);

// The picture's pixels at its largest size: its own bitmap when it has one of that size (no
// copy is drawn), otherwise drawn. Null for a picture without pixels.
std::shared_ptr<const gfx::Bitmap> largestBitmap(const DKPicture& picture);

// A fast full-colour PNG compression: libpng's adaptive row filter at zlib level 6, chosen by
// measurement (build_bench BM_FullColourPNGSettings and whole builds): level 9 saves 3% for
// six times the time, levels 1 to 3 cost 10 to 20% more bytes; the "up" filter alone is 1%
// smaller and 15% faster on a photographic logo but 6% larger on the example document's flat
// colours. The PNG data inside .icns files now takes the smallest of several encodings
// (icnsElementPNG); the benchmarks compare the two.
gfx::PNGCompression fullColourCompression();

} // namespace IROutputFiles
