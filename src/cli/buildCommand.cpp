#include "cli/CommandSpec.h"
#include "cli/commands.h"
#include "cli/layerWarnings.h"
#include "cli/lookup.h"
#include "cli/output.h"
#include "cli/pictureArgument.h"

#include "base/cvNotificationCenter.h"
#include "engine/BuildEngine.h"
#include "engine/IROutputFiles.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetStyle.h"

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

std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) {
  interrupted.store(true);
}

// Keeps SIGINT pointed at the cancel flag while alive.
class interruptGuard {
public:
  interruptGuard() {
    interrupted.store(false);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &mprevious);
  }
  ~interruptGuard() { sigaction(SIGINT, &mprevious, nullptr); }
  interruptGuard(const interruptGuard&) = delete;
  interruptGuard& operator=(const interruptGuard&) = delete;

private:
  struct sigaction mprevious {};
};

// Collects the build's message box text, as the application would show it.
class messageCollector : public cvNotificationListener {
public:
  void notificationReceived(const std::string& name, const std::any& value1,
                            const std::any&) override {
    if (name == BuildEngine::kHandleMessageBox && value1.type() == typeid(std::string))
      messages.push_back(std::any_cast<std::string>(value1));
  }
  std::vector<std::string> messages;
};

void drawProgress(std::ostream& err, const BuildEngine& generator) {
  const std::int64_t total = generator.totalIcons();
  const std::int64_t done = std::min(generator.generatedIcons(), total);
  constexpr int kBarWidth = 24;
  const int filled = total > 0 ? int(done * kBarWidth / total) : 0;
  std::string caption = generator.progressMainCaption();
  if (caption.size() > 48)
    caption = caption.substr(0, 45) + "...";
  err << "\r[" << std::string(std::size_t(filled), '#')
      << std::string(std::size_t(kBarWidth - filled), ' ') << "] " << done << "/" << total << " "
      << caption << "\x1b[K" << std::flush;
}

struct iconBuild {
  std::shared_ptr<IRIconDescription> icon;
  std::vector<std::shared_ptr<IRTargetDescription>> targets;
  fs::path destination;
};

} // namespace

const CommandSpec kBuildCommand{
    "build",
    "Build the icon files of a document's targets (-o DIR)",
    "Builds the icon files of the document DOC: every target of the chosen icons, with the "
    "export options stored in each target (or its platform's defaults).",
    {{"DOC", "the document", true, "a document is required"}},
    {{"-o,--output", "DIR",
      "the folder to build into (default: the current folder); with more than one icon, each "
      "icon's files go into a folder named after it"},
     {"--icon", "ICON",
      "an icon name, ID or kind (application, folder, disk, document, custom, web); default: "
      "the document's first icon",
      true},
     {"--target", "TARGET",
      "a target ID (MACO, Wind, iOS, WFAV, SFRI) or name; default: every target of each icon",
      true},
     {"--style", "STYLE",
      "build the targets in this style (see 'sigilcraft templates'), leaving the document as it "
      "is"},
     {"--no-compress", "",
      "keep every image's exact colours: PNG files, and the PNG images inside .icns files, are "
      "written without colour reduction (larger files); without it both are reduced to at most "
      "256 colours where that keeps them close to the design"},
     {"--strict", "", "treat warnings (a missing image, a small bitmap) as errors: build nothing"},
     openAnywayOption()},
    "Ctrl-C cancels after the target being built; what was made is still listed and the exit "
    "status is 130."};

int buildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedCommand a(kBuildCommand, args, out, err);
  if (const auto status = a.done())
    return *status;

  IRDocument document;
  if (!openDocumentArgument(document, *a.argument(0), a.has("--open-anyway"), "build", err))
    return 1;

  std::vector<std::shared_ptr<IRIconDescription>> icons;
  for (const std::string& name : a.values("--icon")) {
    const auto icon = findIcon(document, name);
    if (!icon)
      return a.fail(icon.error().message);
    icons.push_back(*icon);
  }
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
  for (const auto& icon : icons) {
    iconBuild build{icon, {}, destination};
    if (icons.size() > 1) {
      if (!IROutputFiles::isValidOutputName(icon->name()))
        return a.fail("the icon name '" + icon->name() + "' cannot name a folder");
      build.destination = destination / icon->name();
      // Made inside the user's folder, never entered through a link found there.
      std::error_code ec;
      if (fs::is_symlink(fs::symlink_status(build.destination, ec)))
        return a.fail("cannot write into '" + build.destination.string() +
                          "': it is a symbolic link, which a build does not write through",
                      1);
    }
    for (const std::string& name : a.values("--target")) {
      const auto target = findTarget(*icon, name);
      if (!target)
        return a.fail(target.error().message);
      build.targets.push_back(*target);
    }
    if (a.values("--target").empty())
      build.targets = icon->allTargets();
    for (const auto& target : build.targets) {
      if (const auto styleID = a.value("--style")) {
        const auto style = findStyle(*target, *styleID);
        if (!style)
          return a.fail(style.error().message);
        document.selectTarget(target);
        if ((*style)->ID() != target->lastSelectedStyleID())
          document.selectStyle(**style);
      }
      for (const std::string& warning :
           layerWarnings(document, *icon, *target, pictureArgument::largestBuiltSide(*target)))
        warnings.push_back(warning);
    }
    builds.push_back(std::move(build));
  }
  for (const std::string& warning : warnings)
    a.warn(warning);
  if (!warnings.empty() && a.has("--strict"))
    return a.fail("nothing is built: --strict treats the warnings above as errors", 1);

  cvNotificationCenter centre;
  const auto collector = std::make_shared<messageCollector>();
  centre.listen(collector, std::vector<std::string>{BuildEngine::kHandleMessageBox,
                                                    BuildEngine::kThreadEnded});
  const bool showProgress = &err == &std::cerr && ::isatty(STDERR_FILENO);
  interruptGuard guard;
  std::vector<fs::path> created;
  bool anyErrors = false;
  for (const iconBuild& build : builds) {
    if (interrupted.load())
      break;
    if (const auto reason = unwritableFolderReason(build.destination)) {
      a.fail("cannot write into '" + build.destination.string() + "': " + *reason, 1);
      anyErrors = true;
      continue;
    }
    auto generator = std::make_shared<BuildEngine>();
    generator->notificationCenter = &centre;
    generator->compressPNG = !a.has("--no-compress");
    std::string unexpected; // written by the build's thread, read after it has ended
    generator->unexpectedError = [&unexpected](std::exception_ptr error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        unexpected = e.what();
      } catch (...) {
        unexpected = "unknown error";
      }
    };
    generator->start(document, build.targets, build.destination, false);
    while (generator->isRunning()) {
      if (interrupted.load())
        generator->cancel();
      if (showProgress)
        drawProgress(err, *generator);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    generator->wait();
    if (showProgress) {
      drawProgress(err, *generator);
      err << "\n";
    }
    for (const auto& item : generator->createdItems())
      created.push_back(item);
    for (const std::string& warning : generator->warnings())
      a.warn(warning);
    anyErrors = anyErrors || !generator->errors().empty();
    if (!unexpected.empty()) {
      err << "sigilcraft build: the build stopped: " << unexpected << "\n";
      anyErrors = true;
    }
  }
  centre.timerFired();
  for (const std::string& message : collector->messages)
    err << message << "\n";
  if (interrupted.load())
    err << "sigilcraft build: cancelled\n";
  for (const fs::path& item : created)
    out << item.string() << "\n";
  if (interrupted.load())
    return 130; // as shells report a command ended by Ctrl-C
  return anyErrors ? 1 : 0;
}
