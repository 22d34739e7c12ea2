// The expression path and a built-in filter on a 1024 x 1024 picture. tools/bench.sh runs
// ImageMagick's -fx with the same expression beside it.
#include "libs/imgfx/FilterRecord.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct Rect {
    int32_t left, top, right, bottom;
};

void run(benchmark::State& state, USER_FILTER_VALS record)
{
    const int32_t n = 1024;
    std::vector<uint8_t> src(size_t(n) * n * 4), dst(src.size()), mask(size_t(n) * n, 255);
    for (size_t k = 0; k < src.size(); ++k)
        src[k] = uint8_t(k * 7);
    Rect rect{0, 0, n, n};
    for (auto _ : state) {
        user_filter(src.data(), dst.data(), n, n, record, 0, reinterpret_cast<const tagRECT&>(rect), mask.data(),
                    1.0, n, n);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

void ExpressionNegate(benchmark::State& state)
{
    USER_FILTER_VALS rec{};
    std::strcpy(rec.data.formula[0], "255-r");
    std::strcpy(rec.data.formula[1], "255-g");
    std::strcpy(rec.data.formula[2], "255-b");
    std::strcpy(rec.data.formula[3], "a");
    run(state, rec);
}

void ExpressionShift(benchmark::State& state)
{
    USER_FILTER_VALS rec{};
    for (int z = 0; z < 3; ++z)
        std::strcpy(rec.data.formula[z], "src(x+8,y,z)");
    std::strcpy(rec.data.formula[3], "a");
    run(state, rec);
}

void BuiltinSwirl(benchmark::State& state) { run(state, filter_swirl_distortion); }

} // namespace

BENCHMARK(ExpressionNegate)->Unit(benchmark::kMillisecond);
BENCHMARK(ExpressionShift)->Unit(benchmark::kMillisecond);
BENCHMARK(BuiltinSwirl)->Unit(benchmark::kMillisecond);
