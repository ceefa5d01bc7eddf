// The main of the benchmarks that open documents or pictures: the core's services first, as in
// every program.
#include "engine/coreServices.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
  installCoreServices();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
