// Rendering throughput: every template target with its first style at 1024 and 16 pixels,
// and a heavy target of eight layers at 1024 (the editor redraws on every drag step).
#include "gfx/graphics.h"
#include "model/IRDocument.h"
#include "model/IRFiller.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "render/IRRenderer.h"
#include "render/IRRenderingOptions.h"
#include "support/heavyTarget.h"

#include <benchmark/benchmark.h>

namespace {

void renderAllTemplates(benchmark::State& state) {
  const int size = int(state.range(0));
  IRDocument document;
  document.newFile();
  for (auto _ : state) {
    for (const auto& icon : document.icons())
      for (const auto& target : icon->allTargets()) {
        document.selectTarget(target);
        auto options = IRRenderer::prepareOptions(document, IRKeys::renderingMode::build,
                                                  {0, 0, double(size), double(size)}, 72);
        auto g = gfx::Graphics::create(size, size);
        IRRenderer::drawIcon(*g, *options);
        benchmark::DoNotOptimize(g->cairoContext());
      }
  }
}
BENCHMARK(renderAllTemplates)->Arg(1024)->Arg(16)->Unit(benchmark::kMillisecond);

// One template target at 1024 as the editor redraws it on every drag step: into the same
// canvas, cleared first. Folder with artwork and an application patch; the application
// icon's own layer is the drop-here picture in editor mode.
void renderOneTarget1024(benchmark::State& state) {
  IRDocument document;
  document.newFile();
  document.selectIcon(document.icons()[1]);
  auto g = gfx::Graphics::create(1024, 1024);
  for (auto _ : state) {
    g->clearRect({0, 0, 1024, 1024});
    auto options = IRRenderer::prepareOptions(document, IRKeys::renderingMode::editor,
                                              {0, 0, 1024, 1024}, 144);
    IRRenderer::drawIcon(*g, *options);
    benchmark::DoNotOptimize(g->cairoContext());
  }
}
BENCHMARK(renderOneTarget1024)->Unit(benchmark::kMillisecond);

// Eight layers: a bordered shape with a shadow, a clipped gradient plate, a multiply layer,
// a translucent layer, a colourised logo and two labels.
void renderHeavyTarget1024(benchmark::State& state) {
  IRDocument document;
  document.newFile();
  const auto target = document.currentTarget();
  target->dictionaryValue()->set("layers", heavyTargetLayers());
  for (auto _ : state) {
    auto options =
        IRRenderer::prepareOptions(document, IRKeys::renderingMode::build, {0, 0, 1024, 1024}, 72);
    auto g = gfx::Graphics::create(1024, 1024);
    IRRenderer::drawIcon(*g, *options);
    benchmark::DoNotOptimize(g->cairoContext());
  }
}
BENCHMARK(renderHeavyTarget1024)->Unit(benchmark::kMillisecond);

} // namespace
