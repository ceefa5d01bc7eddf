/*
 * Runs a build on a thread of its own: start snapshots the document, then run plans one job per
 * export option of each target, prepares the rendering options and feeds the jobs to BuildJobs
 * target by target. Caption, errors, warnings, log and created items sit behind mMutex, and the
 * getters return copies, so a progress display on another thread can read them while the build
 * appends. The counters and the abort and running flags are atomics instead. Each run begins with
 * resetForRun and ends with endRun, or after an unexpected exception with the ended notification
 * alone.
 */
#include "engine/BuildEngine.h"

#include "base/cvNotificationCenter.h"
#include "base/diag.h"
#include "engine/BuildJobs.h"
#include "engine/IRDocumentSnapshot.h"
#include "engine/IRExportOptions.h"
#include "model/IRDocument.h"
#include "model/IRTargetDescription.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

BuildEngine::BuildEngine() {
  prepareOptions = [](IRDocument& snapshot) {
    return IRRenderer::prepareOptions(snapshot, IRKeys::renderingMode::build, {0, 0, 10, 10}, 72);
  };
  createPicture = [](IRRenderingOptions& options) {
    return IRRenderer::renderIconToPicture(options);
  };
}

BuildEngine::~BuildEngine() {
  // Joining from the thread itself would throw, and destroying a joinable std::thread terminates
  // the program, hence detach in that case and join otherwise.
  if (mthread.joinable()) {
    // The last owner may be the build's own thread as it finishes.
    if (mthread.get_id() == std::this_thread::get_id())
      mthread.detach();
    else
      mthread.join();
  }
}

bool BuildEngine::start(const IRDocument& document,
                        const std::vector<std::shared_ptr<IRTargetDescription>>& targets,
                        const fs::path& destination, bool isSingleItem) {
  // exchange returns the old value, so of two concurrent calls only one starts a build; the
  // build's thread clears the flag once run returns.
  if (mrunning.exchange(true))
    return false;
  // An earlier thread that has finished but was never joined must be joined before mthread is
  // assigned again.
  if (mthread.joinable())
    mthread.join();
  // Taken here, on the document's thread: the build never touches the document itself.
  auto snapshot = std::make_shared<IRDocumentSnapshot>(document, targets);
  // Cleared so that a cancel from an earlier build does not stop this one.
  mabort.store(false);
  resetForRun();
  // The lambda's copy keeps the engine alive until the thread ends; this requires the engine to be
  // owned by a std::shared_ptr.
  auto self = shared_from_this();
  mthread =
      std::thread([self, snapshot = std::move(snapshot), destination, isSingleItem]() mutable {
        self->run(std::move(snapshot), destination, isSingleItem);
        self->mrunning.store(false);
      });
  return true;
}

void BuildEngine::wait() {
  if (mthread.joinable() && mthread.get_id() != std::this_thread::get_id())
    mthread.join();
}

void BuildEngine::run(std::shared_ptr<IRDocumentSnapshot> snapshot, const fs::path& destination,
                      bool isSingleItem) {
  try {
    // Reset again here because run may be called directly, without start.
    resetForRun();
    const auto& targets = snapshot->targets();
    std::vector<BuildJobs::plannedJob> plan;
    std::int64_t total = 0;
    // Plan entries are appended target by target, so each target's jobs are contiguous and in
    // target order, which the loop over targets below relies on.
    for (std::size_t x = 0; x < targets.size(); ++x)
      for (const DictionaryPtr& job : IRExportOptions::exportOptions(*targets[x])) {
        if (!job)
          continue;
        plan.push_back({x, job});
        if (const Value elements = job->value("elements"); elements.isArray())
          total += std::int64_t(elements.asArray()->size());
      }
    mtotalIcons.store(total);
    const std::size_t targetCount = targets.size();

    // Every renderer reads the one snapshot, which nothing changes while the build runs
    // (drawing keeps what it learns in the options' own cache): the build's thread renders
    // with the first options, and with more than one renderer, each further one renders ahead
    // on a thread of its own with options of its own.
    std::vector<std::shared_ptr<IRRenderingOptions>> options{prepareOptions(snapshot->document())};
    std::vector<BuildJobs::renderer> renderers{{options.back().get(), targets}};
    // A zero from hardware_concurrency becomes 1. Above 1, wanted options are added to the first:
    // with wanted 4 there are five renderers, and BuildJobs gives each but the first a thread of
    // its own.
    const unsigned wanted = std::clamp(
        renderThreads ? renderThreads : std::thread::hardware_concurrency(), 1u, kMaxRenderers);
    for (unsigned r = 0; wanted > 1 && r < wanted; ++r) {
      options.push_back(prepareOptions(snapshot->document()));
      renderers.push_back({options.back().get(), targets});
    }
    BuildJobs jobs(*this, std::move(renderers), plan, destination, isSingleItem);
    std::size_t next = 0;
    for (std::size_t x = 0; x < targetCount; ++x) {
      const auto& target = targets[x];
      addLog("Started work on \"" + target->name());
      std::string caption = localized(kCaptionProcessingTitle);
      caption = replaceToken(std::move(caption), "<x>", std::to_string(x + 1));
      caption = replaceToken(std::move(caption), "<y>", std::to_string(targetCount));
      caption = replaceToken(std::move(caption), "<setName>", target->name());
      setCaption(std::move(caption));
      // next carries over from the previous target and stops at the first job of another target.
      for (; next < plan.size() && plan[next].target == x; ++next)
        jobs.runJob(next);
      if (mabort.load())
        break;
    }
    endRun();
  } catch (...) {
    // Only the ended notification follows: no message box and no reveal.
    diag::log("BuildEngine.run ended by an unexpected error");
    if (unexpectedError)
      unexpectedError(std::current_exception());
    cvNotificationCenter& centre =
        notificationCenter ? *notificationCenter : cvNotificationCenter::shared();
    // weak_from_this gives null when no shared_ptr owns the engine.
    centre.send(kThreadEnded, {}, weak_from_this().lock());
  }
}

// Errors go out as one message box, the heading and then one error per line, before the reveal and
// the ended notification.
void BuildEngine::endRun() {
  cvNotificationCenter& centre =
      notificationCenter ? *notificationCenter : cvNotificationCenter::shared();
  const auto self = weak_from_this().lock();
  const std::vector<std::string> lines = errors();
  if (!lines.empty()) {
    std::string text = localized(kErrorsOccured) + "\n\n";
    for (std::size_t i = 0; i < lines.size(); ++i)
      text += (i ? "\n" : "") + lines[i];
    centre.send(kHandleMessageBox, text, self);
  }
  const auto items = createdItems();
  if (!items.empty() && revealItems)
    revealItems(items);
  addLog("Completed");
  centre.send(kThreadEnded, {}, self);
}

// Unlike the jobs' own writes, this one compresses PNG files and counts one generated image when
// the file was written.
void BuildEngine::writeDataToFile(const fs::path& file, const Bytes& data) {
  BuildJobs::elementRecord record;
  BuildJobs::writeDataToFile(*this, file, data, record, true);
  if (record.written)
    mgeneratedIcons.fetch_add(1);
  for (auto& line : record.log)
    addLog(std::move(line));
  for (auto& line : record.errors)
    addError(std::move(line));
}

// Each getter copies under the lock, so the caller keeps a consistent list while the build goes on
// appending.
std::string BuildEngine::progressMainCaption() const {
  std::lock_guard lock(mMutex);
  return mprogressMainCaption;
}

std::vector<std::string> BuildEngine::errors() const {
  std::lock_guard lock(mMutex);
  return merrors;
}

std::vector<std::string> BuildEngine::warnings() const {
  std::lock_guard lock(mMutex);
  return mwarnings;
}

std::vector<std::string> BuildEngine::log() const {
  std::lock_guard lock(mMutex);
  return mlog;
}

std::vector<fs::path> BuildEngine::createdItems() const {
  std::lock_guard lock(mMutex);
  return mcreated;
}

void BuildEngine::setCaption(std::string caption) {
  std::lock_guard lock(mMutex);
  mprogressMainCaption = std::move(caption);
}

void BuildEngine::addError(std::string line) {
  std::lock_guard lock(mMutex);
  merrors.push_back(std::move(line));
}

void BuildEngine::addWarning(std::string line) {
  std::lock_guard lock(mMutex);
  mlog.push_back("warning: " + line);
  mwarnings.push_back(std::move(line));
}

void BuildEngine::addLog(std::string line) {
  std::lock_guard lock(mMutex);
  mlog.push_back(std::move(line));
}

// Duplicates are dropped by a linear search, which keeps first-written order.
void BuildEngine::addCreated(fs::path item) {
  std::lock_guard lock(mMutex);
  if (std::find(mcreated.begin(), mcreated.end(), item) == mcreated.end())
    mcreated.push_back(std::move(item));
}

// itemWritten is called even for an item already in the list.
void BuildEngine::itemFinished(const fs::path& item, std::int64_t images) {
  addCreated(item);
  if (itemWritten)
    itemWritten(item, images);
}

// The lists are reset under the lock and the counters apart from it.
void BuildEngine::resetForRun() {
  {
    std::lock_guard lock(mMutex);
    mprogressMainCaption = localized(kCaptionPreparing);
    merrors.clear();
    mwarnings.clear();
    mlog.clear();
    mcreated.clear();
  }
  mtotalIcons.store(0);
  mgeneratedIcons.store(0);
}
