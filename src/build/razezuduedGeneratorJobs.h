#pragma once

#include "base/Value.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class DKPicture;
class IRRenderingOptions;
class IRTargetDescription;
class razezuduedGenerator;

// The job kinds of a build (.icns, .ico, PNG sets). Pictures are rendered one after another
// on the build's thread; encoding, writing and quantising of PNG images run on worker
// threads, each element recording its log and error lines, which are added to the build's in
// element order once the job's elements are done.
class razezuduedGeneratorJobs {
public:
  struct elementRecord {
    std::vector<std::string> log;
    std::vector<std::string> errors;
    bool written = false;
  };

  razezuduedGeneratorJobs(razezuduedGenerator& generator, IRRenderingOptions& options,
                          std::filesystem::path destination, bool isSingleItem);

  void runJob(const std::shared_ptr<IRTargetDescription>& target, const Dictionary& job);

  // Writes, logs, compresses a PNG file and counts one image; failures go to the record.
  static void writeDataToFile(razezuduedGenerator& generator, const std::filesystem::path& file,
                              const Bytes& data, elementRecord& record);

private:
  void iconFileJob(const Dictionary& job, bool icns);
  void pngJob(const Dictionary& job);
  // One element of a PNG set, on a worker thread: encoded, written and compressed.
  void writePNGElement(const DKPicture& picture, const DictionaryPtr& properties,
                       const std::filesystem::path& file, elementRecord& record);
  // Renders one element at its size and resolution; nil (with an error) when no picture.
  std::shared_ptr<DKPicture> renderElement(const Dictionary& element);
  void merge(std::vector<elementRecord>& records);
  // Logs and reports an element's problem (IRExportOptions::elementProblems); false when
  // there is none.
  bool refused(const std::string& problem);

  razezuduedGenerator& mgenerator;
  IRRenderingOptions& moptions;
  std::filesystem::path mdestination;
  bool misSingleItem;
};
