#pragma once

#include "base/Value.h"
#include "codec/ImageCodec.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class IRRenderingOptions;
class IRTargetDescription;
class razezuduedGenerator;

// The job kinds of a build (.icns, .ico, PNG sets). Pictures are rendered one after another
// on the build's thread, each pixel size of a job once (elements that differ only in their
// resolution share the pixels); encoding, quantising and writing run on worker threads, each
// element recording its log and error lines, which are added to the build's in element order
// once the job's elements are done.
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

  // Writes, logs and counts one image; failures go to the record. With `compress`, a PNG file
  // then goes through the quantiser.
  static void writeDataToFile(razezuduedGenerator& generator, const std::filesystem::path& file,
                              const Bytes& data, elementRecord& record, bool compress);

private:
  // One element's pixels and the resolution it is to carry.
  struct renderedElement {
    std::shared_ptr<const gfx::Bitmap> bitmap;
    gfx::ImageResolution dpi;
  };

  void iconFileJob(const Dictionary& job, bool icns);
  void pngJob(const Dictionary& job);
  // Renders one element at its size (or takes the pixels already rendered at that size in
  // this job); no bitmap (with an error) when there is no picture.
  renderedElement renderElement(const Dictionary& element);
  void merge(std::vector<elementRecord>& records);
  // Logs and reports an element's problem (IRExportOptions::elementProblems); false when
  // there is none.
  bool refused(const std::string& problem);

  razezuduedGenerator& mgenerator;
  IRRenderingOptions& moptions;
  std::filesystem::path mdestination;
  bool misSingleItem;
  // Pixels rendered in the current job, by pixel size.
  std::map<std::tuple<double, double>, std::shared_ptr<const gfx::Bitmap>> mrendered;
};
