#include "cli/Arguments.h"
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

void printUsage(std::ostream& out) {
  out << "Usage: sigilcraft new DOC [--logo IMAGE] [--badge IMAGE] [--background IMAGE]\n"
         "                      [--label TEXT] [--filetype TEXT] [--force]\n"
         "\n"
         "Makes a new document from the built-in templates and saves it at DOC (\".sigilcraft\"\n"
         "is added when missing). The images are copied into the document.\n"
         "\n"
         "  --logo IMAGE        the shared logo\n"
         "  --badge IMAGE       the shared badge\n"
         "  --background IMAGE  the shared background\n"
         "  --label TEXT        the shared label text\n"
         "  --filetype TEXT     the shared file type text\n"
         "  --force             replace an existing document at DOC\n";
}

// Only a document (a package, or a file in its place) is ever removed for --force.
bool isReplaceable(const fs::path& item) {
  std::error_code ec;
  if (fs::is_regular_file(item, ec))
    return true;
  return fs::is_directory(item, ec) &&
         (fs::exists(item / "Info.plist", ec) || fs::exists(item / "mainData.plist", ec));
}

} // namespace

int newCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Arguments a(args, {"--logo", "--badge", "--background", "--label", "--filetype"},
              {"--force", "--help", "-h"});
  if (a.has("--help") || a.has("-h")) {
    printUsage(out);
    return 0;
  }
  const auto fail = [&err](const std::string& message, int status = 2) {
    err << "sigilcraft new: " << message << "\n";
    return status;
  };
  if (!a.ok())
    return fail(a.error());
  if (a.positional().size() != 1)
    return fail(a.positional().empty() ? "the document to make is missing"
                                       : "unexpected argument '" + a.positional()[1] + "'");
  fs::path file = a.positional().front();
  if (file.extension() != std::string(".") + documentFileType::kExtension)
    file += std::string(".") + documentFileType::kExtension;

  std::error_code ec;
  if (fs::exists(fs::symlink_status(file, ec))) {
    if (!a.has("--force"))
      return fail("'" + file.string() + "' already exists (--force replaces it)", 1);
    if (!isReplaceable(file))
      return fail("'" + file.string() + "' is a folder but no document; it is left alone", 1);
    fs::remove_all(file, ec);
    if (ec)
      return fail("cannot replace '" + file.string() + "': " + ec.message(), 1);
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
    return fail(shown.empty() ? "cannot write '" + file.string() + "'" : shown, 1);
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
      return fail("cannot read the image '" + *image + "'", 1);
    }
  }
  if (!IRDocumentStorage::save(document, file, false)) {
    fs::remove_all(file, ec);
    return fail("cannot write '" + file.string() + "'", 1);
  }
  out << file.string() << "\n";
  return 0;
}
