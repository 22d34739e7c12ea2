// The program's start (the language library, the main frame with its ribbon, a new document) up
// to its first idle time.
#include "apps/qvwrite/application/WApp.h"
#include "libs/qvcore/bench/AppStartBench.h"

namespace {

void QvwriteStartsToFirstIdle(benchmark::State& state) { qvbench::StartsToFirstIdle<CWApp>(state, "qvw"); }

} // namespace

BENCHMARK(QvwriteStartsToFirstIdle)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
