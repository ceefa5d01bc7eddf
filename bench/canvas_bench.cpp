// One frame of a drag on the editor canvas: the layer moved a little, then the picture drawn
// (pointer move to pixels ready, without the screen). Editor sizes 512 and 1024 at pixel
// ratios 1 and 2, for the example document and for the heavy eight-layer target; "full"
// draws every layer as a paint outside a gesture does, "drag" keeps the layers that do not
// move, as the canvas does while the user drags.
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "render/IRRenderer.h"
#include "storage/IRDocumentStorage.h"
#include "support/heavyTarget.h"
#include "ui/editorRendering.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<IRDocument> exampleDocument() {
  auto document = std::make_unique<IRDocument>();
  if (!IRDocumentStorage::openFile(*document,
                                   SIGIL_SOURCE_DIR "/resources/examples/Demo.sigilcraft"))
    return nullptr;
  return document;
}

// The target of render_bench's heavy case: three shadows, two clipped layers.
std::unique_ptr<IRDocument> heavyDocument() {
  auto document = std::make_unique<IRDocument>();
  document->newFile();
  document->currentTarget()->dictionaryValue()->set("layers", heavyTargetLayers());
  return document;
}

// The lowest layer the canvas can move (the most layers above it): the slowest to drag.
std::shared_ptr<IRTargetLayer> draggableLayer(IRDocument& document, editorRendering& rendering,
                                              const QRectF& area) {
  rendering.render(document, area, area, 1, false); // text layers are measured while drawn
  for (const auto& layer : document.currentTarget()->allLayers())
    if (!rendering.layerRect(*layer, area).isEmpty())
      return layer;
  return nullptr;
}

void dragFrame(benchmark::State& state, bool heavy, bool keepLayers) {
  const int size = int(state.range(0));
  const qreal ratio = qreal(state.range(1));
  const auto document = heavy ? heavyDocument() : exampleDocument();
  if (!document) {
    state.SkipWithError("the example document did not open");
    return;
  }
  const QRectF area(0, 0, size, size);
  editorRendering rendering;
  const auto layer = draggableLayer(*document, rendering, area);
  if (!layer) {
    state.SkipWithError("no layer to drag");
    return;
  }
  if (keepLayers)
    rendering.beginGesture(layer);
  const QRectF start = rendering.layerRect(*layer, area);
  int step = 0;
  for (auto _ : state) {
    const double dx = (step++ % 20) - 10;
    editorRendering::setLayerRect(*layer, start.translated(dx, dx / 2), area);
    benchmark::DoNotOptimize(rendering.render(*document, area, area, ratio, false));
  }
  state.SetLabel(heavy ? "heavy target" : "example document");
}

void fullFrameExample(benchmark::State& state) {
  dragFrame(state, false, false);
}
void dragFrameExample(benchmark::State& state) {
  dragFrame(state, false, true);
}
void fullFrameHeavy(benchmark::State& state) {
  dragFrame(state, true, false);
}
void dragFrameHeavy(benchmark::State& state) {
  dragFrame(state, true, true);
}

#define CANVAS_CASES ArgsProduct({{512, 1024}, {1, 2}})->Unit(benchmark::kMillisecond)
BENCHMARK(fullFrameExample)->CANVAS_CASES;
BENCHMARK(dragFrameExample)->CANVAS_CASES;
BENCHMARK(fullFrameHeavy)->CANVAS_CASES;
BENCHMARK(dragFrameHeavy)->CANVAS_CASES;

} // namespace
