#include "cli/Arguments.h"
#include "cli/commands.h"
#include "cli/lookup.h"

#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRImageContainer.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"
#include "picture/DKPicture.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

#include <ostream>

namespace {

void printUsage(std::ostream& out) {
  out << "Usage: sigilcraft render [DOC] --icon ICON --target TARGET [--style STYLE] [--logo "
         "IMAGE]\n"
         "                         [--label TEXT] --size N [--height H] [--dpi D]\n"
         "                         [--mode build|editor|preview|clipboard] -o OUT.png\n"
         "\n"
         "Renders one target of the document DOC, or of a new document made from the built-in\n"
         "templates, into a PNG.\n"
         "\n"
         "  --icon ICON      an icon name (\"My App\"), ID, or kind: application, folder, disk,\n"
         "                   document, custom, web\n"
         "  --target TARGET  a target ID (MACO, Wind, iOS, WFAV, SFRI) or name (macOS, ...)\n"
         "  --style STYLE    a style ID (see 'sigilcraft templates'), applied as a click would\n"
         "  --logo IMAGE     the shared logo image (PNG, JPEG, TIFF or SVG)\n"
         "  --label TEXT     the shared label text\n"
         "  --size N         width in pixels (1 to 16384); --height defaults to the width\n"
         "  --dpi D          resolution stored in the PNG (default 72)\n"
         "  --mode MODE      rendering purpose (default build)\n"
         "  -o, --output     the PNG file to write\n"
         "  --open-anyway    open a document made by a newer version\n";
}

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

int renderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Arguments a(args,
              {"--icon", "--target", "--style", "--logo", "--label", "--size", "--height", "--dpi",
               "--mode", "--output"},
              {"--help", "-h", "--open-anyway"});
  if (a.has("--help") || a.has("-h")) {
    printUsage(out);
    return 0;
  }
  const auto fail = [&err](const std::string& message) {
    err << "sigilcraft render: " << message << "\n";
    return 2;
  };
  if (!a.ok())
    return fail(a.error());
  if (a.positional().size() > 1)
    return fail("unexpected argument '" + a.positional()[1] + "'");
  for (const char* required : {"--icon", "--target", "--size", "--output"})
    if (!a.value(required))
      return fail(std::string(required) + " is required");

  const auto width = a.number("--size", 1, 16384);
  const auto height = a.value("--height") ? a.number("--height", 1, 16384) : width;
  const auto dpi = a.value("--dpi") ? a.number("--dpi", 1, 10000) : std::optional<long>(72);
  if (!width || !height || !dpi)
    return fail(a.error());
  const auto mode = modeNamed(a.value("--mode").value_or("build"));
  if (!mode)
    return fail("unknown mode '" + *a.value("--mode") + "' (build, editor, preview, clipboard)");

  IRDocument document;
  if (a.positional().empty())
    document.newFile();
  else if (!openDocumentArgument(document, a.positional().front(), a.has("--open-anyway"), "render",
                                 err))
    return 1;
  if (const std::string problem = selectIconTargetStyle(document, *a.value("--icon"),
                                                        *a.value("--target"), a.value("--style"));
      !problem.empty())
    return fail(problem);
  if (const auto logoPath = a.value("--logo")) {
    const auto logo = DKPicture::open(*logoPath);
    if (!logo || !logo->isValid())
      return fail("cannot read the image '" + *logoPath + "'");
    auto container =
        std::make_shared<IRImageContainer>(Dictionary::make({{"ID", "sharedLogo"}}), false);
    container->setNSImage(logo);
    document.imageStore.set("sharedLogo", container);
  }
  if (const auto text = a.value("--label"))
    document.sharedLabelSettings->set("sharedLabel", *text);

  const auto options = IRRenderer::prepareOptions(
      document, *mode, {0, 0, double(*width), double(*height)}, int(*dpi));
  const auto picture = IRRenderer::renderIconToPicture(*options);
  if (!picture)
    return fail("the picture could not be made: " + picture.error().text());
  if (!DKPicture::saveWithOptions(**picture, *a.value("--output"), "public.png", nullptr)) {
    err << "sigilcraft render: cannot write '" << *a.value("--output") << "'\n";
    return 1;
  }
  return 0;
}
