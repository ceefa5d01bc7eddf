/*
 * Carries out the new command, which makes a document from the templates, with optional shared
 * images and texts, and saves it. Everything that can be refused is checked first: the destination
 * via newDocument::placeProblem, the label and file type texts, and each image file. A fresh
 * document is built with newFile so its targets can give the largest side drawn, which each image
 * is then tested against for softness. Only after all checks pass are the texts set and the images
 * and document handed to newDocument::save, which writes nothing to DOC unless complete.
 */
#include "cli/CommandSpec.h"
#include "cli/commands.h"
#include "cli/newDocument.h"
#include "cli/pictureArgument.h"

#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "picture/DKPicture.h"
#include "storage/IRDocumentStorage.h"
#include "storage/PropertyList.h"
#include "storage/applicationIdentity.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

namespace {

// Ties a command-line option to the document image ID it fills and the word used for it in
// messages.
struct imageOption {
  const char* option;
  const char* imageID;
  const char* role;
};
constexpr imageOption kImageOptions[] = {{"--logo", "sharedLogo", "logo"},
                                         {"--badge", "sharedBadge", "badge"},
                                         {"--background", "sharedBackground", "background"}};

// The largest side in pixels that building any target of the document makes.
int largestBuiltSide(IRDocument& document) {
  // The maximum over every target of every icon; 0 when the document has none.
  int side = 0;
  for (const auto& icon : document.icons())
    for (const auto& target : icon->allTargets())
      side = std::max(side, pictureArgument::largestBuiltSide(*target));
  return side;
}

} // namespace

const CommandSpec kNewCommand{
    "new",
    "Make a new document from the templates and save it",
    "Makes a new document from the built-in templates and saves it at DOC (\".sigilcraft\" is "
    "added when missing). The images are copied into the document. Everything is checked "
    "before anything is written, and the document is built beside DOC and put in its place "
    "only when complete: a failure leaves DOC as it was.",
    {{"DOC", "where to save the document", true, "the document to make is missing"}},
    {{"--logo", "IMAGE", "the shared logo (PNG, JPEG, TIFF, SVG, .icns or .ico)"},
     {"--badge", "IMAGE", "the shared badge"},
     {"--background", "IMAGE", "the shared background"},
     {"--label", "TEXT", "the shared label text"},
     {"--filetype", "TEXT", "the shared file type text"},
     {"--file-preview", "",
      "take an image option's file that is no picture (a PDF, a text) as a page showing it, "
      "as the editor does for dropped files"},
     {"--force", "", "replace an existing document at DOC"}}};

int newCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedCommand a(kNewCommand, args, out, err);
  if (const auto status = a.done())
    return *status;
  const fs::path file = newDocument::fileFor(*a.argument(0));
  std::error_code ec;
  // symlink_status, so a link counts as existing even when it points nowhere.
  const bool exists = fs::exists(fs::symlink_status(file, ec));
  if (const auto problem = newDocument::placeProblem(file, a.has("--force")))
    return a.fail(*problem + (exists && !a.has("--force") ? " (--force replaces it)" : ""), 1);
  // Both texts are checked before any document is built.
  for (const char* option : {"--label", "--filetype"})
    if (const auto text = a.value(option); text && !plist::canHoldText(*text))
      return a.fail(std::string(option) +
                    " holds a control character, which a document cannot store");

  IRDocument document;
  document.newFile();
  const int largest = largestBuiltSide(document);
  // This pass only checks the images; nothing is stored in the document here.
  for (const imageOption& image : kImageOptions) {
    const auto path = a.value(image.option);
    if (!path)
      continue;
    const auto picture = pictureArgument::open(*path);
    if (!picture) {
      // With --file-preview a file that is no picture (BadMagic) is let through unchecked; any
      // other open failure still ends the command.
      if (picture.error().code == ErrorCode::BadMagic && a.has("--file-preview"))
        continue;
      return a.fail(picture.error().message +
                        (picture.error().code == ErrorCode::BadMagic
                             ? "; --file-preview takes a page showing it instead"
                             : ""),
                    1);
    }
    if (pictureArgument::isBlank(**picture))
      return a.fail("the " + std::string(image.role) + " '" + *path +
                        "' is blank: every pixel of it is transparent, so the icons would show "
                        "nothing of it",
                    1);
    // Softness only warns; the command goes on.
    if (const auto soft = pictureArgument::softnessWarning(**picture, largest))
      a.warn("the " + std::string(image.role) + " '" + *path + "' " + *soft);
  }
  if (const auto text = a.value("--label"))
    document.sharedLabelSettings->set("sharedLabel", *text);
  if (const auto text = a.value("--filetype"))
    document.sharedLabelSettings->set("sharedFileType", *text);

  // Every given path is passed on, including those let through under --file-preview.
  std::vector<newDocument::image> images;
  for (const imageOption& image : kImageOptions)
    if (const auto path = a.value(image.option))
      images.push_back({image.imageID, image.role, *path});
  // exists stands for replace: placeProblem has already refused an existing DOC without --force,
  // so it is true here only with --force.
  if (const auto problem = newDocument::save(document, file, exists, images))
    return a.fail(*problem, 1);
  // Prints the path with the extension added.
  out << file.string() << "\n";
  return 0;
}
