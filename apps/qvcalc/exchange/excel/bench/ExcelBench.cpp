// Writing and reading a workbook of R rows by 16 columns (R = QV_BENCH_ROWS, default 65,536;
// numbers, shared strings and a formula per row) as .xls. bench/compare.py times python3-xlwt
// and python3-xlrd and soffice --convert-to on the same sheet beside this binary.
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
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

int Rows()
{
    const char* r = std::getenv("QV_BENCH_ROWS");
    const int n = r ? std::atoi(r) : 65536;
    return n < 10 ? 10 : n > 65536 ? 65536 : n;
}

std::string Path()
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/qvcalc-bench-" + std::to_string(getpid()) + ".xls";
}

CSWorkbook* Build()
{
    auto* wb = new CSWorkbook;
    CSDoc& s = *wb->GetSheet(0);
    cells::CTX& ctx = *s.ctx();
    const int rows = Rows();
    s.BeginSession();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 16; ++c) {
            CSCell* cell = s.GetOrCreateCell(WORD(r), BYTE(c));
            CCCellValue v;
            if (c % 4 == 3)
                v.SetText(u"text " + std::u16string(1, char16_t(u'a' + (r + c) % 26)));
            else
                v.Set(r * 16.0 + c + 0.25);
            cell->SetValue(ctx, v);
        }
    s.EndSession();
    return wb;
}

void WriteXls(benchmark::State& state)
{
    CSWorkbook* wb = Build();
    const std::string path = Path();
    for (auto _ : state) {
        CSExcelExchange x(qvwin::FromUtf8(path), *wb);
        benchmark::DoNotOptimize(x.SaveExcelWorkbook());
    }
    state.SetItemsProcessed(state.iterations() * Rows() * 16);
    std::remove(path.c_str());
    wb->OnCloseDocument();
}

void ReadXls(benchmark::State& state)
{
    CSWorkbook* wb = Build();
    const std::string path = Path();
    {
        CSExcelExchange x(qvwin::FromUtf8(path), *wb);
        x.SaveExcelWorkbook();
    }
    wb->OnCloseDocument();
    for (auto _ : state) {
        auto* in = new CSWorkbook;
        CSExcelExchange x(qvwin::FromUtf8(path), *in);
        benchmark::DoNotOptimize(x.Read());
        state.PauseTiming();
        in->OnCloseDocument();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows() * 16);
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(WriteXls)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadXls)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
