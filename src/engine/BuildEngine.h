#pragma once

#include "base/Error.h"
#include "base/LocalText.h"
#include "base/Value.h"
#include "engine/pngQuantiser.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class cvNotificationCenter;
class DKPicture;
class IRDocument;
class IRDocumentSnapshot;
class IRRenderingOptions;
class IRTargetDescription;

// The build engine: turns the export options of a list of targets into files in a
// destination. `start` copies the document (IRDocumentSnapshot) and runs the build on a
// thread of its own, so the document may be edited, saved or closed meanwhile. The owner
// polls the caption and counters and may `cancel`; the end is announced through the
// notification centre ("generatorThread.ended", with errors first as
// "app.handleMsgBoxForThread"), each carrying the generator as its second value.
//
// Always owned through std::shared_ptr (the running thread keeps its generator alive).
class BuildEngine : public std::enable_shared_from_this<BuildEngine> {
public:
  BuildEngine();
  ~BuildEngine();
  BuildEngine(const BuildEngine&) = delete;
  BuildEngine& operator=(const BuildEngine&) = delete;

  // Copies the document and starts building the targets (of that document) into
  // `destination`: a folder, or with `isSingleItem` the one output item itself. False, doing
  // nothing, while a build is running.
  bool start(const IRDocument& document,
             const std::vector<std::shared_ptr<IRTargetDescription>>& targets,
             const std::filesystem::path& destination, bool isSingleItem);
  // Waits for the running build, if any, to end.
  void wait();
  bool isRunning() const { return mrunning.load(); }

  // The run itself, on the calling thread, over a snapshot already taken by `start` or given
  // here. Exposed for the command line and tests that need no second thread.
  void run(std::shared_ptr<IRDocumentSnapshot> snapshot, const std::filesystem::path& destination,
           bool isSingleItem);

  // --- Read by the progress display while the build runs (any thread).
  std::string progressMainCaption() const;
  std::int64_t totalIcons() const { return mtotalIcons.load(); }
  // Images done (made, or refused or failed with their error): moves with every image.
  std::int64_t generatedIcons() const { return mgeneratedIcons.load(); }
  // Takes effect between targets: the current target's jobs finish first.
  void cancel() { mabort.store(true); }
  bool abort() const { return mabort.load(); }

  // --- Results; complete once the build has ended, kept until the next start.
  std::vector<std::string> errors() const;
  // What was built other than asked, for the user (the marketing icon made opaque); each
  // also in the log.
  std::vector<std::string> warnings() const;
  std::vector<std::string> log() const;
  // The files and folders written, in order.
  std::vector<std::filesystem::path> createdItems() const;

  // Writes the bytes to the file (replacing it), logs, compresses PNG files and counts one
  // image; a failure is logged and added to the errors.
  void writeDataToFile(const std::filesystem::path& file, const Bytes& data);

  // --- Set by the owner before `start`; called on the build's thread.
  // The rendering options of the build (default: the snapshot document's options for
  // building, a 10 x 10 area at 72 dpi).
  std::function<std::shared_ptr<IRRenderingOptions>(IRDocument& snapshot)> prepareOptions;
  // One picture of the options' target at their area and resolution (default: the renderer),
  // or why there is none. Called from several threads at once, each with options of its own.
  std::function<Result<std::shared_ptr<DKPicture>>(IRRenderingOptions& options)> createPicture;
  // Shows the created items, selected, in the file browser; called once at the end when
  // anything was created.
  std::function<void(const std::vector<std::filesystem::path>& items)> revealItems;
  // An output item is complete: a file, or a set's folder with its files; with how many
  // images it holds (a set counts its files).
  std::function<void(const std::filesystem::path& item, std::int64_t images)> itemWritten;
  // An unexpected error ended the run early; "generatorThread.ended" is still sent so a
  // progress display can close.
  std::function<void(std::exception_ptr error)> unexpectedError;
  // Where the notifications go (default: the shared centre).
  cvNotificationCenter* notificationCenter = nullptr;
  // The quantiser every PNG goes through; `compressPNG` false skips it (no errors either).
  pngQuantiser quantiser;
  bool compressPNG = true;
  // How many pictures are rendered at once, ahead of the jobs, all from the build's one copy
  // of the document, each with rendering options of its own (0: one per core; at most
  // kMaxRenderers). With 1, each picture is rendered on
  // the build's thread when its job needs it.
  unsigned renderThreads = 0;
  static constexpr unsigned kMaxRenderers = 4;

  static constexpr const char* kHandleMessageBox = "app.handleMsgBoxForThread";
  static constexpr const char* kThreadEnded = "generatorThread.ended";

  static constexpr LocalText kCaptionPreparing{"BuildEngine.kCaptionPreparing",
                                               "Preparing to generate icons..."};
  static constexpr LocalText kCaptionProcessingTitle{"BuildEngine.kCaptionProcessingTitle",
                                                     "Processing set <x> of <y>, \"<setName>\"..."};
  static constexpr LocalText kErrorsOccured{
      "BuildEngine.kErrorsOccured",
      "One or more errors occurred while building and exporting the icons."};
  static constexpr LocalText kFileNameNotValid{"BuildEngine.kFileNameNotValid",
                                               "File name is not valid"};

private:
  friend class BuildJobs;

  void setCaption(std::string caption);
  void addError(std::string line);
  void addLog(std::string line);
  void addWarning(std::string line);
  void addCreated(std::filesystem::path item);
  void itemFinished(const std::filesystem::path& item, std::int64_t images);
  void resetForRun();
  void endRun();

  mutable std::mutex mMutex; // guards the caption, log, errors and created items
  std::string mprogressMainCaption;
  std::vector<std::string> merrors;
  std::vector<std::string> mwarnings;
  std::vector<std::string> mlog;
  std::vector<std::filesystem::path> mcreated;

  std::atomic<std::int64_t> mtotalIcons{0};
  std::atomic<std::int64_t> mgeneratedIcons{0};
  std::atomic<bool> mabort{false};
  std::atomic<bool> mrunning{false};
  std::thread mthread;
};
