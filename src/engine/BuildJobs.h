#pragma once

#include "base/Value.h"
#include "codec/ImageCodec.h"

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

class DKPicture;
class IRRenderingOptions;
class IRTargetDescription;
class BuildEngine;

// The job kinds of a build (.icns, .ico, PNG sets). Each pixel size of a job is rendered once
// (elements that differ only in their resolution share the pixels). With several renderers,
// every picture of the build is rendered ahead on threads of their own, in the order the jobs
// take them and at most a few ahead of them; with one, each is rendered when its job needs
// it. Encoding, quantising and writing run on worker threads, each element recording its log
// and error lines, which are added to the build's in element order once the job's elements
// are done.
class BuildJobs {
public:
  // One renderer: options of its own (with their own cache) over the build's copy of the
  // document, and that copy's targets in the build's order. Renderers share only what no
  // rendering changes.
  struct renderer {
    IRRenderingOptions* options = nullptr;
    std::vector<std::shared_ptr<IRTargetDescription>> targets;
  };

  struct elementRecord {
    std::vector<std::string> log;
    std::vector<std::string> errors;
    bool written = false;
  };

  // A job of the build: its target's index and its options.
  struct plannedJob {
    std::size_t target = 0;
    DictionaryPtr job;
  };

  // The first renderer works on the build's own snapshot, on the build's thread; each further
  // one renders ahead on a thread of its own.
  BuildJobs(BuildEngine& generator, std::vector<renderer> renderers, std::vector<plannedJob> plan,
            std::filesystem::path destination, bool isSingleItem);
  // Stops rendering ahead (a cancelled build leaves the rest undone).
  ~BuildJobs();
  BuildJobs(const BuildJobs&) = delete;
  BuildJobs& operator=(const BuildJobs&) = delete;

  // Runs the plan's job `index`; jobs run in the plan's order.
  void runJob(std::size_t index);

  // Writes and logs one file; failures go to the record. With `compress`, a PNG file
  // then goes through the quantiser.
  static void writeDataToFile(BuildEngine& generator, const std::filesystem::path& file,
                              const Bytes& data, elementRecord& record, bool compress);

private:
  // One element's pixels and the resolution it is to carry.
  struct renderedElement {
    std::shared_ptr<const gfx::Bitmap> bitmap;
    gfx::ImageResolution dpi;
  };

  // One pixel size rendered: the pixels and the picture's resolution, or why there are none.
  struct rendering {
    std::shared_ptr<const gfx::Bitmap> bitmap;
    gfx::ImageResolution resolution;
    std::string failure;
    bool handedOut = false; // to an element: the next ones carry their own resolution
  };

  // One picture to render ahead: the first element of its size in its job.
  struct renderTask {
    std::size_t target = 0;
    DictionaryPtr element;
    std::optional<rendering> done;
    std::exception_ptr error; // what the rendering threw, for the build's thread
  };

  void iconFileJob(const Dictionary& job, bool icns);
  void pngJob(const Dictionary& job);
  rendering renderAt(renderer& with, std::size_t target, const Dictionary& element);
  // A renderer's thread: takes the next task while it is within reach of the jobs.
  void renderAhead(renderer& with);
  // The task's rendering, waiting for it.
  rendering take(std::size_t task);
  // One element's pixels at its size (rendered ahead or now); no bitmap, with the error
  // logged and added, when there is no picture.
  renderedElement renderElement(const Dictionary& element);
  void merge(std::vector<elementRecord>& records);
  // The marketing icon `id` made opaque over the target's background fill, with the warning
  // that says so; null, with the error, when it cannot be drawn.
  std::shared_ptr<const gfx::Bitmap> opaqueMarketingIcon(const std::string& id,
                                                         const gfx::Bitmap& picture,
                                                         IRTargetDescription& target);
  // Logs and reports an element's problem (IRExportOptions::elementProblems); false when
  // there is none.
  bool refused(const std::string& problem);

  BuildEngine& mgenerator;
  std::vector<renderer> mrenderers;
  std::vector<plannedJob> mplan;
  std::size_t mjob = 0; // the plan's job running
  // Rendering ahead: the tasks in the order the jobs take them, each job's tasks by size.
  std::vector<renderTask> mtasks;
  std::vector<std::map<std::tuple<double, double>, std::size_t>> mtaskOf;
  std::mutex mtaskMutex;
  std::condition_variable mtaskChanged;
  std::size_t mnextTask = 0; // the next one a renderer takes
  std::size_t mtaken = 0;    // tasks before this one were taken by the jobs
  bool mstop = false;
  std::vector<std::jthread> mrenderThreads;
  std::filesystem::path mdestination;
  bool misSingleItem;
  // Pixel sizes rendered in the current job.
  std::map<std::tuple<double, double>, rendering> mrendered;
};
