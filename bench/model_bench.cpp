// Document model throughput: creating documents from the templates, and the undoable write
// path with undo and redo.
#include "model/IRDocument.h"
#include "model/IRIconDescription.h"
#include "model/IRTargetDescription.h"
#include "model/IRTargetLayer.h"

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// A new document: clones every template icon with its targets and layers, and the fills.
void BM_newFile(benchmark::State& state) {
  IRKeys::buildBaseicons();
  for (auto _ : state) {
    IRDocument document;
    document.newFile();
    benchmark::DoNotOptimize(document.icons().data());
  }
}
BENCHMARK(BM_newFile)->Unit(benchmark::kMicrosecond);

// 10,000 cycles of setValue (each a new undo step), undo and redo on one layer.
void BM_setValueUndoRedo10k(benchmark::State& state) {
  IRDocument document;
  document.newFile();
  double now = 0;
  document.undo->ticks = [&now] { return now; };
  const auto layer = document.currentTarget()->layer(0);
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      now += 200; // past the merging window: every write is its own step
      layer->setValue("scale", 0.1 + (i % 50) * 0.01);
      document.undo->performUndo();
      document.undo->performRedo();
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_setValueUndoRedo10k)->Unit(benchmark::kMillisecond);

// Filling one dictionary with 100,000 keys, as reading a hostile document does.
void BM_fillDictionary100k(benchmark::State& state) {
  std::vector<std::string> keys;
  for (int i = 0; i < 100000; ++i)
    keys.push_back("k" + std::to_string(i));
  for (auto _ : state) {
    Dictionary dictionary;
    for (const std::string& key : keys)
      dictionary.set(key, Value(1));
    benchmark::DoNotOptimize(dictionary.size());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_fillDictionary100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
