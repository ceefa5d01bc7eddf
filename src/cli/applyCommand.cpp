// `sigilcraft apply`: puts a target's design on files, folders and disks as their icon.
#include "cli/CommandSpec.h"
#include "cli/commands.h"
#include "cli/lookup.h"

#include "engine/IRApplyIcon.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

// Prefers the first target whose type is macOS, otherwise the icon's first target. It returns null
// only when the icon has no targets, which applyCommand reports as a failure with status 1.
std::shared_ptr<IRTargetDescription> defaultTarget(IRIconDescription& icon) {
  const auto targets = icon.allTargets();
  for (const auto& target : targets)
    if (target->type() == IRKeys::targetType::macOS)
      return target;
  return targets.empty() ? nullptr : targets.front();
}

// Used both for the warning about an item that took the icon without its custom icon and for the
// error about an item left unchanged because the service is missing.
constexpr const char* kNoMetadataService =
    "the desktop's file metadata service is not available (GIO metadata, answered by gvfs on "
    "the session bus)";

// Why the custom icon was not set, in the user's words.
std::string customIconProblem(const IRApplyIcon::result& r) {
  // When the service itself is missing, that reason is given instead of whatever problem text the
  // result carries.
  return r.customIconUnavailable ? kNoMetadataService : r.customIconProblem;
}

// What was done for an item the icon took on: "folder: .directory Icon= written, custom icon
// set".
std::string describe(const IRApplyIcon::result& r) {
  // The parts are collected first and then joined. For example, a folder whose .directory was
  // written and whose custom icon was set gives "folder: .directory Icon= written, custom icon
  // set".
  std::vector<std::string> done;
  if (r.isDisk)
    done.push_back(".VolumeIcon.icns, .VolumeIcon.ico + autorun.inf, .xdg-volume-info written");
  // A disk root is also a folder, so the !isDisk test keeps a disk from also reporting a
  // .directory line.
  if (r.isFolder && !r.isDisk)
    done.push_back(r.directoryEntrySet ? ".directory Icon= written" : ".directory not written");
  done.push_back(r.customIconSet ? "custom icon set" : "custom icon not set");
  std::string text = r.isDisk ? "disk:" : r.isFolder ? "folder:" : "file:";
  // The first part follows the kind after a space, and every later part follows ", ".
  for (std::size_t i = 0; i < done.size(); ++i)
    text += (i ? ", " : " ") + done[i];
  return text;
}

} // namespace

// Both arguments and --icon (its fifth field) are declared required. That is what lets
// applyCommand dereference argument(0) and value("--icon") once done() is empty.
const CommandSpec kApplyCommand{
    "apply",
    "Make one target the icon of files, folders and disks",
    "Makes one target of the document DOC the icon of each file, folder or disk PATH. A file or "
    "folder gets the desktop's custom icon (GIO metadata::custom-icon) naming a PNG of the design; "
    "a folder keeps it as a hidden file and also gets the Icon= line of its .directory. A disk (a "
    "mount root) gets .VolumeIcon.icns, .VolumeIcon.ico named by autorun.inf, and "
    ".xdg-volume-info, the same icon in all three.",
    {{"DOC", "the document", true, "a document is required"},
     {"PATH...", "the files, folders and disks", true,
      "at least one file, folder or disk to apply the icon to is required"}},
    {{"--icon", "ICON",
      "an icon name, ID or kind (application, folder, disk, document, custom, web)", false, true},
     {"--target", "TARGET",
      "a target ID (MACO, Wind, iOS, WFAV, SFRI) or name; default: the icon's macOS target, else "
      "its first"},
     openAnywayOption()},
    "Prints what was done for each PATH. The exit status is 1 when the icon could not be set on "
    "some PATH at all."};

int applyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedCommand a(kApplyCommand, args, out, err);
  if (const auto status = a.done())
    return *status;

  IRDocument document;
  if (!openDocumentArgument(document, *a.argument(0), a.has("--open-anyway"), "apply", err))
    return 1;
  const auto icon = findIcon(document, *a.value("--icon"));
  if (!icon)
    return a.fail(icon.error().message);
  std::shared_ptr<IRTargetDescription> target;
  if (const auto named = a.value("--target")) {
    const auto found = findTarget(**icon, *named);
    if (!found)
      return a.fail(found.error().message);
    target = *found;
  } else {
    target = defaultTarget(**icon);
  }
  if (!target)
    return a.fail("the icon '" + (*icon)->name() + "' has no target", 1);

  int status = 0;
  // Index 0 is DOC, and every later argument belongs to "PATH...". Every path is tried even after
  // an earlier one failed, and the status becomes 1 if any of them could not take the icon at all.
  for (std::size_t i = 1; i < a.arguments().size(); ++i) {
    const std::string& path = a.arguments()[i];
    const IRApplyIcon::result r = IRApplyIcon::applyIconToFile(document, path, target);
    if (r.applied) {
      out << path << ": " << describe(r) << "\n";
      // An applied item without its custom icon still counts as done: it gets only a warning and
      // leaves the status as it was.
      if (!r.customIconSet)
        a.warn(path + ": custom icon not set: " + customIconProblem(r));
    } else if (r.customIconUnavailable) {
      err << "sigilcraft apply: " << path << ": the icon could not be set: " << kNoMetadataService
          << "; nothing was changed\n";
      status = 1;
    } else {
      err << "sigilcraft apply: " << path << ": " << r.message << "\n";
      status = 1;
    }
  }
  return status;
}
