/*
 * Edits a target's export jobs the way the option panels would, for command-line flags. Each edit
 * first checks its text argument. It then works on a copy of the jobs in which only the first
 * dictionary is duplicated, so the stored jobs stay as they were until the caller writes the
 * result back. The format edit and macOS size edits rebuild the whole first job through the macOS
 * panel builder, keeping its file name; other size edits replace only its "elements"; the name
 * edit sets "fileName". Every failure comes back as an Invalid error.
 */
#include "cli/exportEdits.h"

#include "engine/IRExportOptions.h"
#include "engine/IRExportPanels.h"
#include "engine/IROutputFiles.h"
#include "storage/PropertyList.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace {

using Target = IRKeys::targetType;
using Box = IRExportPanels::macOSBox;

Error refused(const std::string& message) {
  return Error{ErrorCode::Invalid, "exportEdits", message};
}

// The jobs with their first one copied, so that a change never reaches the stored dictionary
// but through the caller's undoable write.
Result<DictionaryArray> copied(const DictionaryArray& jobs) {
  // An empty array or a null first job has nothing to edit, so it is refused rather than copied.
  if (jobs.empty() || !jobs.front())
    return refused("the target has no export options to change");
  DictionaryArray out = jobs;
  out.front() = std::make_shared<Dictionary>(*jobs.front());
  return out;
}

bool isIconset(const Dictionary& job) {
  return job.value("fileType").toString("") == IRExportOptions::kIconset;
}

DictionaryArray elementsOf(const Dictionary& job) {
  const Value elements = job.value("elements");
  return elements.isArray() ? *elements.asArray() : DictionaryArray();
}

std::string sizeList(const std::set<int>& sizes) {
  std::string text;
  for (const int size : sizes)
    text += (text.empty() ? "" : ", ") + std::to_string(size);
  return text;
}

Result<std::set<int>> parseSizes(const std::string& list) {
  std::set<int> sizes;
  std::size_t at = 0;
  // Splits on commas, taking the text up to the next comma or the end: "16,32,256" reads 16, then
  // 32, then 256, which ends at the string's end, after which at passes the size and the loop
  // stops. The <= lets the last piece, and an empty string, be parsed too.
  while (at <= list.size()) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    int size = 0;
    const auto [end, ec] = std::from_chars(list.data() + at, list.data() + comma, size);
    // Each piece must be a whole number that fills the gap between commas and is at least 1: an
    // empty list, a trailing comma ("16,"), a space (" 32"), 0 or -5 are refused. Repeats such as
    // "16,16" collapse into one size.
    if (ec != std::errc() || end != list.data() + comma || size < 1)
      return refused("--sizes takes pixel sizes separated by commas (16,32,256), not '" + list +
                     "'");
    sizes.insert(size);
    at = comma + 1;
  }
  return sizes;
}

// Every image the platform's panel offers, in the panel's order.
DictionaryArray offeredElements(Target type) {
  switch (type) {
  case Target::windows: {
    std::set<int> all{128, 48, 32, 16, 256, 64, 24, 96, 40, 22, 14, 10, 8};
    return elementsOf(*IRExportPanels::windowsOptions("", all).front());
  }
  case Target::favicon:
    return elementsOf(*IRExportPanels::faviconOptions({48, 32, 16, 64, 24}, false, false).front());
  default: {
    const DictionaryArray defaults = IRExportOptions::defaultOptions(std::int64_t(type));
    return defaults.empty() ? DictionaryArray() : elementsOf(*defaults.front());
  }
  }
}

} // namespace

namespace exportEdits {

Result<DictionaryArray> withFormat(Target type, const DictionaryArray& jobs,
                                   const std::string& format) {
  if (format != "icns" && format != "iconset")
    return refused("--export-format takes icns or iconset, not '" + format + "'");
  if (type != Target::macOS)
    return refused("--export-format is for macOS targets: other platforms have one format");
  auto out = copied(jobs);
  if (!out)
    return out;
  const Dictionary& job = *out->front();
  // The job is rebuilt from its own file name and its current boxes, so only the format changes;
  // "iconset" selects the folder of PNGs.
  const auto made =
      IRExportPanels::macOSOptions(job.value("fileName").toString(""), format == "iconset",
                                   IRExportPanels::macOSBoxesOf(elementsOf(job)));
  out->front() = made.front();
  return out;
}

Result<DictionaryArray> withSizes(Target type, const DictionaryArray& jobs,
                                  const std::string& list) {
  const auto sizes = parseSizes(list);
  if (!sizes)
    return sizes.error();
  auto out = copied(jobs);
  if (!out)
    return out;
  std::set<int> offered;
  // macOS sizes come from the normal preset's boxes. Each box whose pixel size was asked for is
  // kept, and the job is rebuilt with those boxes and its current format.
  if (type == Target::macOS) {
    std::set<Box> boxes;
    for (const Box box : IRExportPanels::macOSPresetBoxes(IRExportPanels::macOSPreset::normal)) {
      offered.insert(IRExportPanels::macOSBoxPixels(box));
      if (sizes->count(IRExportPanels::macOSBoxPixels(box)))
        boxes.insert(box);
    }
    for (const int size : *sizes)
      if (!offered.count(size))
        return refused("macOS icons have no size " + std::to_string(size) +
                       "; the sizes: " + sizeList(offered));
    const Dictionary& job = *out->front();
    out->front() =
        IRExportPanels::macOSOptions(job.value("fileName").toString(""), isIconset(job), boxes)
            .front();
    return out;
  }
  DictionaryArray kept;
  // Kept images follow the panel's order, not the order typed, and are the panel's own element
  // dictionaries rather than the job's current ones.
  for (const DictionaryPtr& element : offeredElements(type)) {
    const int width = int(element->value("width").toInteger(0));
    offered.insert(width);
    if (sizes->count(width))
      kept.push_back(element);
  }
  for (const int size : *sizes)
    if (!offered.count(size))
      return refused("this target has no size " + std::to_string(size) +
                     "; the sizes: " + sizeList(offered));
  out->front()->set("elements", std::move(kept));
  return out;
}

Result<DictionaryArray> withFileName(const DictionaryArray& jobs, const std::string& name) {
  // The name must pass both the output-file rule and the property-list text rule before anything
  // is copied.
  if (!IROutputFiles::isValidOutputName(name) || !plist::canHoldText(name))
    return refused("--file-name takes a plain file name without '/', not '" + name + "'");
  auto out = copied(jobs);
  if (!out)
    return out;
  out->front()->set("fileName", name);
  return out;
}

} // namespace exportEdits
