/*
 * Builds a document's icon files from the command line, either from a saved document or from a new
 * document made around a logo picture. openSource decides which of the two DOC|LOGO names;
 * buildCommand then resolves the icons, targets and optional style into one iconBuild per icon,
 * gathering layer warnings before anything is written. Each build runs a BuildEngine while this
 * thread polls it every 50 ms, passing progress to a buildReport and cancelling once the SIGINT
 * handler installed by interruptGuard has set the interrupted flag. At the end the report lists
 * what was written, as text or JSON.
 */
#include "cli/CommandSpec.h"
#include "cli/buildReport.h"
#include "cli/commands.h"
#include "cli/layerWarnings.h"
#include "cli/lookup.h"
#include "cli/newDocument.h"
#include "cli/output.h"
#include "cli/pictureArgument.h"

#include "base/cvNotificationCenter.h"
#include "engine/BuildEngine.h"
#include "engine/IROutputFiles.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRLayerProperties.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "model/IRTargetStyle.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An atomic so that the signal handler's store and the polling loop's loads do not race.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) {
  interrupted.store(true);
}

// Keeps SIGINT pointed at the cancel flag while alive.
class interruptGuard {
public:
  // Clears a cancel left by an earlier run in the same process before installing the handler. The
  // previous action is kept so that the destructor can put it back; sa_flags stays zero because
  // the struct is value-initialised.
  interruptGuard() {
    interrupted.store(false);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &mprevious);
  }
  ~interruptGuard() { sigaction(SIGINT, &mprevious, nullptr); }
  // A copy would restore the previous handler twice.
  interruptGuard(const interruptGuard&) = delete;
  interruptGuard& operator=(const interruptGuard&) = delete;

private:
  struct sigaction mprevious {};
};

// Makes the document a logo builds from, in memory as `sigilcraft new --logo` makes it (or,
// with --save, saved and read back, so that the build is that of the saved document). The
// exit status when it cannot be made.
std::optional<int> makeFromLogo(const ParsedCommand& a, IRDocument& document, const fs::path& logo,
                                std::ostream& err) {
  // With --save the document is written first and then opened from that file, so the build uses
  // exactly what was saved. The false passed to placeProblem and save refuses an existing file,
  // which is why the message says nothing is replaced.
  if (const auto saveAs = a.value("--save")) {
    const fs::path file = newDocument::fileFor(*saveAs);
    if (const auto problem = newDocument::placeProblem(file, false))
      return a.fail(*problem + "; --save replaces nothing", 1);
    IRDocument made;
    made.newFile();
    if (const auto problem = newDocument::save(made, file, false, {{"sharedLogo", "logo", logo}}))
      return a.fail(*problem, 1);
    if (!openDocumentArgument(document, file.string(), false, "build", err))
      return 1;
    return std::nullopt;
  }
  // Without --save the document made from the logo exists only in memory.
  document.newFile();
  if (const auto shown = pictureArgument::showAsSharedLogo(document, logo); !shown)
    return a.fail(shown.error().message, 1);
  // As choosing the logo in a new document does: its layer in the current target shows.
  if (const auto target = document.currentTarget())
    if (const auto layer = target->layerViaID("sharedLogo"); layer && layer->hidden())
      layer->setValue(IRLayerProperties::hidden, false);
  return std::nullopt;
}

// Opens DOC, or makes the document from LOGO when it names a picture.
std::optional<int> openSource(const ParsedCommand& a, IRDocument& document, std::ostream& err) {
  // An existing regular file is first tried as a picture. Only a BadMagic failure falls through to
  // opening it as a document, so a damaged picture is reported as a picture. A path that is not a
  // regular file, such as a folder or a missing path, goes straight to the document opener.
  const fs::path source = *a.argument(0);
  std::error_code ec;
  if (fs::is_regular_file(source, ec)) {
    const auto picture = pictureArgument::open(source);
    // A logo too small for some target is said for each target it shows in, as for documents.
    if (picture)
      return makeFromLogo(a, document, source, err);
    // A picture that cannot be read is said as such; anything else may be a document.
    if (picture.error().code != ErrorCode::BadMagic)
      return a.fail(picture.error().message, 1);
  }
  // Reaching this point means the source is being taken as a document, for which --save has
  // nothing to keep.
  if (a.has("--save"))
    return a.fail("--save keeps the document made from a logo picture; '" + source.string() +
                  "' is no picture");
  if (!openDocumentArgument(document, source.string(), a.has("--open-anyway"), "build", err))
    return 1;
  return std::nullopt;
}

// One icon's share of the build: the targets chosen for it and the folder its files go into.
struct iconBuild {
  std::shared_ptr<IRIconDescription> icon;
  std::vector<std::shared_ptr<IRTargetDescription>> targets;
  fs::path destination;
};

} // namespace

const CommandSpec kBuildCommand{
    "build",
    "Build the icon files of a document, or straight from a logo picture",
    "Builds the icon files of the document DOC: every target of the chosen icons, with the "
    "export options stored in each target (or its platform's defaults). Given a picture LOGO "
    "(PNG, JPEG, TIFF or SVG) instead, builds them from a new document made from the templates "
    "with that picture as its logo, as 'sigilcraft new --logo' makes it; that document is only "
    "kept when --save says where.",
    {{"DOC|LOGO", "the document, or the logo picture to build from", true,
      "a document or a logo picture is required"}},
    {{"-o,--output", "DIR",
      "the folder to build into (default: the current folder); with more than one icon, each "
      "icon's files go into a folder named after it"},
     {"--icon", "ICON",
      "an icon name, ID or kind (application, folder, disk, document, custom, web); default: "
      "the document's first icon",
      true},
     {"--all", "", "build every icon of the document"},
     {"--target", "TARGET",
      "a target ID (MACO, Wind, iOS, WFAV, SFRI) or name; default: every target of each icon",
      true},
     {"--style", "STYLE",
      "build the targets in this style (see 'sigilcraft templates'), leaving the document as it "
      "is"},
     {"--save", "DOC",
      "building from a logo: also save the document made from it at DOC (\".sigilcraft\" is "
      "added when missing; an existing DOC is never replaced)"},
     {"--no-compress", "",
      "keep every image's exact colours: PNG files, and the PNG images inside .icns files, are "
      "written without colour reduction (larger files); without it both are reduced to at most "
      "256 colours where that keeps them close to the design"},
     {"--strict", "", "treat warnings (a missing image, a small bitmap) as errors: build nothing"},
     {"--quiet", "", "no progress on stderr (warnings and errors are still said)"},
     {"--json", "",
      "print what was written as JSON on stdout: each file or folder with its size in bytes, its "
      "images and the seconds it took; the warnings and errors"},
     openAnywayOption()},
    "Progress goes to stderr: on a terminal a bar that moves with every image, otherwise one "
    "line per file written with its images and time. Ctrl-C cancels after the target being "
    "built; what was made is still listed and the exit status is 130."};

int buildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedCommand a(kBuildCommand, args, out, err);
  if (const auto status = a.done())
    return *status;
  if (a.has("--all") && a.has("--icon"))
    return a.fail("--all builds every icon; it takes no --icon");

  IRDocument document;
  if (const auto failed = openSource(a, document, err))
    return *failed;

  // Named icons come first. --all replaces them, since the two options together were refused
  // above, and with neither option the document's first icon is used.
  std::vector<std::shared_ptr<IRIconDescription>> icons;
  for (const std::string& name : a.values("--icon")) {
    const auto icon = findIcon(document, name);
    if (!icon)
      return a.fail(icon.error().message);
    icons.push_back(*icon);
  }
  if (a.has("--all"))
    icons = document.icons();
  if (icons.empty()) {
    if (document.icons().empty())
      return a.fail("the document has no icons");
    icons.push_back(document.icons().front());
  }

  const fs::path destination = a.value("--output").value_or(".");
  // A folder that takes no files fails every file alike: it is said once, before building.
  if (const auto reason = unwritableFolderReason(destination))
    return a.fail("cannot write into '" + destination.string() + "': " + *reason, 1);
  std::vector<iconBuild> builds;
  std::vector<std::string> warnings;
  std::optional<std::string> missingTarget;
  for (const auto& icon : icons) {
    iconBuild build{icon, {}, destination};
    // With several icons each one gets a subfolder named after it. For example, icons "App" and
    // "Folder" with -o out build into out/App and out/Folder, while a single icon writes straight
    // into the destination.
    if (icons.size() > 1) {
      if (!IROutputFiles::isValidOutputName(icon->name()))
        return a.fail("the icon name '" + icon->name() + "' cannot name a folder");
      build.destination = destination / icon->name();
      // Made inside the user's folder, never entered through a link found there.
      std::error_code ec;
      // symlink_status does not follow the link, so a link with that name is caught even when what
      // it points to is missing.
      if (fs::is_symlink(fs::symlink_status(build.destination, ec)))
        return a.fail("cannot write into '" + build.destination.string() +
                          "': it is a symbolic link, which a build does not write through",
                      1);
    }
    // Without --all an unknown target ends the command. With --all only the first such message is
    // kept, and it is said only if no icon is left with anything to build.
    for (const std::string& name : a.values("--target")) {
      const auto target = findTarget(*icon, name);
      if (target)
        build.targets.push_back(*target);
      else if (!a.has("--all")) // with --all, the icons that have the target
        return a.fail(target.error().message);
      else if (!missingTarget)
        missingTarget = target.error().message;
    }
    if (a.values("--target").empty())
      build.targets = icon->allTargets();
    // An icon left without targets is skipped rather than treated as an error.
    if (build.targets.empty())
      continue;
    for (const auto& target : build.targets) {
      // Selecting the target and style changes only the document in memory and nothing here saves
      // it, so DOC on disk keeps its own styles. The style is selected only when it differs from
      // the target's last selected one.
      if (const auto styleID = a.value("--style")) {
        const auto style = findStyle(*target, *styleID);
        if (!style)
          return a.fail(style.error().message);
        document.selectTarget(target);
        if ((*style)->ID() != target->lastSelectedStyleID())
          document.selectStyle(**style);
      }
      // Warnings are gathered for every target before any build starts, so that --strict can
      // refuse before a single file is written.
      for (const std::string& warning :
           layerWarnings(document, *icon, *target, pictureArgument::largestBuiltSide(*target)))
        warnings.push_back(warning);
    }
    builds.push_back(std::move(build));
  }
  if (builds.empty())
    return a.fail(missingTarget.value_or("nothing to build"));
  // Progress is the program's own: a caller that runs the command line with streams of its own
  // gets the results alone.
  const bool toStderr = &err == &std::cerr;
  // There is no progress for --quiet or for streams other than std::cerr. Otherwise progress is a
  // bar when stderr is a terminal and one line per written item when it is not.
  buildReport report(out, err,
                     a.has("--quiet") || !toStderr ? buildReport::progress::none
                     : ::isatty(STDERR_FILENO)     ? buildReport::progress::bar
                                                   : buildReport::progress::lines,
                     a.has("--json"));
  for (const std::string& warning : warnings)
    report.warning(warning);
  if (!warnings.empty() && a.has("--strict"))
    return a.fail("nothing is built: --strict treats the warnings above as errors", 1);

  cvNotificationCenter centre;
  interruptGuard guard;
  bool anyErrors = false;
  for (const iconBuild& build : builds) {
    // Checked between icons as well, so no further icon starts after Ctrl-C.
    if (interrupted.load())
      break;
    // Checked again for each icon because each may write into its own subfolder, which did not
    // exist at the first check.
    if (const auto reason = unwritableFolderReason(build.destination)) {
      report.error("cannot write into '" + build.destination.string() + "': " + *reason);
      anyErrors = true;
      continue;
    }
    // Each icon gets a fresh engine, and every engine's notifications go to the one shared centre.
    auto generator = std::make_shared<BuildEngine>();
    generator->notificationCenter = &centre;
    generator->compressPNG = !a.has("--no-compress");
    std::string unexpected; // written by the build's thread, read after it has ended
    // The handler writes `unexpected` by reference, so `unexpected` may be read only after wait()
    // has returned.
    generator->unexpectedError = [&unexpected](std::exception_ptr error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        unexpected = e.what();
      } catch (...) {
        unexpected = "unknown error";
      }
    };
    report.follow(*generator);
    generator->start(document, build.targets, build.destination, false);
    // Polls every 50 ms. While the flag is set, cancel() is called again on each pass, and update
    // prints whatever the engine has reported since the last pass.
    while (generator->isRunning()) {
      if (interrupted.load())
        generator->cancel();
      report.update(*generator);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Waiting after isRunning turns false means the thread has ended before its errors and
    // `unexpected` are read.
    generator->wait();
    report.ended(*generator);
    anyErrors = anyErrors || !generator->errors().empty();
    if (!unexpected.empty()) {
      report.error("the build stopped: " + unexpected);
      anyErrors = true;
    }
  }
  centre.timerFired(); // the build's notifications, which the report has already said
  if (interrupted.load())
    err << "sigilcraft build: cancelled\n";
  report.finish(interrupted.load());
  // The report is finished before this return, so a cancelled build still lists what it made.
  if (interrupted.load())
    return 130; // as shells report a command ended by Ctrl-C
  return anyErrors ? 1 : 0;
}
