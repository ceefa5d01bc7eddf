/*
 * Carries out a build's planned jobs: runJob sends each job by its format to iconFileJob (ICNS or
 * ICO) or to pngJob, which render their elements, encode them and write files through the engine.
 * renderElement caches one rendering per pixel size within a job. With more than one renderer, it
 * takes that rendering from render-ahead threads that work through a task list the constructor
 * builds in plan order. Encoding runs on a workerGroup whose tasks write only their own slots.
 * Per-element records are merged into the engine afterwards in element order, so the log does not
 * depend on thread timing.
 */
#include "engine/BuildJobs.h"

#include "base/atomicWrite.h"
#include "base/diag.h"
#include "engine/BuildEngine.h"
#include "engine/IRExportOptions.h"
#include "engine/IROutputFiles.h"
#include "engine/icnsElementPNG.h"
#include "engine/marketingIcon.h"
#include "iconfile/iconWriter.h"
#include "model/IRDocument.h"
#include "model/IRFiller.h"
#include "model/IRTargetDescription.h"
#include "picture/DKPicture.h"
#include "render/IRRenderingOptions.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <future>
#include <semaphore>
#include <thread>

namespace fs = std::filesystem;

namespace {

DictionaryArray elementsOf(const Dictionary& job) {
  const Value elements = job.value("elements");
  return elements.isArray() ? *elements.asArray() : DictionaryArray();
}

// Only .icns elements whose ID starts with these two letters, in either case, are encoded to PNG
// bytes.
bool startsWithIc(const std::string& id) {
  return id.size() >= 2 && std::tolower(static_cast<unsigned char>(id[0])) == 'i' &&
         std::tolower(static_cast<unsigned char>(id[1])) == 'c';
}

bool hasPNGExtension(const fs::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".png";
}

// Runs tasks on up to as many threads as the machine has cores; `wait` returns once all
// have finished.
class workerGroup {
public:
  explicit workerGroup(unsigned limit) : mslots(std::ptrdiff_t(std::max(1u, limit))) {}
  // Waiting on destruction keeps any task from outliving the job's locals it refers to, also after
  // an early return or an exception.
  ~workerGroup() {
    try {
      wait();
    } catch (...) {
      // Only reached while another error already leaves the job.
    }
  }
  // Blocks the caller while all slots are busy; the guard releases the slot even when the task
  // throws.
  void add(std::function<void()> task) {
    mslots.acquire();
    mtasks.push_back(std::async(std::launch::async, [this, task = std::move(task)] {
      struct release {
        std::counting_semaphore<64>& slots;
        ~release() { slots.release(); }
      } guard{mslots};
      task();
    }));
  }
  // Rethrows the first task's exception, after every task has finished.
  void wait() {
    std::exception_ptr first;
    for (auto& task : mtasks) {
      try {
        task.get();
      } catch (...) {
        if (!first)
          first = std::current_exception();
      }
    }
    mtasks.clear();
    if (first)
      std::rethrow_exception(first);
  }

private:
  std::counting_semaphore<64> mslots;
  std::vector<std::future<void>> mtasks;
};

// A zero from hardware_concurrency becomes 1, and large machines are capped at 16.
unsigned workerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, 16u);
}

} // namespace

// With fewer than two renderers there are no tasks, and every picture renders on demand. Otherwise
// the first unrefused element of each size in a job makes a task, in plan order, which is the
// order runJob takes them; a size used in two jobs gets two tasks. Renderer 0 stays with the
// build's thread, and each other renderer gets a thread.
BuildJobs::BuildJobs(BuildEngine& generator, std::vector<renderer> renderers,
                     std::vector<plannedJob> plan, fs::path destination, bool isSingleItem)
    : mgenerator(generator), mrenderers(std::move(renderers)), mplan(std::move(plan)),
      mdestination(std::move(destination)), misSingleItem(isSingleItem) {
  mtaskOf.resize(mplan.size());
  if (mrenderers.size() < 2)
    return;
  for (std::size_t j = 0; j < mplan.size(); ++j) {
    const DictionaryArray elements = elementsOf(*mplan[j].job);
    const std::vector<std::string> problems = IRExportOptions::elementProblems(*mplan[j].job);
    for (std::size_t i = 0; i < elements.size(); ++i) {
      // problems has one entry per element; refused elements get no task.
      if (!elements[i] || !problems[i].empty())
        continue;
      const std::tuple<double, double> size{double(elements[i]->value("width").toInteger(0)),
                                            double(elements[i]->value("height").toInteger(0))};
      if (mtaskOf[j].emplace(size, mtasks.size()).second)
        mtasks.push_back({mplan[j].target, elements[i], std::nullopt, nullptr});
    }
  }
  for (std::size_t r = 1; r < mrenderers.size(); ++r)
    mrenderThreads.emplace_back([this, r] { renderAhead(mrenderers[r]); });
}

// mstop is set under the lock so that no render thread misses it between its check and its wait;
// clearing the vector joins each thread after its current render.
BuildJobs::~BuildJobs() {
  {
    std::lock_guard lock(mtaskMutex);
    mstop = true;
  }
  mtaskChanged.notify_all();
  mrenderThreads.clear(); // joins
}

// With five renderers, reach is 10: once the jobs have taken up to task 3 (mtaken 4), this thread
// may start tasks up to index 13. task stays valid without the lock because mtasks is never
// resized after the constructor.
void BuildJobs::renderAhead(renderer& with) {
  // A renderer stays at most this many tasks ahead of the jobs, so that the pictures waiting
  // for their job stay few (a build of every icon renders hundreds).
  const std::size_t reach = 2 * mrenderers.size();
  std::unique_lock lock(mtaskMutex);
  for (;;) {
    mtaskChanged.wait(
        lock, [&] { return mstop || mnextTask >= mtasks.size() || mnextTask < mtaken + reach; });
    if (mstop || mnextTask >= mtasks.size())
      return;
    renderTask& task = mtasks[mnextTask++];
    lock.unlock();
    rendering done;
    std::exception_ptr error;
    try {
      done = renderAt(with, task.target, *task.element);
    } catch (...) {
      error = std::current_exception(); // rethrown on the build's thread, which ends the run
    }
    lock.lock();
    task.done = std::move(done);
    task.error = error;
    mtaskChanged.notify_all();
  }
}

// Raising mtaken lets render threads held back by reach move on. The result is moved out and done
// is reset, so each task is taken once; later elements of the same size use renderElement's cache.
BuildJobs::rendering BuildJobs::take(std::size_t task) {
  std::unique_lock lock(mtaskMutex);
  mtaken = std::max(mtaken, task + 1);
  mtaskChanged.notify_all();
  mtaskChanged.wait(lock, [&] { return mtasks[task].done.has_value(); });
  if (mtasks[task].error)
    std::rethrow_exception(mtasks[task].error);
  rendering out = std::move(*mtasks[task].done);
  mtasks[task].done.reset();
  return out;
}

namespace {

// Counts one element of a job as done when its turn in the job's loop ends (made, refused or
// failed), so that progress moves with every image and reaches the total.
struct imageCounted {
  // Counting in the destructor also counts elements that the loop skips with continue.
  std::atomic<std::int64_t>& done;
  ~imageCounted() { done.fetch_add(1); }
};

} // namespace

// mjob selects the task map for renderElement; the cache is cleared before and after so that no
// bitmap passes from one job to another.
void BuildJobs::runJob(std::size_t index) {
  mjob = index;
  const Dictionary& job = *mplan[index].job;
  mrendered.clear();
  const std::string format = job.value("format").toString("");
  if (format == IRExportOptions::kICNS)
    iconFileJob(job, true);
  else if (format == IRExportOptions::kICO)
    iconFileJob(job, false);
  else if (format == IRExportOptions::kPNG)
    pngJob(job);
  mrendered.clear();
}

// Static so that the engine's public write can share it. With compress and compressPNG both set, a
// PNG file is quantised in place after it has been written.
void BuildJobs::writeDataToFile(BuildEngine& generator, const fs::path& file, const Bytes& data,
                                elementRecord& record, bool compress) {
  const std::string name = file.filename().string();
  if (const auto written = writeFileAtomically(file, data); !written) {
    const std::string& error = written.error().message;
    record.log.push_back("!! \"" + name + "\" not created, " + error);
    record.errors.push_back("Not created \"" + name + "\": " + error);
    return;
  }
  record.written = true;
  record.log.push_back("\"" + name + "\" created.");
  if (compress && hasPNGExtension(file) && generator.compressPNG)
    generator.quantiser.compressPNGFile(file);
}

BuildJobs::rendering BuildJobs::renderAt(renderer& with, std::size_t target,
                                         const Dictionary& element) {
  IRRenderingOptions& options = *with.options;
  options.target = with.targets.at(target);
  options.iconArea.width = double(element.value("width").toInteger(0));
  options.iconArea.height = double(element.value("height").toInteger(0));
  options.DPI = int(element.value("dpi").toInteger(72));
  auto picture = mgenerator.createPicture(options);
  // Called after each picture, whether it failed or not.
  options.flushRunVariables();
  rendering out;
  // Only a successful, non-null, valid picture gives a bitmap. failure is taken only from an error
  // result, so an invalid picture leaves both bitmap and failure empty.
  if (picture && *picture && (*picture)->isValid()) {
    out.bitmap = IROutputFiles::largestBitmap(**picture);
    out.resolution = (*picture)->resolution();
  }
  if (!out.bitmap && !picture)
    out.failure = picture.error().text();
  return out;
}

// Example: 32 x 32 elements at 72 and at 144 dpi in one job share one rendering; the first gets
// the picture's own resolution, the second the same bitmap stamped 144 x 144.
BuildJobs::renderedElement BuildJobs::renderElement(const Dictionary& element) {
  const double width = double(element.value("width").toInteger(0));
  const double height = double(element.value("height").toInteger(0));
  const int dpi = int(element.value("dpi").toInteger(72));
  auto it = mrendered.find({width, height});
  // Resolution is only stamped into the files: the pixels of one size are the same for all.
  if (it != mrendered.end() && it->second.handedOut)
    return {it->second.bitmap, {double(dpi), double(dpi)}};
  // Not yet in this job's cache: take this size's render-ahead task if there is one, else render
  // now with renderer 0.
  if (it == mrendered.end()) {
    const auto& tasks = mtaskOf[mjob];
    const auto task = tasks.find({width, height});
    it = mrendered
             .emplace(std::tuple{width, height},
                      task != tasks.end()
                          ? take(task->second)
                          : renderAt(mrenderers.front(), mplan[mjob].target, element))
             .first;
  }
  rendering& rendered = it->second;
  // A failed size stays cached without handedOut, so each element of that size records its own
  // error.
  if (!rendered.bitmap) {
    const std::string id = element.value("ID").toString("");
    mgenerator.addLog("!! \"" + id + "\" could not be rendered" +
                      (rendered.failure.empty() ? std::string() : ": " + rendered.failure));
    mgenerator.addError("Not created \"" + id + "\": the image could not be rendered at " +
                        element.value("width").describe() + " x " +
                        element.value("height").describe() + " pixels");
    return {};
  }
  // The first element of a size carries the picture's own resolution, as rendered for it.
  rendered.handedOut = true;
  return {rendered.bitmap, rendered.resolution};
}

bool BuildJobs::refused(const std::string& problem) {
  if (problem.empty())
    return false;
  mgenerator.addLog("!! " + problem);
  mgenerator.addError(problem);
  return true;
}

// Element order, not the order in which workers finish, decides the log order.
void BuildJobs::merge(std::vector<elementRecord>& records) {
  for (elementRecord& record : records) {
    for (auto& line : record.log)
      mgenerator.addLog(std::move(line));
    for (auto& line : record.errors)
      mgenerator.addError(std::move(line));
  }
}

// An invalid name returns before the element loop, so none of the job's elements are counted.
void BuildJobs::iconFileJob(const Dictionary& job, bool icns) {
  const std::string fileName = job.value("fileName").toString("");
  if (!IROutputFiles::isValidOutputName(fileName)) {
    mgenerator.addError(localized(BuildEngine::kFileNameNotValid));
    return;
  }
  const DictionaryArray elements = elementsOf(job);
  // The PNG-encoded .icns types are encoded on the workers as their pictures arrive.
  std::vector<std::string> ids(elements.size());
  std::vector<renderedElement> pictures(elements.size());
  // One slot per element, never resized while workers run: worker i writes only png[i].
  std::vector<std::optional<Bytes>> png(elements.size());
  // A PNG element whose pixels an earlier one has: that one's bytes with its own resolution.
  std::vector<std::size_t> sameAs(elements.size(), elements.size());
  const std::vector<std::string> problems = IRExportOptions::elementProblems(job);
  {
    workerGroup workers(workerCount());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const imageCounted counted{mgenerator.mgeneratedIcons};
      if (!elements[i] || refused(problems[i]))
        continue;
      ids[i] = elements[i]->value("ID").toString("");
      pictures[i] = renderElement(*elements[i]);
      if (!pictures[i].bitmap || !icns || !startsWithIc(ids[i]))
        continue;
      // Bitmaps are compared by pointer, which renderElement shares within a size. The first match
      // was itself encoded, since nothing before it matched. elements.size() means no match.
      for (std::size_t j = 0; j < i && sameAs[i] == elements.size(); ++j)
        if (pictures[j].bitmap == pictures[i].bitmap && startsWithIc(ids[j]))
          sameAs[i] = j;
      if (sameAs[i] != elements.size())
        continue;
      // The copy of picture holds the bitmap's shared_ptr; png and this outlive the task because
      // the group is waited on before the block ends.
      workers.add([this, &png, i, picture = pictures[i]] {
        png[i] = icnsElementPNG::encode(*picture.bitmap, picture.dpi,
                                        mgenerator.compressPNG ? &mgenerator.quantiser : nullptr);
      });
    }
    workers.wait();
  }
  // If the source encoding failed or the resolution cannot be set, png[i] stays empty and the
  // element goes into the writer as a picture.
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (sameAs[i] != elements.size() && png[sameAs[i]]) {
      Bytes bytes = *png[sameAs[i]];
      if (gfx::setPNGResolution(bytes, pictures[i].dpi))
        png[i] = std::move(bytes);
    }
  iconWriter writer;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (png[i])
      writer.setPNGData(ids[i], std::move(*png[i]));
    else if (pictures[i].bitmap)
      writer.setPicture(
          ids[i], std::make_shared<IconPicture>(IconPicture{*pictures[i].bitmap, pictures[i].dpi}));
  }
  if (writer.elements.empty())
    return; // every element was refused or failed, each with its error: a file of none is no icon
  const std::string extension =
      IRExportOptions::preferredExtension(job.value("fileType").toString(""));
  // For a single item, the destination is the output file itself.
  const fs::path item =
      misSingleItem ? mdestination
                    : mdestination / (extension.empty() ? fileName : fileName + "." + extension);
  const Bytes data = icns ? writer.createICNSData() : writer.createICOData();
  std::vector<elementRecord> record(1);
  // compress is false: icon files are not PNG, and their PNG elements were already quantised while
  // being encoded.
  writeDataToFile(mgenerator, item, data, record.front(), false);
  const bool written = record.front().written;
  merge(record);
  // images counts the elements placed in the writer.
  if (written)
    mgenerator.itemFinished(item, std::int64_t(writer.elements.size()));
}

namespace {

// The bytes of one PNG file of a set: quantised, or full-colour without the quantiser or when
// quantising failed (`compressed` false).
struct setPNGData {
  std::optional<Bytes> data;
  bool compressed = false;
};

// A quantising failure only reaches the diagnostics log before the plain encoder is tried; if that
// fails too, data is empty and pngJob records an encoding error.
setPNGData encodeSetPNG(const BuildEngine& generator, const gfx::Bitmap& bitmap,
                        const gfx::PNGEncodeOptions& options) {
  setPNGData out;
  if (generator.compressPNG) {
    if (auto quantised = generator.quantiser.quantisedPNG(bitmap, options)) {
      out.data = std::move(*quantised);
      out.compressed = true;
      return out;
    } else {
      diag::log("pngQuantiser.compressPNGFile compression failed: " + quantised.error().text());
    }
  }
  if (auto encoded = gfx::encodePNG(bitmap, options))
    out.data = std::move(encoded.value());
  return out;
}

} // namespace

// Uses renderer 0's options, which only the build's thread uses. A null result, returned after an
// error has been recorded, makes pngJob skip the element.
std::shared_ptr<const gfx::Bitmap> BuildJobs::opaqueMarketingIcon(const std::string& id,
                                                                  const gfx::Bitmap& picture,
                                                                  IRTargetDescription& target) {
  const auto fill = marketingIcon::backgroundFill(target, *mrenderers.front().options);
  auto flat = marketingIcon::flattened(picture, fill.get());
  if (!flat) {
    mgenerator.addLog("!! \"" + id + "\" could not be made opaque: " + flat.error().text());
    mgenerator.addError("Not created \"" + id + "\": the image could not be made opaque");
    return nullptr;
  }
  mgenerator.addWarning("\"" + id +
                        "\" has transparent pixels, which stores refuse in a marketing icon: "
                        "it is written opaque, over " +
                        (fill ? "the design's background fill \"" + fill->name() + "\""
                              : std::string("white (the design has no background fill)")));
  return std::make_shared<const gfx::Bitmap>(std::move(*flat));
}

void BuildJobs::pngJob(const Dictionary& job) {
  const std::string fileName = job.value("fileName").toString("");
  const std::string fileType = job.value("fileType").toString("");
  // In single-item mode the destination is the folder itself, and its name is not checked.
  if (!misSingleItem && !IROutputFiles::isValidOutputName(fileName)) {
    mgenerator.addError(localized(BuildEngine::kFileNameNotValid));
    return;
  }
  const std::string extension = IRExportOptions::preferredExtension(fileType);
  const fs::path folder = misSingleItem ? mdestination
                                        : mdestination / (fileType.empty() || extension.empty()
                                                              ? fileName
                                                              : fileName + "." + extension);
  // The destination given for a single item is the user's own; a set folder made inside a
  // destination is never entered through a link.
  std::error_code ec;
  std::optional<std::string> failure;
  if (misSingleItem) {
    // No error is reported when the path already exists as a directory, so an existing destination
    // is reused.
    fs::create_directory(folder, ec);
    if (ec)
      failure = ec.message();
  } else {
    failure = IROutputFiles::makeSetFolder(folder);
  }
  if (failure) {
    // Every file would fail on its own for the same reason: the folder is reported once.
    const std::string name = folder.filename().string();
    mgenerator.addLog("!! \"" + name + "\" not created, " + *failure);
    mgenerator.addError("Not created \"" + name + "\": " + *failure);
    return;
  }

  const DictionaryArray elements = elementsOf(job);
  const std::vector<std::string> problems = IRExportOptions::elementProblems(job);
  std::vector<elementRecord> records(elements.size());
  // Needed for its type in the marketing-icon check.
  IRTargetDescription& target = *mrenderers.front().targets.at(mplan[mjob].target);
  const std::string software =
      IROutputFiles::softwareText(IROutputFiles::createMetaData(IRExportOptions::kPNG));
  // Elements of the same pixels and resolution are one file's bytes under several names.
  struct fileGroup {
    renderedElement picture;
    setPNGData png;
  };
  std::vector<fileGroup> groups;
  groups.reserve(elements.size()); // the workers hold on to their groups
  // reserve keeps these pointers and the workers' group references valid, as emplace_back never
  // exceeds the reserved size.
  std::vector<const fileGroup*> groupOf(elements.size(), nullptr);
  {
    workerGroup workers(workerCount());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const imageCounted counted{mgenerator.mgeneratedIcons};
      if (!elements[i] || refused(problems[i]))
        continue;
      const std::string id = elements[i]->value("ID").toString("");
      if (!IROutputFiles::isValidOutputName(id)) {
        records[i].errors.push_back(localized(BuildEngine::kFileNameNotValid));
        continue;
      }
      auto picture = renderElement(*elements[i]);
      if (!picture.bitmap)
        continue;
      // The flattened copy is a new bitmap, so it never groups with the shared rendering.
      if (marketingIcon::isMarketingIcon(id, picture.bitmap->width(), picture.bitmap->height(),
                                         target.type()) &&
          marketingIcon::hasTransparency(*picture.bitmap))
        picture.bitmap = opaqueMarketingIcon(id, *picture.bitmap, target);
      if (!picture.bitmap)
        continue;
      // Same bitmap and same dpi, since the resolution is written into the file: such elements
      // share one encoding, written under each ID.
      const auto same = std::find_if(groups.begin(), groups.end(), [&](const fileGroup& g) {
        return g.picture.bitmap == picture.bitmap && g.picture.dpi == picture.dpi;
      });
      if (same != groups.end()) {
        groupOf[i] = &*same;
        continue;
      }
      fileGroup& group = groups.emplace_back(fileGroup{std::move(picture), {}});
      groupOf[i] = &group;
      workers.add([this, &group, &software] {
        gfx::PNGEncodeOptions options;
        options.dpi = group.picture.dpi;
        options.software = software;
        options.dropAlphaWhenOpaque = true;
        group.png = encodeSetPNG(mgenerator, *group.picture.bitmap, options);
      });
    }
    workers.wait();
  }
  // Files are written on this thread in element order, after every encoding is done.
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (!groupOf[i])
      continue;
    const fileGroup& group = *groupOf[i];
    elementRecord& record = records[i];
    const std::string id = elements[i]->value("ID").toString("");
    if (!group.png.data) {
      record.errors.push_back("Not created \"" + id + "\": the image could not be encoded");
      continue;
    }
    writeDataToFile(mgenerator, folder / id, *group.png.data, record, false);
    // Nothing to report on compression when the write failed or compression is off.
    if (!record.written || !mgenerator.compressPNG)
      continue;
    // With compression on but quantising failed, the full-colour file stays written and an error
    // is also recorded.
    if (group.png.compressed) {
      record.log.push_back("\"" + id + "\" compressed.");
    } else {
      record.log.push_back("!! \"" + id + "\" not created");
      record.errors.push_back("Not compressed \"" + id + "\".");
    }
  }
  merge(records);
  // Counts the written files; the folder is reported only if it exists as a directory.
  const auto written = std::count_if(records.begin(), records.end(),
                                     [](const elementRecord& record) { return record.written; });
  if (fs::is_directory(folder, ec))
    mgenerator.itemFinished(folder, std::int64_t(written));
}
