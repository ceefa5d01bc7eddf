// Saving and opening a document package: the example document when it is there, else a new
// document with a logo image.

#include "model/IRDocument.h"
#include "storage/IRDocumentStorage.h"
#include "storage/documentPackage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Built once per process by the function-local static: mkdtemp turns the trailing XXXXXX into a
// unique name and creates that folder. Without a folder none of the benchmarks can write, so the
// run aborts. The environment variable is set here, before any document is opened.
fs::path scratchFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "sigil-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      std::abort();
    setenv("XDG_DATA_HOME", pattern.c_str(), 1); // auto-save stays in the scratch folder
    return fs::path(pattern);
  }();
  return folder;
}

// A document package is a folder, so the example counts only when it is a directory. Otherwise a
// substitute is built once in the scratch folder, and later calls reuse it because it then exists.
fs::path exampleDocument() {
  const fs::path example = fs::path(SIGIL_SOURCE_DIR) / "resources/examples/Demo.sigilcraft";
  if (fs::is_directory(example))
    return example;
  const fs::path made = scratchFolder() / "Made.sigilcraft";
  if (!fs::exists(made)) {
    // The new document is saved before the logo is chosen, and saved again afterwards. The logo is
    // added only when the file exists in the source tree, so the substitute may have no image.
    IRDocument document;
    document.newFile();
    (void)IRDocumentStorage::save(document, made, true);
    const fs::path logo = fs::path(SIGIL_SOURCE_DIR) / "resources/examples/logo.svg";
    if (fs::exists(logo))
      IRDocumentStorage::chooseImageFile(document, "sharedLogo", logo, nullptr);
    (void)IRDocumentStorage::save(document, made, false);
  }
  return made;
}

// Each iteration opens into a fresh IRDocument, so no state from an earlier open carries into the
// next one.
void BM_OpenDocument(benchmark::State& state) {
  const fs::path file = exampleDocument();
  for (auto _ : state) {
    IRDocument document;
    benchmark::DoNotOptimize(IRDocumentStorage::openFile(document, file));
  }
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

// Saving in place: the main dictionary and the two quick-look pictures.
void BM_SaveDocument(benchmark::State& state) {
  // The first save (last argument true) runs outside the timed loop. The loop then times only the
  // save with false onto the package already on disk. Either failure skips the benchmark rather
  // than timing a broken document.
  const fs::path copy = scratchFolder() / "Saved.sigilcraft";
  IRDocument document;
  if (!IRDocumentStorage::openFile(document, exampleDocument())) {
    state.SkipWithError("the example document did not open");
    return;
  }
  if (!IRDocumentStorage::save(document, copy, true)) {
    state.SkipWithError("the document could not be saved");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(IRDocumentStorage::save(document, copy, false));
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

// Only writing "mainData.plist" (what auto-save costs).
void BM_WriteMainData(benchmark::State& state) {
  IRDocument document;
  if (!IRDocumentStorage::openFile(document, exampleDocument())) {
    state.SkipWithError("the example document did not open");
    return;
  }
  // The dictionary is built once, outside the loop, so the timing covers only writeDictionary.
  // That is short enough to report in microseconds.
  const auto main = IRDocumentStorage::mainDictionary(document);
  const fs::path file = scratchFolder() / "mainData.plist";
  for (auto _ : state)
    benchmark::DoNotOptimize(documentPackage::writeDictionary(*main, file, "bench"));
}
BENCHMARK(BM_WriteMainData)->Unit(benchmark::kMicrosecond);

} // namespace
