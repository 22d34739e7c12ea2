// The program's start (the language library, the main frame with its ribbon, a new workbook with
// its sheet window) up to its first idle time.
#include "apps/qvcalc/application/SApp.h"
#include "libs/qvcore/bench/AppStartBench.h"

namespace {

void QvcalcStartsToFirstIdle(benchmark::State& state) { qvbench::StartsToFirstIdle<CSApp>(state, "qvc"); }

} // namespace

BENCHMARK(QvcalcStartsToFirstIdle)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
