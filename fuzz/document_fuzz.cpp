// Reads arbitrary bytes as a document's "mainData.plist": opening must never crash, and what
// was read must draw at every target and convert back to a property list.
// Seeds: the "mainData.plist" files of saved documents (tests/data/storage, resources/examples).

#include "engine/coreServices.h"
#include "fuzzSupport.h"
#include "gfx/graphics.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"
#include "storage/IRDocumentStorage.h"
#include "storage/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// One package folder per process, holding a minimal Info.plist written once. Each input only
// replaces the mainData.plist inside it.
const std::filesystem::path& packageFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "sigil-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      std::abort();
    const std::filesystem::path package = std::filesystem::path(pattern) / "Fuzz.sigilcraft";
    std::filesystem::create_directory(package);
    std::ofstream(package / "Info.plist")
        << "<plist><dict><key>creatorApplicationBuild</key><real>0</real></dict></plist>";
    return package;
  }();
  return folder;
}

} // namespace

// Runs once, before any input: diagnostics go nowhere, and the core services are installed before
// any document is opened.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzSupport::discardDiagnostics();
  installCoreServices();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path package = packageFolder();
  // Truncation matters: without it, a short input would keep the tail of a longer previous input
  // after its own bytes.
  std::ofstream(package / "mainData.plist", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  IRDocument document;
  // A file that does not open ends the run quietly; only a crash or abort counts as a finding.
  if (!IRDocumentStorage::openFile(document, package))
    return 0;
  int drawn = 0;
  for (const auto& icon : document.icons())
    for (const auto& target : icon->allTargets()) {
      // The counter spans all icons. Once it passes 8, every later target breaks at once, so at
      // most eight targets are drawn in total. For example, with 5 targets in each of two icons,
      // the sixth target drawn is the first of the second icon, and the loop stops at its fourth.
      if (++drawn > 8)
        break; // keep each run quick
      auto options =
          IRRenderer::prepareOptions(document, IRKeys::renderingMode::editor, {0, 0, 16, 16}, 72);
      // Setting the target explicitly draws each target in turn, whatever the document has
      // selected.
      options->target = target;
      auto graphics = gfx::Graphics::create(16, 16);
      // Creating the canvas can fail; a null canvas just skips the drawing.
      if (graphics)
        IRRenderer::drawIcon(*graphics, *options);
    }
  (void)plist::toXML(*IRDocumentStorage::mainDictionary(document));
  return 0;
}
