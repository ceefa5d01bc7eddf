// The example document's application icon (macOS, Windows and iOS targets: 26 images) built
// with and without the quantiser, next to ImageMagick making the same iOS PNG set (plus the
// quantiser) and the same .ico from a finished 1024-pixel PNG of the design.
#include "build/IRDocumentSnapshot.h"
#include "build/pngQuantiser.h"
#include "build/razezuduedGenerator.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "picture/DKPicture.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"
#include "storage/IRDocumentStorage.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;
namespace fs = std::filesystem;

namespace {

struct benchFolder {
  benchFolder() {
    std::string pattern = (fs::temp_directory_path() / "sigil-build-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~benchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

std::unique_ptr<IRDocument> openExample() {
  auto document = std::make_unique<IRDocument>();
  if (!IRDocumentStorage::openFile(*document, std::string(SIGIL_SOURCE_DIR) +
                                                  "/resources/examples/Demo.sigilcraft"))
    throw std::runtime_error("the example document did not open");
  return document;
}

bool runProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_BuildApplicationIcon(benchmark::State& state) {
  const bool compress = state.range(0) != 0;
  if (compress && pngQuantiser::findExecutable().empty()) {
    state.SkipWithError("pngquant is not installed");
    return;
  }
  auto document = openExample();
  const auto targets = document->icons().front()->allTargets();
  benchFolder out;
  std::int64_t images = 0;
  for (auto _ : state) {
    auto generator = std::make_shared<razezuduedGenerator>();
    generator->compressPNG = compress;
    generator->start(*document, targets, out.path, false);
    generator->wait();
    images += generator->generatedIcons();
  }
  state.counters["images/s"] = benchmark::Counter(double(images), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildApplicationIcon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where a build's time goes, per stage, for the 1024-pixel iOS image.
void BM_Render1024(benchmark::State& state) {
  auto document = openExample();
  IRDocumentSnapshot snapshot(*document, {document->icons().front()->targetViaID("iOS")});
  auto options = IRRenderer::prepareOptions(snapshot.document(), IRKeys::renderingMode::build,
                                            {0, 0, 1024, 1024}, 144);
  options->target = snapshot.targets().front();
  for (auto _ : state) {
    benchmark::DoNotOptimize(IRRenderer::renderIconToPicture(*options));
    options->flushRunVariables();
  }
}
BENCHMARK(BM_Render1024)->Unit(benchmark::kMillisecond);

// ImageMagick: the twelve iOS PNGs (each then quantised) and the four-size .ico from a
// finished 1024 PNG.
void BM_ImageMagickIOSSetAndICO(benchmark::State& state) {
  auto document = openExample();
  benchFolder out;
  auto options =
      IRRenderer::prepareOptions(*document, IRKeys::renderingMode::build, {0, 0, 1024, 1024}, 72);
  options->target = document->icons().front()->targetViaID("iOS");
  const auto picture = IRRenderer::renderIconToPicture(*options);
  const std::string master = (out.path / "master.png").string();
  if (!picture || !DKPicture::saveWithOptions(**picture, master, "public.png", nullptr)) {
    state.SkipWithError("no master picture");
    return;
  }
  const bool quantise = !pngQuantiser::findExecutable().empty();
  const std::vector<std::pair<const char*, int>> set{
      {"appStore-LargeIcon.png", 1024},  {"AppIcon60x60@2x.png", 120},
      {"AppIcon60x60@3x.png", 180},      {"AppIcon76x76~ipad.png", 76},
      {"AppIcon76x76@2x~ipad.png", 152}, {"AppIcon83.5x83.5@2x~ipad.png", 167},
      {"Spotlight40x40.png", 40},        {"Spotlight40x40@2x.png", 80},
      {"Spotlight40x40@3x.png", 120},    {"Settings29x29.png", 29},
      {"Settings29x29@2x.png", 58},      {"Settings29x29@3x.png", 87}};
  for (auto _ : state) {
    for (const auto& [name, pixels] : set) {
      const std::string file = (out.path / name).string();
      const std::string size = std::to_string(pixels) + "x" + std::to_string(pixels);
      if (!runProgram({"convert", master, "-resize", size, file})) {
        state.SkipWithError("ImageMagick's convert did not run");
        return;
      }
      if (quantise)
        runProgram({"pngquant", "-f", file, "--output", file});
    }
    runProgram({"convert", master, "-define", "icon:auto-resize=256,48,32,16",
                (out.path / "app.ico").string()});
  }
}
BENCHMARK(BM_ImageMagickIOSSetAndICO)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
