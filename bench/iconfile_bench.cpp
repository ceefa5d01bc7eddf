// Icon file throughput: reading a file and decoding every element, and writing a file from
// pictures (PNG and run-length encoding included). Bytes are the file's size; items are
// the images decoded or encoded.
#include "iconfile/iconReader.h"
#include "iconfile/iconWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// An icon-like picture: a shaded disc with an antialiased edge on a transparent ground, so
// PNG and run-length compression meet the mix of flat and varying rows real artwork has.
IconPicturePtr makeArtwork(int side) {
  auto bitmap = gfx::Bitmap::create(side, side);
  if (!bitmap.ok())
    std::abort();
  const double c = side / 2.0, radius = side * 0.45;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double dx = x + 0.5 - c, dy = y + 0.5 - c;
      const double edge = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0, 1.0);
      const auto a = std::uint8_t(std::lround(edge * 255));
      const auto r = std::uint8_t(40 + 200 * x / side);
      const auto g = std::uint8_t(90 + 120 * y / side);
      const auto b = std::uint8_t(200 - 150 * (x + y) / (2 * side));
      iconpixels::setStraight(*bitmap, x, y, r, g, b, a);
    }
  return std::make_shared<IconPicture>(IconPicture{std::move(*bitmap), {}});
}

struct ElementSpec {
  const char* identifier;
  int side;
};

// Ten elements from 1024 down to 16 pixels: PNG types and the run-length ones with masks.
const std::vector<ElementSpec> kICNSSet{{"ic10", 1024}, {"ic14", 512}, {"ic09", 512}, {"ic13", 256},
                                        {"ic08", 256},  {"ic07", 128}, {"it32", 128}, {"ih32", 48},
                                        {"il32", 32},   {"is32", 16}};
// Three bitmap entries and a PNG one.
const std::vector<ElementSpec> kICOSet{{"256", 256}, {"48", 48}, {"32", 32}, {"16", 16}};

// Pictures are made once per size and shared; writers never change them.
std::vector<std::pair<std::string, IconPicturePtr>> pictures(const std::vector<ElementSpec>& set) {
  std::vector<std::pair<std::string, IconPicturePtr>> out;
  for (const ElementSpec& e : set)
    out.emplace_back(e.identifier, makeArtwork(e.side));
  return out;
}

Bytes writeFile(const std::vector<std::pair<std::string, IconPicturePtr>>& set, bool icns) {
  iconWriter writer;
  for (const auto& [identifier, picture] : set)
    writer.setPicture(identifier, picture);
  return icns ? writer.createICNSData() : writer.createICOData();
}

void readAndDecode(benchmark::State& state, bool icns) {
  const auto set = pictures(icns ? kICNSSet : kICOSet);
  const Bytes file = writeFile(set, icns);
  std::size_t decoded = 0;
  for (auto _ : state) {
    std::vector<std::string> errors;
    const auto reader =
        icns ? iconReader::readICNSData(file, errors) : iconReader::readICOData(file, errors);
    if (!reader || reader->count() != set.size()) {
      state.SkipWithError("the written file does not read back");
      return;
    }
    for (const IconElementPtr& element : reader->elements) {
      const IconPicturePtr picture = IconIO::pictureValue(*element);
      benchmark::DoNotOptimize(picture.get());
      decoded += picture ? 1 : 0;
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
  state.SetItemsProcessed(std::int64_t(decoded));
  state.counters["file_bytes"] = double(file.size());
}

void write(benchmark::State& state, bool icns) {
  const auto set = pictures(icns ? kICNSSet : kICOSet);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const Bytes file = writeFile(set, icns);
    benchmark::DoNotOptimize(file.data());
    bytes += std::int64_t(file.size());
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(set.size()));
}

void BM_ReadICNSTenElements(benchmark::State& state) {
  readAndDecode(state, true);
}
void BM_ReadICOFourEntries(benchmark::State& state) {
  readAndDecode(state, false);
}
void BM_WriteICNSTenElements(benchmark::State& state) {
  write(state, true);
}
void BM_WriteICOFourEntries(benchmark::State& state) {
  write(state, false);
}

BENCHMARK(BM_ReadICNSTenElements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadICOFourEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteICNSTenElements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteICOFourEntries)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
