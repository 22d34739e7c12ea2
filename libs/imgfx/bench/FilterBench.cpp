// The expression path and a built-in filter on a 1024 x 1024 picture. tools/bench.sh runs
// ImageMagick's -fx with the same expression beside it.
#include "libs/imgfx/FilterRecord.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Handed to user_filter as a tagRECT, which copies its 16 bytes into left, top, right and bottom,
// so the order and width of these fields must stay.
struct Rect {
    int32_t left, top, right, bottom;
};

// Times whole calls of user_filter, so an expression record has its four formulas parsed in each
// iteration too. The mask of 255 at scale 1.0 makes store_row copy pixels without blending.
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
    // Items are pixels, 1048576 for each iteration.
    state.SetItemsProcessed(state.iterations() * n * n);
}

void ExpressionNegate(benchmark::State& state)
{
    USER_FILTER_VALS rec{};
    std::strcpy(rec.data.formula[0], "255-r");
    std::strcpy(rec.data.formula[1], "255-g");
    std::strcpy(rec.data.formula[2], "255-b");
    // Alpha needs a formula too: the parser refuses an empty one, and user_filter would return
    // without drawing.
    std::strcpy(rec.data.formula[3], "a");
    run(state, rec);
}

// Reads 8 pixels to the right. Near the edge the column is clamped, so x = 1020 reads column 1023.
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

namespace {

// ImageMagick's -fx with the same expressions on a 1024 x 1024 PNG (reading and writing the
// files included), when it is installed.
void TimeMagick()
{
    if (!std::filesystem::exists("/usr/bin/convert")) {
        std::printf("ImageMagick is not installed: no peer figures\n");
        return;
    }
    auto dir = std::filesystem::temp_directory_path() / "qv_imgfx_bench";
    std::filesystem::create_directories(dir);
    std::string in = (dir / "in.png").string(), out = (dir / "out.png").string();
    if (std::system(("/usr/bin/convert -size 1024x1024 gradient:red-blue -swirl 90 " + in).c_str()) != 0)
        return;
    // 1-u negates and p[8,0] reads the pixel 8 to the right, as the two expression benchmarks do.
    // The single quotes below keep the shell from expanding the brackets.
    for (const char* fx : {"1-u", "p[8,0]"}) {
        auto start = std::chrono::steady_clock::now();
        int rc = std::system(("/usr/bin/convert " + in + " -fx '" + fx + "' " + out).c_str());
        // Wall-clock time of the whole command, process start included; a failed run still prints
        // its time, marked as failed.
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("ImageMagick -fx %-8s %8.1f ms%s\n", fx, ms, rc ? " (failed)" : "");
    }
    std::filesystem::remove_all(dir);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nThe same expressions through ImageMagick:\n");
    TimeMagick();
    return 0;
}
