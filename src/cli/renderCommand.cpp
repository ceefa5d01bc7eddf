/*
 * Defines the render command and runs it. The spec lists the options and their numeric ranges.
 * renderCommand parses them, opens DOC or starts a document from the built-in templates, selects
 * the icon, target and style, and applies the optional shared logo and label to this in-memory
 * document. It then renders one picture at the requested size, writes it as PNG and prints the
 * path. Failures go through fail, with status 1 passed explicitly for logo, encoding and write
 * problems.
 */
#include "cli/CommandSpec.h"
#include "cli/commands.h"
#include "cli/lookup.h"
#include "cli/output.h"
#include "cli/pictureArgument.h"

#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"
#include "picture/DKPicture.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

#include <filesystem>
#include <ostream>

namespace {

// The mode word must match exactly. Any other word gives nothing, so the caller can list the valid
// names.
std::optional<IRKeys::renderingMode> modeNamed(const std::string& name) {
  if (name == "build")
    return IRKeys::renderingMode::build;
  if (name == "editor")
    return IRKeys::renderingMode::editor;
  if (name == "preview")
    return IRKeys::renderingMode::preview;
  if (name == "clipboard")
    return IRKeys::renderingMode::clipboard;
  return std::nullopt;
}

} // namespace

const CommandSpec kRenderCommand{
    "render",
    "Render one target of a document (or of the built-in templates) into a PNG",
    "Renders one target of the document DOC, or of a new document made from the built-in "
    "templates, into a PNG.",
    {{"DOC", "the document; without it, a new one made from the built-in templates", false}},
    {{"--icon", "ICON",
      "an icon name (\"My App\"), ID, or kind: application, folder, disk, document, custom, web",
      false, true},
     {"--target", "TARGET", "a target ID (MACO, Wind, iOS, WFAV, SFRI) or name (macOS, ...)", false,
      true},
     {"--style", "STYLE", "a style ID (see 'sigilcraft templates'), applied as a click would"},
     {"--logo", "IMAGE", "the shared logo image (PNG, JPEG, TIFF or SVG)"},
     {"--label", "TEXT", "the shared label text"},
     {"--size", "N", "width in pixels (1 to 16384)", false, true, {{1, 16384}}},
     {"--height", "H", "height in pixels (default: the width)", false, false, {{1, 16384}}},
     {"--dpi", "D", "resolution stored in the PNG (default 72)", false, false, {{1, 10000}}},
     {"--mode", "build|editor|preview|clipboard", "rendering purpose (default build)"},
     {"-o,--output", "OUT.png", "the PNG file to write", false, true},
     openAnywayOption()}};

int renderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedCommand a(kRenderCommand, args, out, err);
  if (const auto status = a.done())
    return *status;
  // The height defaults to the width and the dpi to 72, so --size 512 alone renders a 512 by 512
  // picture stamped at 72 dpi.
  const long width = *a.number("--size");
  const long height = a.number("--height").value_or(width);
  const long dpi = a.number("--dpi").value_or(72);
  const auto mode = modeNamed(a.value("--mode").value_or("build"));
  if (!mode)
    return a.fail("unknown mode '" + *a.value("--mode") + "' (build, editor, preview, clipboard)");

  const std::string file = *a.value("--output");
  // Only an extension other than .png, as judged by sameWord, is refused. A name with no extension
  // is still written as PNG under the name given.
  if (std::string extension = std::filesystem::path(file).extension().string();
      !extension.empty() && !sameWord(extension, ".png"))
    return a.fail("render writes PNG only, and '" + file +
                  "' names another format; 'sigilcraft export' also writes TIFF");

  IRDocument document;
  // Without DOC, a new document from the built-in templates is used. A failed open returns 1
  // without calling fail.
  if (!a.argument(0))
    document.newFile();
  else if (!openDocumentArgument(document, *a.argument(0), a.has("--open-anyway"), "render", err))
    return 1;
  // A non-empty string from selectIconTargetStyle is the reason shown to the user.
  if (const std::string problem = selectIconTargetStyle(document, *a.value("--icon"),
                                                        *a.value("--target"), a.value("--style"));
      !problem.empty())
    return a.fail(problem);
  // The logo and the label below change only this in-memory document; nothing in this command
  // saves it.
  if (const auto logo = a.value("--logo"))
    if (const auto shown = pictureArgument::showAsSharedLogo(document, *logo); !shown)
      return a.fail(shown.error().message, 1);
  if (const auto text = a.value("--label"))
    document.sharedLabelSettings->set("sharedLabel", *text);

  // The frame starts at the origin and covers the requested pixels. The dpi, which the spec limits
  // to 1..10000, is narrowed to int.
  const auto options =
      IRRenderer::prepareOptions(document, *mode, {0, 0, double(width), double(height)}, int(dpi));
  const auto picture = IRRenderer::renderIconToPicture(*options);
  if (!picture)
    return a.fail("the picture could not be made: " + picture.error().text());
  // The rendered picture is encoded through DKPicture with the public.png type. The bytes then go
  // to writeOutputFile, so a write error names the file.
  const auto data = DKPicture::GetDataWithOptions(**picture, "public.png", nullptr);
  if (!data)
    return a.fail("the picture could not be encoded as PNG", 1);
  if (const auto written = writeOutputFile(file, *data); !written)
    return a.fail(written.error().message, 1);
  // The output path is the only thing printed on success.
  out << file << "\n";
  return 0;
}
