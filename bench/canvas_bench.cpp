// One frame of a drag on the editor canvas: the layer moved a little, then the picture drawn
// (pointer move to pixels ready, without the screen). Editor sizes 512 and 1024 at pixel
// ratios 1 and 2, for the example document and for the heavy eight-layer target, dragging
// the lowest layer the canvas can move (the most layers above it).
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"
#include "render/IRRenderer.h"
#include "storage/IRDocumentStorage.h"
#include "support/heavyTarget.h"
#include "ui/editorRendering.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<IRDocument> exampleDocument() {
  auto document = std::make_unique<IRDocument>();
  if (!IRDocumentStorage::openFile(*document,
                                   SIGIL_SOURCE_DIR "/resources/examples/Demo.sigilcraft"))
    return nullptr;
  return document;
}

// The target of render_bench's heavy case (three shadows, two clipped layers) in the example
// document, whose logo the logo layer shows: the logo is the layer dragged.
std::unique_ptr<IRDocument> heavyDocument() {
  auto document = exampleDocument();
  if (document)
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

enum class gesture { none, move, resize };

// CPU time of this thread, in milliseconds: a frame's own work, without what other programs
// on the machine take.
double threadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// `fast`: the canvas's drawing while the pointer is down (no shadows, no interpolation).
void dragFrame(benchmark::State& state, bool heavy, gesture kind, bool fast = false) {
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
  if (kind != gesture::none)
    rendering.beginGesture(layer, kind == gesture::move);
  const QRectF start = rendering.layerRect(*layer, area);
  // The press: the first frame of a gesture draws what it keeps; the frames measured follow.
  rendering.render(*document, area, area, ratio, fast);
  // A move goes back and forth over 20 points. A resize drags the corner 3 points a frame, as
  // a hand drags, from the start to 60% of the start's width and back, so that the frames
  // that rasterise a picture again come as often as in a real drag.
  const int resizeSteps = std::max(1, int(0.4 * start.width() / 3));
  std::vector<double> frameTimes; // thread CPU ms of each frame
  int step = 0;
  for (auto _ : state) {
    QRectF next;
    if (kind == gesture::resize) {
      const int phase = step++ % (2 * resizeSteps);
      const double d = -3.0 * (phase <= resizeSteps ? phase : 2 * resizeSteps - phase);
      next = start.adjusted(0, 0, d, d * start.height() / start.width());
    } else {
      const double d = (step++ % 20) - 10;
      next = start.translated(d, std::floor(d / 2)); // whole points, as the pointer moves
    }
    const double before = threadMilliseconds();
    rendering.setLayerRect(*layer, next, area);
    benchmark::DoNotOptimize(rendering.render(*document, area, area, ratio, fast));
    frameTimes.push_back(threadMilliseconds() - before);
  }
  // The slow frames, which a mean hides: the 95th percentile and the slowest.
  std::sort(frameTimes.begin(), frameTimes.end());
  if (!frameTimes.empty()) {
    state.counters["p95_ms"] = frameTimes[frameTimes.size() * 95 / 100];
    state.counters["worst_ms"] = frameTimes.back();
  }
  state.SetLabel(std::string(heavy ? "heavy target" : "example document") +
                 (fast ? ", fast drawing" : ""));
}

// Every layer drawn, as outside a gesture.
void fullFrameExample(benchmark::State& state) {
  dragFrame(state, false, gesture::none);
}
void fullFrameHeavy(benchmark::State& state) {
  dragFrame(state, true, gesture::none);
}
// Moving the layer: the layers around it and its own picture kept.
void moveFrameExample(benchmark::State& state) {
  dragFrame(state, false, gesture::move);
}
void moveFrameHeavy(benchmark::State& state) {
  dragFrame(state, true, gesture::move);
}
// Resizing the layer: the layers around it kept, the layer drawn afresh.
void resizeFrameExample(benchmark::State& state) {
  dragFrame(state, false, gesture::resize);
}
void resizeFrameHeavy(benchmark::State& state) {
  dragFrame(state, true, gesture::resize);
}
// The same drags as the canvas draws them while the pointer is down.
void resizeFrameExampleFast(benchmark::State& state) {
  dragFrame(state, false, gesture::resize, true);
}
void moveFrameHeavyFast(benchmark::State& state) {
  dragFrame(state, true, gesture::move, true);
}
void resizeFrameHeavyFast(benchmark::State& state) {
  dragFrame(state, true, gesture::resize, true);
}

#define CANVAS_CASES ArgsProduct({{512, 1024}, {1, 2}})->Unit(benchmark::kMillisecond)
BENCHMARK(fullFrameExample)->CANVAS_CASES;
BENCHMARK(moveFrameExample)->CANVAS_CASES;
BENCHMARK(resizeFrameExample)->CANVAS_CASES;
BENCHMARK(fullFrameHeavy)->CANVAS_CASES;
BENCHMARK(moveFrameHeavy)->CANVAS_CASES;
BENCHMARK(resizeFrameHeavy)->CANVAS_CASES;
BENCHMARK(resizeFrameExampleFast)->CANVAS_CASES;
BENCHMARK(moveFrameHeavyFast)->CANVAS_CASES;
BENCHMARK(resizeFrameHeavyFast)->CANVAS_CASES;

} // namespace
