#include "cli/CommandSpec.h"
#include "cli/commands.h"

#include "model/IRDocument.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "storage/IRDocumentStorage.h"
#include "storage/applicationIdentity.h"

#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

namespace {

// Only a document (a package, or a file in its place) is ever removed for --force.
bool isReplaceable(const fs::path& item) {
  std::error_code ec;
  if (fs::is_regular_file(item, ec))
    return true;
  return fs::is_directory(item, ec) &&
         (fs::exists(item / "Info.plist", ec) || fs::exists(item / "mainData.plist", ec));
}

} // namespace

const CommandSpec kNewCommand{
    "new",
    "Make a new document from the templates and save it",
    "Makes a new document from the built-in templates and saves it at DOC (\".sigilcraft\" is "
    "added when missing). The images are copied into the document.",
    {{"DOC", "where to save the document", true, "the document to make is missing"}},
    {{"--logo", "IMAGE", "the shared logo"},
     {"--badge", "IMAGE", "the shared badge"},
     {"--background", "IMAGE", "the shared background"},
     {"--label", "TEXT", "the shared label text"},
     {"--filetype", "TEXT", "the shared file type text"},
     {"--force", "", "replace an existing document at DOC"}}};

int newCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedCommand a(kNewCommand, args, out, err);
  if (const auto status = a.done())
    return *status;
  fs::path file = *a.argument(0);
  if (file.extension() != std::string(".") + documentFileType::kExtension)
    file += std::string(".") + documentFileType::kExtension;

  std::error_code ec;
  if (fs::exists(fs::symlink_status(file, ec))) {
    if (!a.has("--force"))
      return a.fail("'" + file.string() + "' already exists (--force replaces it)", 1);
    if (!isReplaceable(file))
      return a.fail("'" + file.string() + "' is a folder but no document; it is left alone", 1);
    fs::remove_all(file, ec);
    if (ec)
      return a.fail("cannot replace '" + file.string() + "': " + ec.message(), 1);
  }

  IRDocument document;
  document.newFile();
  std::string shown;
  document.showMessage = [&shown](const std::string& m) { shown = m; };
  if (const auto text = a.value("--label"))
    document.sharedLabelSettings->set("sharedLabel", *text);
  if (const auto text = a.value("--filetype"))
    document.sharedLabelSettings->set("sharedFileType", *text);

  // The package exists first, so the images are copied straight into it.
  if (!IRDocumentStorage::save(document, file, true))
    return a.fail(shown.empty() ? "cannot write '" + file.string() + "'" : shown, 1);
  const std::pair<const char*, const char*> images[] = {
      {"--logo", "sharedLogo"}, {"--badge", "sharedBadge"}, {"--background", "sharedBackground"}};
  for (const auto& [option, imageID] : images) {
    const auto image = a.value(option);
    if (!image)
      continue;
    const auto target = document.currentTarget();
    const auto layer = target ? target->layerViaID(imageID) : nullptr;
    if (!IRDocumentStorage::chooseImageFile(document, imageID, *image, layer)) {
      fs::remove_all(file, ec);
      return a.fail("cannot read the image '" + *image + "'", 1);
    }
  }
  if (!IRDocumentStorage::save(document, file, false)) {
    fs::remove_all(file, ec);
    return a.fail("cannot write '" + file.string() + "'", 1);
  }
  out << file.string() << "\n";
  return 0;
}
