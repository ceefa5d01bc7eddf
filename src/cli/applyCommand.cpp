// `sigilcraft apply`: puts a target's design on files, folders and disks as their icon.
#include "cli/Arguments.h"
#include "cli/commands.h"
#include "cli/lookup.h"

#include "build/IRApplyIcon.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"

#include <ostream>

namespace {

void printUsage(std::ostream& out) {
  out << "Usage: sigilcraft apply DOC --icon ICON [--target TARGET] PATH...\n"
         "\n"
         "Makes one target of the document DOC the icon of each file, folder or disk PATH:\n"
         "  file or folder  the desktop's custom icon (GIO metadata::custom-icon) names a PNG\n"
         "                  of the design; a folder keeps it as a hidden file and also gets the\n"
         "                  Icon= line of its .directory\n"
         "  disk            (a mount root) .VolumeIcon.icns, .VolumeIcon.ico named by\n"
         "                  autorun.inf, and .xdg-volume-info, the same icon in all three\n"
         "\n"
         "  --icon ICON      an icon name, ID or kind (application, folder, disk, document,\n"
         "                   custom, web)\n"
         "  --target TARGET  a target ID (MACO, Wind, iOS, WFAV, SFRI) or name; default: the\n"
         "                   icon's macOS target, else its first\n"
         "  --open-anyway    open a document made by a newer version\n"
         "\n"
         "Prints what took for each PATH; the exit status is 1 when any PATH was refused.\n";
}

std::shared_ptr<IRTargetDescription> defaultTarget(IRIconDescription& icon) {
  const auto targets = icon.allTargets();
  for (const auto& target : targets)
    if (target->type() == IRKeys::targetType::macOS)
      return target;
  return targets.empty() ? nullptr : targets.front();
}

// "folder: custom icon set, .directory Icon= written"
std::string describe(const IRApplyIcon::result& r) {
  std::string text = r.isDisk     ? "disk: .VolumeIcon.icns, .VolumeIcon.ico + autorun.inf, "
                                    ".xdg-volume-info written"
                     : r.isFolder ? "folder:"
                                  : "file:";
  if (!r.isDisk && r.isFolder)
    text += r.directoryEntrySet ? " .directory Icon= written," : " .directory not written,";
  text += r.customIconSet ? (r.isDisk ? "; custom icon set" : " custom icon set")
                          : (r.isDisk ? "; custom icon not set (" : " custom icon not set (") +
                                r.customIconProblem + ")";
  return text;
}

} // namespace

int applyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Arguments a(args, {"--icon", "--target"}, {"--help", "-h", "--open-anyway"});
  if (a.has("--help") || a.has("-h")) {
    printUsage(out);
    return 0;
  }
  const auto fail = [&err](const std::string& message) {
    err << "sigilcraft apply: " << message << "\n";
    return 2;
  };
  if (!a.ok())
    return fail(a.error());
  if (a.positional().empty())
    return fail("a document is required");
  if (a.positional().size() < 2)
    return fail("at least one file, folder or disk to apply the icon to is required");
  if (!a.value("--icon"))
    return fail("--icon is required");

  IRDocument document;
  document.showMessage = [&err](const std::string& message) { err << message << "\n"; };
  if (!openDocumentArgument(document, a.positional().front(), a.has("--open-anyway"), "apply", err))
    return 1;
  const auto icon = findIcon(document, *a.value("--icon"));
  if (!icon)
    return fail("no icon named '" + *a.value("--icon") + "'");
  const auto target =
      a.value("--target") ? findTarget(*icon, *a.value("--target")) : defaultTarget(*icon);
  if (!target)
    return fail("the icon '" + icon->name() + "' has no target '" +
                a.value("--target").value_or("") + "'");

  int status = 0;
  for (std::size_t i = 1; i < a.positional().size(); ++i) {
    const std::string& path = a.positional()[i];
    const IRApplyIcon::result r = IRApplyIcon::applyIconToFile(document, path, target);
    if (r.applied) {
      out << path << ": " << describe(r) << "\n";
    } else {
      err << "sigilcraft apply: " << path << ": " << r.message << "\n";
      status = 1;
    }
  }
  return status;
}
