/*
 * Carries out `export`: parses --size into a width and a height, reconciles --format with the
 * output file's extension, opens the document and selects its icon, target and style, warns about
 * layers at the requested size, then fills document.exportBitmapSettings and hands the document to
 * IRBitmapExport together with a pngQuantiser. On success the written path is printed on stdout.
 */
#include "cli/CommandSpec.h"
#include "cli/commands.h"
#include "cli/layerWarnings.h"
#include "cli/lookup.h"

#include "engine/IRBitmapExport.h"
#include "engine/pngQuantiser.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <ostream>

namespace {

std::optional<long> parseSide(std::string_view text) {
  long value = 0;
  // from_chars must use up the whole text and land in 1 to 16384: "64" passes, while "64px", "0",
  // "+5" and an empty text all give nothing.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 16384)
    return std::nullopt;
  return value;
}

// The format a file name's extension asks for: "png", "tiff", empty for none, or nothing for
// an extension naming a format not written here.
std::optional<std::string> formatOfExtension(const std::string& file) {
  std::string extension = std::filesystem::path(file).extension().string();
  // Lowered first, so ".PNG" and ".Tiff" are recognised.
  for (char& c : extension)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  // An empty string means no extension, which differs from nullopt, an extension no format here
  // matches.
  if (extension.empty())
    return std::string();
  if (extension == ".png")
    return "png";
  if (extension == ".tif" || extension == ".tiff")
    return "tiff";
  return std::nullopt;
}

} // namespace

const CommandSpec kExportCommand{
    "export",
    "Save one target as a PNG or TIFF at any size",
    "Renders one target of the document DOC for building and saves it as one PNG or TIFF.",
    {{"DOC", "the document", true, "a document is required"}},
    {{"--icon", "ICON",
      "an icon name, ID or kind (application, folder, disk, document, custom, web)", false, true},
     {"--target", "TARGET", "a target ID (MACO, Wind, iOS, WFAV, SFRI) or name", false, true},
     {"--style", "STYLE", "a style ID (see 'sigilcraft templates'), applied first"},
     {"--size", "W[xH]", "pixel size (1 to 16384 a side); the height defaults to the width", false,
      true},
     {"--dpi", "D", "resolution (default 72)", false, false, {{1, 10000}}},
     {"--format", "png|tiff",
      "the file format (default: the one the file name's extension names, else png)"},
     {"--no-compress", "", "PNG: skip the quantiser; TIFF: no LZW compression"},
     {"-o,--output", "FILE", "the file to write", false, true},
     openAnywayOption()}};

int exportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedCommand a(kExportCommand, args, out, err);
  if (const auto status = a.done())
    return *status;

  const std::string sizeText = *a.value("--size");
  // "256x128" gives by = 3, width "256" and height "128"; without an 'x' the height is the width.
  // Only a lowercase 'x' splits, so "16X16" fails as one side.
  const std::size_t by = sizeText.find('x');
  const auto width = parseSide(std::string_view(sizeText).substr(0, by));
  const auto height =
      by == std::string::npos ? width : parseSide(std::string_view(sizeText).substr(by + 1));
  if (!width || !height)
    return a.fail("--size takes W or WxH, each 1 to 16384 (got '" + sizeText + "')");
  const long dpi = a.number("--dpi").value_or(72);
  const std::string file = *a.value("--output");
  const auto named = formatOfExtension(file);
  const auto given = a.value("--format");
  if (given && *given != "png" && *given != "tiff")
    return a.fail("unknown format '" + *given + "' (png, tiff)");
  // Choosing the format: "a.TIF" alone gives tiff; "icon" with no extension gives png; "a.jpg"
  // needs --format; "a.png" with --format tiff is refused; --format given with no extension is
  // used as given.
  if (!named && !given)
    return a.fail("the extension of '" + file +
                  "' names no format written here (.png, .tif, .tiff); --format chooses one");
  if (given && named && !named->empty() && *named != *given)
    return a.fail("--format " + *given + " contradicts the file name '" + file + "'");
  const std::string formatWord = given ? *given : named->empty() ? "png" : *named;

  IRDocument document;
  if (!openDocumentArgument(document, *a.argument(0), a.has("--open-anyway"), "export", err))
    return 1;
  if (const std::string problem = selectIconTargetStyle(document, *a.value("--icon"),
                                                        *a.value("--target"), a.value("--style"));
      !problem.empty())
    return a.fail(problem);
  // The layer warnings are checked at the larger side.
  for (const std::string& warning :
       layerWarnings(document, *document.currentIcon(), *document.currentTarget(),
                     int(std::max(*width, *height))))
    a.warn(warning);

  // The format goes in as a type identifier, and the sizes and resolution as decimal strings.
  document.exportBitmapSettings =
      Dictionary::make({{"format", formatWord == "png" ? "public.png" : "public.tiff"},
                        {"width", std::to_string(*width)},
                        {"height", std::to_string(*height)},
                        {"dpi", std::to_string(dpi)},
                        {"compress", !a.has("--no-compress")}});
  if (const auto saved = IRBitmapExport::exportAsBitmapImage(document, file, pngQuantiser());
      !saved)
    return a.fail(saved.error().code == ErrorCode::Io
                      ? "cannot write '" + file + "': " + saved.error().message
                      : "cannot export '" + file + "': " + saved.error().text(),
                  1);
  // Only the path goes to stdout, so a script can collect the file it wrote.
  out << file << "\n";
  return 0;
}
