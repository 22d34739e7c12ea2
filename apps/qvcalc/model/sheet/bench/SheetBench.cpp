// A sheet of 100,000 cells (16 columns by 6,250 rows; a million, 62,500 rows, with QV_BENCH_FULL:
// numbers, texts and every tenth cell a formula): building it, formatting ten whole columns and a
// thousand cells, the format the whole sheet shares, copying 100,000 cells as a native block and
// pasting them, and a 65,536-row fill series. Counters give the process's peak memory and the bytes
// each built cell adds. OpenpyxlBuild times python3-openpyxl building the same cells in the same
// run (skipped without it).
#include "apps/qvcalc/bench/BenchSupport.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kColumns = 16;
// 100,000 cells; a million (62,500 rows) with QV_BENCH_FULL (tools/bench.sh --full).
const int kRows = [] {
    const char* full = std::getenv("QV_BENCH_FULL");
    return full && *full == '1' ? 62500 : 6250;
}();

using calcbench::NewBook;
using calcbench::StatusBytes;

void Fill(CSDoc& s)
{
    calcbench::FillGrid(s, kColumns, kRows);
}

void BuildCells(benchmark::State& state)
{
    double perCell = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CSWorkbook* wb = NewBook();
        const double before = StatusBytes("VmRSS:");
        state.ResumeTiming();
        Fill(*wb->GetSheet(0));
        state.PauseTiming();
        perCell = (StatusBytes("VmRSS:") - before) / (kColumns * double(kRows));
        wb->OnCloseDocument();
        state.ResumeTiming();
    }
    state.counters["bytes_per_cell"] = perCell;
    state.counters["peak_MB"] = StatusBytes("VmHWM:") / 1048576.0;
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

void FormatColumnsAndCells(benchmark::State& state)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Fill(s);
    CSFormat bold;
    bold.Record().SetBold(true);
    for (auto _ : state) {
        for (int c = 0; c < 10; ++c)
            s.CSViewTable::ApplyFormatToRange({c, 0, c, s.GetLastRow()}, bold, nullptr);
        s.CSViewTable::ApplyFormatToRange({12, 0, 12, 999}, bold, nullptr);
    }
    state.counters["peak_MB"] = StatusBytes("VmHWM:") / 1048576.0;
    wb->OnCloseDocument();
}

void CommonFormatOfSheet(benchmark::State& state)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Fill(s);
    CSFormat bold;
    bold.Record().SetBold(true);
    for (int c = 0; c < 10; ++c)
        s.CSViewTable::ApplyFormatToRange({c, 0, c, s.GetLastRow()}, bold, nullptr);
    CSRangeNode all(&s, CSRange{0, 0, s.GetLastColumn(), s.GetLastRow()});
    for (auto _ : state) {
        CSFormat common;
        DWORD mask = 0;
        s.GetCommonFormat(all, common, mask);
        benchmark::DoNotOptimize(mask);
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
    wb->OnCloseDocument();
}

void CopyPasteNativeBlock(benchmark::State& state)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Fill(s);
    CSCellTransfer t;
    t.source = {0, 0, 15, 6249}; // 100,000 cells
    size_t bytes = 0;
    for (auto _ : state) {
        CMemFile file(1 << 20);
        {
            CArchive ar(&file, CArchive::store);
            s.WriteRangeNative(ar, t);
            ar.Close();
        }
        bytes = size_t(file.GetLength());
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        CSCellTransfer in;
        // Beside the filled columns: clearing filled cells costs the engine's recalculation
        // queue a search per cell, which this figure leaves out.
        in.target = {16, 0, 16, 0};
        benchmark::DoNotOptimize(s.ReadRangeNative(ar, in));
    }
    state.counters["block_bytes_per_cell"] = double(bytes) / 100000.0;
    state.counters["peak_MB"] = StatusBytes("VmHWM:") / 1048576.0;
    state.SetItemsProcessed(state.iterations() * 100000);
    wb->OnCloseDocument();
}

void FillSeriesRows(benchmark::State& state)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    CSFillSeries series;
    series.start.Set(1.0);
    series.step.Set(2.0);
    series.direction = CSFILL_DOWN;
    for (auto _ : state)
        s.CSDataTable::FillSeries({0, 0, 0, 65535}, series);
    state.counters["peak_MB"] = StatusBytes("VmHWM:") / 1048576.0;
    state.SetItemsProcessed(state.iterations() * 65536);
    wb->OnCloseDocument();
}

// python3-openpyxl building the same cells (write_only mode, saved to a file). The script is not
// named after the module: Python would find the script first and import it.
void OpenpyxlBuild(benchmark::State& state)
{
    const std::string script = calcbench::Path("qv_sheet_bench_peer.py"), out = calcbench::Path("qv_sheet_bench_peer.xlsx");
    std::ofstream(script) << calcbench::kPythonGridValue
                          << "import sys, openpyxl\n"
                             "wb = openpyxl.Workbook(write_only=True)\n"
                             "ws = wb.create_sheet()\n"
                             "for r in range(" + std::to_string(kRows) + "):\n"
                             "    ws.append([value(r, c, 16) for c in range(16)])\n"
                             "wb.save(sys.argv[1])\n";
    if (std::system("/usr/bin/python3 -c 'import openpyxl' > /dev/null 2>&1") != 0) {
        state.SkipWithError("python3-openpyxl is missing");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int rc = std::system(("/usr/bin/python3 " + script + " " + out).c_str());
        const auto end = std::chrono::steady_clock::now();
        if (rc != 0) {
            state.SkipWithError("openpyxl failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    std::remove(script.c_str());
    std::remove(out.c_str());
}

} // namespace

BENCHMARK(BuildCells)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FormatColumnsAndCells)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CommonFormatOfSheet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CopyPasteNativeBlock)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FillSeriesRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenpyxlBuild)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    calcbench::RemoveFolder();
    return 0;
}
