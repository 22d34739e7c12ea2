// Stepping 100 000 records of a generated file through the running database table, value by
// value and record by record; afterwards the sqlite3 program reads the same rows and its time
// is printed beside.
#include "libs/qvcore/database/QVDBManager.h"
#include "platform/mfc/Array.h"
#include "support/qvcells/CellValue.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kRecords = 100000;

std::string BenchFile()
{
    const char* dir = std::getenv("QV_BENCH_DIR");
    return std::string(dir && *dir ? dir : std::filesystem::temp_directory_path().c_str()) + "/qv_running_bench.db";
}

void MakeFile()
{
    std::filesystem::remove(BenchFile());
    const std::string cmd = "/usr/bin/sqlite3 '" + BenchFile() +
                            "' \"CREATE TABLE T(Name TEXT, Amount REAL, City TEXT); WITH RECURSIVE n(i) AS "
                            "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(kRecords) +
                            ") INSERT INTO T SELECT 'name' || i, i * 1.5, 'city' || (i % 97) FROM n;\"";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "sqlite3 could not make the file\n");
}

CCRemoteRef Ref()
{
    const std::string p = BenchFile();
    return CCRemoteRef(std::u16string(p.begin(), p.end()), u"T");
}

void BM_StepRecords(benchmark::State& state)
{
    CQVDBManager manager;
    CCRemoteRef ref = Ref();
    for (auto _ : state) {
        WORD h = manager.DoRemoteOpenRef(&ref);
        CPtrArray values;
        int n = 0;
        while (manager.DoRemoteGetNextRecord(&ref, h, values)) {
            ++n;
            FreeValueArray(values);
        }
        if (n != kRecords)
            state.SkipWithError("wrong record count");
        manager.EndDBSession(); // reopened each round
    }
}
BENCHMARK(BM_StepRecords)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_StepValues(benchmark::State& state)
{
    CQVDBManager manager;
    CCRemoteRef ref = Ref();
    for (auto _ : state) {
        WORD h = manager.DoRemoteOpenRef(&ref);
        CCCellValue v;
        int n = 0;
        while (manager.OnRemoteNextValue(&ref, h, v))
            ++n;
        benchmark::DoNotOptimize(n);
        manager.EndDBSession();
    }
}
BENCHMARK(BM_StepValues)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::filesystem::exists("/usr/bin/sqlite3")) {
        std::printf("/usr/bin/sqlite3 is not installed: nothing to compare\n");
        return 0;
    }
    MakeFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto start = std::chrono::steady_clock::now();
    const std::string cmd = "/usr/bin/sqlite3 '" + BenchFile() + "' 'SELECT * FROM T' > /dev/null";
    const int rc = std::system(cmd.c_str());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("sqlite3 program, the same %d rows: %.1f ms%s\n", kRecords, ms, rc == 0 ? "" : " (failed)");
    std::filesystem::remove(BenchFile());
    return 0;
}
