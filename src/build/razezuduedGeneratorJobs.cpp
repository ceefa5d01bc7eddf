/*
 * Carries out one export job described by a dictionary, choosing by "format" between an icon file
 * (.icns or .ico) and a set of PNG files. Rendering happens on the calling thread in
 * renderElement, which changes the shared moptions for each element. Encoding, quantising and
 * writing are passed to a workerGroup, and each task writes only into its own elementRecord. merge
 * then adds the records' log and error lines to the generator in element order. Progress is
 * counted in mgeneratedIcons, one per element.
 */
#include "build/razezuduedGeneratorJobs.h"

#include "base/atomicWrite.h"
#include "build/IRExportOptions.h"
#include "build/IROutputFiles.h"
#include "build/razezuduedGenerator.h"
#include "iconfile/iconWriter.h"
#include "model/IRDocument.h"
#include "model/IRTargetDescription.h"
#include "picture/DKPicture.h"
#include "render/IRRenderingOptions.h"

#include <algorithm>
#include <cctype>
#include <future>
#include <semaphore>
#include <thread>

namespace fs = std::filesystem;

namespace {

DictionaryArray elementsOf(const Dictionary& job) {
  const Value elements = job.value("elements");
  // A missing "elements" value, or one that is not an array, gives an empty list, so the job
  // renders nothing.
  return elements.isArray() ? *elements.asArray() : DictionaryArray();
}

// The comparison ignores case, so "ic07" and "IC07" both match.
bool startsWithIc(const std::string& id) {
  return id.size() >= 2 && std::tolower(static_cast<unsigned char>(id[0])) == 'i' &&
         std::tolower(static_cast<unsigned char>(id[1])) == 'c';
}

bool hasPNGExtension(const fs::path& file) {
  // Lowercased so that ".PNG" also counts as a PNG file.
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".png";
}

// The element's picture as the icon writer takes it: the largest pixels and the resolution.
IconPicturePtr iconPictureOf(const DKPicture& picture) {
  const DKPixelSize size = picture.maximumPixelSize();
  auto bitmap = picture.pictureValue(size.width, size.height);
  // Without a bitmap, iconFileJob skips the element and records no message.
  if (!bitmap)
    return nullptr;
  return std::make_shared<IconPicture>(IconPicture{std::move(*bitmap), picture.resolution()});
}

// Runs tasks on up to as many threads as the machine has cores; `wait` returns once all
// have finished.
class workerGroup {
public:
  // A limit of 0 becomes 1. The semaphore's maximum of 64 is above workerCount's cap of 16.
  explicit workerGroup(unsigned limit) : mslots(std::ptrdiff_t(std::max(1u, limit))) {}
  ~workerGroup() {
    // Waiting in the destructor means no task is still running when the references it captured go
    // away; the exception is dropped because a destructor must not throw.
    try {
      wait();
    } catch (...) {
      // Only reached while another error already leaves the job.
    }
  }
  void add(std::function<void()> task) {
    // Blocks the adding thread until a slot is free, so at most `limit` tasks run at once. The
    // guard gives the slot back even when the task throws.
    mslots.acquire();
    // std::launch::async starts each task on its own thread; the future is kept so that wait can
    // collect it.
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
    // Every future is collected even after one fails, so all tasks have ended before the first
    // exception is rethrown.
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

unsigned workerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  // For example, 32 cores gives 16 threads, and 0 (count unknown) gives 1.
  return std::clamp(cores, 1u, 16u);
}

} // namespace

razezuduedGeneratorJobs::razezuduedGeneratorJobs(razezuduedGenerator& generator,
                                                 IRRenderingOptions& options, fs::path destination,
                                                 bool isSingleItem)
    : mgenerator(generator), moptions(options), mdestination(std::move(destination)),
      misSingleItem(isSingleItem) {}

void razezuduedGeneratorJobs::runJob(const std::shared_ptr<IRTargetDescription>& target,
                                     const Dictionary& job) {
  // The target must be in place in moptions before any element of the job is rendered.
  moptions.target = target;
  const std::string format = job.value("format").toString("");
  // A format other than the three known ones is ignored without a message.
  if (format == IRExportOptions::kICNS)
    iconFileJob(job, true);
  else if (format == IRExportOptions::kICO)
    iconFileJob(job, false);
  else if (format == IRExportOptions::kPNG)
    pngJob(job);
}

void razezuduedGeneratorJobs::writeDataToFile(razezuduedGenerator& generator, const fs::path& file,
                                              const Bytes& data, elementRecord& record) {
  const std::string name = file.filename().string();
  // On failure, the record gets one log line and one error line, and `written` stays false.
  if (const auto written = writeFileAtomically(file, data); !written) {
    const std::string& error = written.error().message;
    record.log.push_back("!! \"" + name + "\" not created, " + error);
    record.errors.push_back("Not created \"" + name + "\": " + error);
    return;
  }
  record.written = true;
  record.log.push_back("\"" + name + "\" created.");
  // Only files ending in ".png" (in any case) are quantised, and only when the generator asks for
  // it; a failed quantising does not change the result here.
  if (hasPNGExtension(file) && generator.compressPNG)
    generator.quantiser.compressPNGFile(file);
  // Counted only after a successful write, because a failure returns earlier.
  generator.mgeneratedIcons.fetch_add(1);
}

std::shared_ptr<DKPicture> razezuduedGeneratorJobs::renderElement(const Dictionary& element) {
  // A missing width or height renders at 0; a missing dpi defaults to 72.
  moptions.iconArea.width = double(element.value("width").toInteger(0));
  moptions.iconArea.height = double(element.value("height").toInteger(0));
  moptions.DPI = int(element.value("dpi").toInteger(72));
  auto picture = mgenerator.createPicture(moptions);
  // Cleared after every render so the next element starts without this one's run variables.
  moptions.flushRunVariables();
  // Covers three failures: an error Result, a null picture and an invalid picture. Only an error
  // Result has text to add to the log line.
  if (!picture || !*picture || !(*picture)->isValid()) {
    const std::string id = element.value("ID").toString("");
    mgenerator.addLog("!! \"" + id + "\" could not be rendered" +
                      (picture ? std::string() : ": " + picture.error().text()));
    mgenerator.addError("Not created \"" + id + "\": the image could not be rendered at " +
                        element.value("width").describe() + " x " +
                        element.value("height").describe() + " pixels");
    return nullptr;
  }
  return std::move(*picture);
}

bool razezuduedGeneratorJobs::refused(const std::string& problem) {
  // An empty problem means the element is accepted.
  if (problem.empty())
    return false;
  mgenerator.addLog("!! " + problem);
  mgenerator.addError(problem);
  return true;
}

void razezuduedGeneratorJobs::merge(std::vector<elementRecord>& records) {
  for (elementRecord& record : records) {
    // The lines are moved out, so the records are used up after a merge.
    for (auto& line : record.log)
      mgenerator.addLog(std::move(line));
    for (auto& line : record.errors)
      mgenerator.addError(std::move(line));
  }
}

// Quantising happens only when writing ICNS and the generator asks for it, and then only for
// identifiers that start with "ic".
void razezuduedGeneratorJobs::iconFileJob(const Dictionary& job, bool icns) {
  const std::string fileName = job.value("fileName").toString("");
  // The name is checked before anything is rendered, so a bad name costs no rendering.
  if (!IROutputFiles::isValidOutputName(fileName)) {
    mgenerator.addError(localized(razezuduedGenerator::kFileNameNotValid));
    return;
  }
  const DictionaryArray elements = elementsOf(job);
  // problems[i] belongs to elements[i].
  const std::vector<std::string> problems = IRExportOptions::elementProblems(job);
  iconWriter writer;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // Null entries are skipped with no message.
    if (!elements[i] || refused(problems[i]))
      continue;
    const auto picture = renderElement(*elements[i]);
    if (!picture)
      continue;
    if (auto iconPicture = iconPictureOf(*picture)) {
      const std::string id = elements[i]->value("ID").toString("");
      writer.setPicture(id, std::move(iconPicture));
      // Only the encoded element is kept until the file is written.
      iconWriter::encodeAndRelease(*writer.elementDataViaIdentifer(id), icns);
    }
  }
  if (icns && mgenerator.compressPNG) {
    // The PNG-encoded types are quantised in memory, several at once.
    std::vector<IconElementPtr> png;
    for (const IconElementPtr& element : writer.elements)
      if (element && startsWithIc(element->identifierText()))
        png.push_back(element);
    // There is one slot per PNG element, and each task writes only its own index, so no lock is
    // needed.
    std::vector<std::optional<Bytes>> compressed(png.size());
    {
      // The inner block makes sure the group is gone before `compressed` is read.
      workerGroup workers(workerCount());
      for (std::size_t i = 0; i < png.size(); ++i)
        workers.add([&, i] {
          // Without PNG data, the slot stays empty and the element keeps its data.
          if (const Bytes* data = iconWriter::PNGData(*png[i]))
            compressed[i] = mgenerator.quantiser.compressPNGData(*data);
        });
      workers.wait();
    }
    // setPNGData runs on this thread after every worker has finished, so the writer is never used
    // from two threads at once.
    for (std::size_t i = 0; i < png.size(); ++i)
      if (compressed[i])
        writer.setPNGData(png[i]->identifierText(), std::move(*compressed[i]));
  }
  if (writer.elements.empty()) {
    // Every element was refused or failed, each with its error: a file of none is no icon.
    mgenerator.mgeneratedIcons.fetch_add(std::int64_t(elements.size()));
    return;
  }
  const std::string extension =
      IRExportOptions::preferredExtension(job.value("fileType").toString(""));
  // For a single item, the destination is the file itself. Otherwise, for example, fileName "App"
  // with extension "icns" gives destination/App.icns.
  const fs::path item =
      misSingleItem ? mdestination
                    : mdestination / (extension.empty() ? fileName : fileName + "." + extension);
  const Bytes data = icns ? writer.createICNSData() : writer.createICOData();
  // A one-record vector lets the write reuse merge.
  std::vector<elementRecord> record(1);
  writeDataToFile(mgenerator, item, data, record.front());
  // Read before merge, which moves the record's lines out.
  const bool written = record.front().written;
  merge(record);
  if (written)
    mgenerator.addCreated(item);
  // The write counted one image; the job counts one per element.
  mgenerator.mgeneratedIcons.fetch_add(std::int64_t(elements.size()) - 1);
}

void razezuduedGeneratorJobs::pngJob(const Dictionary& job) {
  const std::string fileName = job.value("fileName").toString("");
  const std::string fileType = job.value("fileType").toString("");
  // For a single item the file name is not used, so it is not checked.
  if (!misSingleItem && !IROutputFiles::isValidOutputName(fileName)) {
    mgenerator.addError(localized(razezuduedGenerator::kFileNameNotValid));
    return;
  }
  const std::string extension = IRExportOptions::preferredExtension(fileType);
  // The extension is added only when both fileType and the preferred extension are non-empty.
  const fs::path folder = misSingleItem ? mdestination
                                        : mdestination / (fileType.empty() || extension.empty()
                                                              ? fileName
                                                              : fileName + "." + extension);
  // The destination given for a single item is the user's own; a set folder made inside a
  // destination is never entered through a link.
  std::error_code ec;
  std::optional<std::string> failure;
  if (misSingleItem) {
    // An existing folder of that name is reused without an error.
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
  // One record per element, so each task writes only records[i].
  std::vector<elementRecord> records(elements.size());
  // Built once and shared by reference with every task, which only read it.
  const DictionaryPtr properties = IROutputFiles::createMetaData(IRExportOptions::kPNG);
  {
    // The loop renders on this thread; only the encoding and writing are queued.
    workerGroup workers(workerCount());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (!elements[i] || refused(problems[i]))
        continue;
      const std::string id = elements[i]->value("ID").toString("");
      // The ID becomes the file name exactly as given, with no extension added.
      if (!IROutputFiles::isValidOutputName(id)) {
        records[i].errors.push_back(localized(razezuduedGenerator::kFileNameNotValid));
        continue;
      }
      auto picture = renderElement(*elements[i]);
      if (!picture)
        continue;
      workers.add(
          [this, &records, &properties, i, file = folder / id, picture = std::move(picture)] {
            writePNGElement(*picture, properties, file, records[i]);
          });
    }
    // If a task threw, wait rethrows once all tasks are done, and merge is skipped.
    workers.wait();
  }
  merge(records);
  // The folder is reported as created whenever it exists, even if no element was written into it.
  if (fs::is_directory(folder, ec))
    mgenerator.addCreated(folder);
}

void razezuduedGeneratorJobs::writePNGElement(const DKPicture& picture,
                                              const DictionaryPtr& properties, const fs::path& file,
                                              elementRecord& record) {
  const std::string id = file.filename().string();
  // An encoding failure adds an error but no log line.
  const auto data = IROutputFiles::encodePNG(picture, properties);
  if (!data) {
    record.errors.push_back("Not created \"" + id + "\": the image could not be encoded");
    return;
  }
  writeDataToFile(mgenerator, file, *data, record);
  if (!mgenerator.compressPNG)
    return;
  // A failed quantising leaves the written file in place and records an error.
  if (mgenerator.quantiser.compressPNGFile(file)) {
    record.log.push_back("\"" + id + "\" compressed.");
  } else {
    record.log.push_back("!! \"" + id + "\" not created");
    record.errors.push_back("Not compressed \"" + id + "\".");
  }
}
