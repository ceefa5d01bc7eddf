#include "cli/Arguments.h"
#include "cli/commands.h"
#include "cli/lookup.h"

#include "build/IRBitmapExport.h"
#include "build/pngQuantiser.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"

#include <charconv>
#include <ostream>

namespace {

void printUsage(std::ostream& out) {
  out << "Usage: sigilcraft export DOC --icon ICON --target TARGET [--style STYLE]\n"
         "                         --size W[xH] [--dpi D] [--format png|tiff] [--no-compress]\n"
         "                         -o FILE\n"
         "\n"
         "Renders one target of the document DOC for building and saves it as one PNG or TIFF.\n"
         "\n"
         "  --icon ICON      an icon name, ID or kind (application, folder, disk, document,\n"
         "                   custom, web)\n"
         "  --target TARGET  a target ID (MACO, Wind, iOS, WFAV, SFRI) or name\n"
         "  --style STYLE    a style ID (see 'sigilcraft templates'), applied first\n"
         "  --size W[xH]     pixel size (1 to 16384 a side); the height defaults to the width\n"
         "  --dpi D          resolution (default 72)\n"
         "  --format F       png (default) or tiff\n"
         "  --no-compress    PNG: skip the quantiser; TIFF: no LZW compression\n"
         "  -o, --output     the file to write\n"
         "  --open-anyway    open a document made by a newer version\n";
}

std::optional<long> parseSide(std::string_view text) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 16384)
    return std::nullopt;
  return value;
}

} // namespace

int exportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Arguments a(args, {"--icon", "--target", "--style", "--size", "--dpi", "--format", "--output"},
              {"--help", "-h", "--no-compress", "--open-anyway"});
  if (a.has("--help") || a.has("-h")) {
    printUsage(out);
    return 0;
  }
  const auto fail = [&err](const std::string& message) {
    err << "sigilcraft export: " << message << "\n";
    return 2;
  };
  if (!a.ok())
    return fail(a.error());
  if (a.positional().empty())
    return fail("a document is required");
  if (a.positional().size() > 1)
    return fail("unexpected argument '" + a.positional()[1] + "'");
  for (const char* required : {"--icon", "--target", "--size", "--output"})
    if (!a.value(required))
      return fail(std::string(required) + " is required");

  const std::string sizeText = *a.value("--size");
  const std::size_t by = sizeText.find('x');
  const auto width = parseSide(std::string_view(sizeText).substr(0, by));
  const auto height =
      by == std::string::npos ? width : parseSide(std::string_view(sizeText).substr(by + 1));
  if (!width || !height)
    return fail("--size takes W or WxH, each 1 to 16384 (got '" + sizeText + "')");
  const auto dpi = a.value("--dpi") ? a.number("--dpi", 1, 10000) : std::optional<long>(72);
  if (!dpi)
    return fail(a.error());
  const std::string formatWord = a.value("--format").value_or("png");
  if (formatWord != "png" && formatWord != "tiff")
    return fail("unknown format '" + formatWord + "' (png, tiff)");

  IRDocument document;
  document.showMessage = [&err](const std::string& message) { err << message << "\n"; };
  if (!openDocumentArgument(document, a.positional().front(), a.has("--open-anyway"), "export",
                            err))
    return 1;
  if (const std::string problem = selectIconTargetStyle(document, *a.value("--icon"),
                                                        *a.value("--target"), a.value("--style"));
      !problem.empty())
    return fail(problem);

  document.exportBitmapSettings =
      Dictionary::make({{"format", formatWord == "png" ? "public.png" : "public.tiff"},
                        {"width", std::to_string(*width)},
                        {"height", std::to_string(*height)},
                        {"dpi", std::to_string(*dpi)},
                        {"compress", !a.has("--no-compress")}});
  const std::string file = *a.value("--output");
  if (!IRBitmapExport::exportAsBitmapImage(document, file, pngQuantiser()))
    return 1;
  out << file << "\n";
  return 0;
}
