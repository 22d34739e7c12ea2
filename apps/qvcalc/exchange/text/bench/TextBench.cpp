// Exporting and importing a sheet of 62,500 rows by 16 columns (1,000,000 cells: numbers, texts
// and texts that need quotes) as CSV. bench/compare.py times Python's csv module and ssconvert on
// the same file beside this binary.
#include "apps/qvcalc/exchange/text/TextExchange.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/win/Utf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

constexpr int kRows = 62500;
constexpr int kColumns = 16;

std::string Path()
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/qvcalc-bench-" + std::to_string(getpid()) + ".csv";
}

CSWorkbook* Build()
{
    auto* wb = new CSWorkbook;
    CSDoc& s = *wb->GetSheet(0);
    cells::CTX& ctx = *s.ctx();
    s.BeginSession();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            CSCell* cell = s.GetOrCreateCell(WORD(r), BYTE(c));
            CCCellValue v;
            if (c % 8 == 3)
                v.SetText(u"text " + std::u16string(1, char16_t(u'a' + (r + c) % 26)));
            else if (c % 8 == 7)
                v.SetText(u"a, \"quoted\" text");
            else
                v.Set(r * 16.0 + c + 0.25);
            cell->SetValue(ctx, v);
        }
    s.EndSession();
    return wb;
}

void ExportCsv(benchmark::State& state)
{
    CSWorkbook* wb = Build();
    const std::string path = Path();
    for (auto _ : state) {
        CSTextExchange95 x(*wb->GetSheet(0));
        benchmark::DoNotOptimize(x.ExportTextFile(CSTextExchange::kComma, false, qvwin::FromUtf8(path)));
    }
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
    std::remove(path.c_str());
    wb->OnCloseDocument();
}

void ImportCsv(benchmark::State& state)
{
    CSWorkbook* wb = Build();
    const std::string path = Path();
    {
        CSTextExchange95 x(*wb->GetSheet(0));
        x.ExportTextFile(CSTextExchange::kComma, false, qvwin::FromUtf8(path));
    }
    wb->OnCloseDocument();
    for (auto _ : state) {
        auto* in = new CSWorkbook;
        CSTextExchange95 x(*in->GetSheet(0));
        CSTextImportResult result;
        benchmark::DoNotOptimize(x.ImportTextFile(CSTextExchange::kComma, false, qvwin::FromUtf8(path), result));
        state.PauseTiming();
        in->OnCloseDocument();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(ExportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
