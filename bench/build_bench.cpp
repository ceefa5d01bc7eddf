// Building the application icon (macOS, Windows and iOS targets: 26 images) of two documents:
// the example document (vector logo) and a new document whose logo is a 1024-pixel PNG with
// fine detail and soft transparency (benchDocuments). Beside the whole build, where its time
// goes per image: rendering, PNG encoding and quantising, and the command-line quantiser the
// build once ran for every PNG (for comparison, when it is installed). The whole build next to
// its peer (ImageMagick and the command-line quantiser working from a finished 1024 PNG) is
// bench/build-vs-peer.sh.
#include "benchDocuments.h"
#include "engine/BuildEngine.h"
#include "engine/IRDocumentSnapshot.h"
#include "engine/IRExportOptions.h"
#include "engine/IROutputFiles.h"
#include "engine/icnsElementPNG.h"
#include "engine/pngQuantiser.h"
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "picture/DKPicture.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"
#include "storage/IRDocumentStorage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// 0: the example document; 1: the document with the 1024-pixel PNG logo (made once).
std::unique_ptr<IRDocument> openDocument(std::int64_t which) {
  static benchFolder made;
  fs::path file = benchDocuments::exampleDocument();
  if (which == 1) {
    file = made.path / "PNGLogo.sigilcraft";
    if (!fs::exists(file))
      benchDocuments::makePNGLogoDocument(file);
  }
  auto document = std::make_unique<IRDocument>();
  if (!IRDocumentStorage::openFile(*document, file))
    throw std::runtime_error("the document did not open: " + file.string());
  return document;
}

const char* documentName(std::int64_t which) {
  return which == 1 ? "PNG logo" : "example";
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
  const bool compress = state.range(1) != 0;
  const auto renderers = unsigned(state.range(2));
  auto document = openDocument(state.range(0));
  state.SetLabel(std::string(documentName(state.range(0))) +
                 (compress ? ", quantised" : ", without the quantiser") + ", " +
                 std::to_string(renderers) + (renderers == 1 ? " renderer" : " renderers"));
  const auto targets = document->icons().front()->allTargets();
  benchFolder out;
  std::int64_t images = 0;
  for (auto _ : state) {
    auto generator = std::make_shared<BuildEngine>();
    generator->compressPNG = compress;
    generator->renderThreads = renderers;
    generator->start(*document, targets, out.path, false);
    generator->wait();
    images += generator->generatedIcons();
  }
  state.counters["images/s"] = benchmark::Counter(double(images), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildApplicationIcon)
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The 26 images of the application icon, rendered as a build renders them.
struct elementImage {
  std::string target, id;
  int pixels = 0, dpi = 72;
  std::shared_ptr<const gfx::Bitmap> bitmap;
};

std::vector<elementImage> renderApplicationIcon(IRDocument& document, bool keepBitmaps) {
  IRDocumentSnapshot snapshot(document, document.icons().front()->allTargets());
  auto options = IRRenderer::prepareOptions(snapshot.document(), IRKeys::renderingMode::build,
                                            {0, 0, 10, 10}, 72);
  std::vector<elementImage> images;
  for (const auto& target : snapshot.targets()) {
    options->target = target;
    for (const DictionaryPtr& job : IRExportOptions::exportOptions(*target))
      for (const DictionaryPtr& element : *job->value("elements").asArray()) {
        elementImage image{target->ID(), element->value("ID").toString(""),
                           int(element->value("width").toInteger(0)),
                           int(element->value("dpi").toInteger(72)), nullptr};
        options->iconArea.width = options->iconArea.height = image.pixels;
        options->DPI = image.dpi;
        auto picture = IRRenderer::renderIconToPicture(*options);
        options->flushRunVariables();
        if (!picture)
          throw std::runtime_error("an image did not render");
        if (keepBitmaps)
          image.bitmap = IROutputFiles::largestBitmap(**picture);
        images.push_back(std::move(image));
      }
  }
  return images;
}

// The "per image" counter: the benchmark's time (CPU time of the one thread doing the work,
// or wall time where real time is used) divided by the images of one iteration.
void perImage(benchmark::State& state, std::size_t images) {
  state.counters["per image"] = benchmark::Counter(
      double(images), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Phases, per image.
void BM_RenderPerImage(benchmark::State& state) {
  auto document = openDocument(state.range(0));
  state.SetLabel(documentName(state.range(0)));
  std::size_t count = 0;
  for (auto _ : state)
    count = renderApplicationIcon(*document, false).size();
  perImage(state, count);
}
BENCHMARK(BM_RenderPerImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Full-colour PNG encoding of the 26 images with the build's compression.
void BM_FullColourPNGPerImage(benchmark::State& state) {
  auto document = openDocument(state.range(0));
  state.SetLabel(documentName(state.range(0)));
  const auto images = renderApplicationIcon(*document, true);
  gfx::PNGEncodeOptions options;
  options.compression = IROutputFiles::fullColourCompression();
  for (auto _ : state)
    for (const elementImage& image : images)
      benchmark::DoNotOptimize(gfx::encodePNG(*image.bitmap, options));
  perImage(state, images.size());
}
BENCHMARK(BM_FullColourPNGPerImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The PNG data of .icns elements as builds write it (icnsElementPNG): the smallest of several
// lossless encodings, and with colour reduction (range 1) as builds without --no-compress do;
// "bytes" is the total size of the 26 images.
void BM_ICNSElementPNGPerImage(benchmark::State& state) {
  auto document = openDocument(0);
  const auto images = renderApplicationIcon(*document, true);
  const pngQuantiser quantiser;
  const bool reduce = state.range(0) != 0;
  state.SetLabel(reduce ? "reduced colours" : "lossless");
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const elementImage& image : images)
      bytes += icnsElementPNG::encode(*image.bitmap, {}, reduce ? &quantiser : nullptr)->size();
  }
  state.counters["bytes"] = double(bytes);
  perImage(state, images.size());
}
BENCHMARK(BM_ICNSElementPNGPerImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Choosing the compression of the full-colour PNG data inside .icns files: the unique .icns
// images of the PNG-logo document (1024, 512, 256, 64 and 32 pixels) encoded with each zlib
// level and row filter; "bytes" is their total size.
void BM_FullColourPNGSettings(benchmark::State& state) {
  auto document = openDocument(1);
  std::vector<std::shared_ptr<const gfx::Bitmap>> icns;
  for (auto& image : renderApplicationIcon(*document, true))
    if (image.target == "MACO" && image.id.rfind("ic", 0) == 0 &&
        std::none_of(icns.begin(), icns.end(),
                     [&](const auto& b) { return b->width() == image.bitmap->width(); }))
      icns.push_back(image.bitmap);
  gfx::PNGEncodeOptions options;
  options.compression.level = int(state.range(0));
  options.compression.filter = gfx::PNGCompression::Filter(state.range(1));
  const char* filters[] = {"adaptive", "none", "sub", "up", "paeth"};
  state.SetLabel("level " + std::to_string(state.range(0)) + ", " + filters[state.range(1)]);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& bitmap : icns)
      bytes += gfx::encodePNG(*bitmap, options)->size();
  }
  state.counters["bytes"] = double(bytes);
  perImage(state, icns.size());
}
BENCHMARK(BM_FullColourPNGSettings)
    ->ArgsProduct({{1, 3, 6, 9}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond);

// The twelve images of the iOS set: quantised (0), then encoded as palette PNG (1).
void BM_QuantiseIOSSetPerImage(benchmark::State& state) {
  auto document = openDocument(state.range(0));
  const bool encode = state.range(1) != 0;
  state.SetLabel(std::string(documentName(state.range(0))) +
                 (encode ? ", quantised and encoded" : ", quantised"));
  std::vector<elementImage> set;
  for (auto& image : renderApplicationIcon(*document, true))
    if (image.target == "iOS")
      set.push_back(std::move(image));
  const pngQuantiser quantiser;
  gfx::PNGEncodeOptions options;
  for (auto _ : state)
    for (const elementImage& image : set) {
      if (encode)
        benchmark::DoNotOptimize(quantiser.quantisedPNG(*image.bitmap, options));
      else
        benchmark::DoNotOptimize(quantiser.quantise(*image.bitmap));
    }
  perImage(state, set.size());
}
BENCHMARK(BM_QuantiseIOSSetPerImage)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// For comparison: the command-line quantiser on the twelve iOS PNG files, as the build once
// ran it (twice per file; wall time, one file after another).
void BM_CommandLineQuantiserIOSSetPerImage(benchmark::State& state) {
  auto document = openDocument(state.range(0));
  state.SetLabel(documentName(state.range(0)));
  benchFolder out;
  std::vector<std::string> files;
  gfx::PNGEncodeOptions options;
  options.dropAlphaWhenOpaque = true;
  for (const auto& image : renderApplicationIcon(*document, true))
    if (image.target == "iOS") {
      options.dpi = {double(image.dpi), double(image.dpi)};
      const auto png = gfx::encodePNG(*image.bitmap, options);
      files.push_back((out.path / image.id).string());
      std::ofstream(files.back(), std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    }
  const std::string quantised = (out.path / "quantised.png").string();
  for (auto _ : state)
    for (const std::string& file : files)
      if (!runProgram({"pngquant", "-f", file, "--output", quantised})) {
        state.SkipWithError("pngquant is not installed");
        return;
      }
  perImage(state, files.size());
}
BENCHMARK(BM_CommandLineQuantiserIOSSetPerImage)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ImageMagick: the twelve iOS PNGs (each then quantised) and the four-size .ico from a
// finished 1024 PNG.
void BM_ImageMagickIOSSetAndICO(benchmark::State& state) {
  auto document = openDocument(state.range(0));
  state.SetLabel(documentName(state.range(0)));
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
      runProgram({"pngquant", "-f", file, "--output", file});
    }
    runProgram({"convert", master, "-define", "icon:auto-resize=256,48,32,16",
                (out.path / "app.ico").string()});
  }
}
BENCHMARK(BM_ImageMagickIOSSetAndICO)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
