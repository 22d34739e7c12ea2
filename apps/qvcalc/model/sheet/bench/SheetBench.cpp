// A sheet of a million cells (16 columns by 62,500 rows: numbers, texts and every tenth cell a
// formula): building it, formatting ten whole columns and a thousand cells, the format the whole
// sheet shares, copying 100,000
// cells as a native block and pasting them, and a 65,536-row fill series. Counters give the
// process's peak memory and the bytes each built cell adds. OpenpyxlBuild times python3-openpyxl
// building the same cells in the same run (skipped without it).
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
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
constexpr int kRows = 62500;

// A field of /proc/self/status in bytes (VmHWM peak, VmRSS now); 0 when unknown.
double StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::string(field).size() + 1) * 1024.0;
    return 0;
}

void Fill(CSDoc& s)
{
    cells::CTX& ctx = *s.ctx();
    s.BeginSession();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            CSCell* cell = s.GetOrCreateCell(WORD(r), BYTE(c));
            const int n = r * kColumns + c;
            if (n % 10 == 9) {
                cell->SetText(ctx, c ? u"=A1+1" : u"=B1*2");
            } else if (c % 4 == 3) {
                CCCellValue v;
                v.SetText(u"text " + std::u16string(1, char16_t(u'a' + n % 26)));
                cell->SetValue(ctx, v);
            } else {
                CCCellValue v;
                v.Set(n + 0.25);
                cell->SetValue(ctx, v);
            }
        }
    s.EndSession();
}

CSWorkbook* NewBook()
{
    auto* wb = new CSWorkbook;
    wb->MakeFormatTablesCurrent();
    return wb;
}

void BuildMillionCells(benchmark::State& state)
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

// python3-openpyxl building the same cells (write_only mode, saved to a file).
void OpenpyxlBuild(benchmark::State& state)
{
    const char* dir = std::getenv("TMPDIR");
    const std::string base = std::string(dir && *dir ? dir : "/tmp") + "/qvcalc-sheetbench";
    const std::string script = base + ".py", out = base + ".xlsx";
    std::ofstream(script) << "import sys, openpyxl\n"
                             "wb = openpyxl.Workbook(write_only=True)\n"
                             "ws = wb.create_sheet()\n"
                             "for r in range(62500):\n"
                             "    row = []\n"
                             "    for c in range(16):\n"
                             "        n = r * 16 + c\n"
                             "        if n % 10 == 9: row.append('=A1+1' if c else '=B1*2')\n"
                             "        elif c % 4 == 3: row.append('text ' + chr(97 + n % 26))\n"
                             "        else: row.append(n + 0.25)\n"
                             "    ws.append(row)\n"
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

BENCHMARK(BuildMillionCells)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FormatColumnsAndCells)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CommonFormatOfSheet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CopyPasteNativeBlock)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FillSeriesRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenpyxlBuild)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_MAIN();
