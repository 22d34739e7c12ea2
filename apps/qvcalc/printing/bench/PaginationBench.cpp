// Paginating 65,536 rows of 10 columns into the page list and looking every page up, and the
// auto-filter's value list over 65,536 rows.
#include "apps/qvcalc/datadlg/FilterValues.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "platform/win/Utf.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct Book {
    CSWorkbook* book = new CSWorkbook;
    CSDoc& sheet;
    Book() : sheet(*book->GetActiveSheet())
    {
        for (int r = 0; r < 65536; ++r)
            for (int c = 0; c < 10; ++c)
                sheet.SetCellText(c, r, qvwin::FromUtf8(c == 0 ? "City " + std::to_string(r % 500) : std::to_string(r + c)));
    }
    ~Book() { book->OnCloseDocument(); }
};

Book& Shared()
{
    static Book b;
    return b;
}

void PaginateAndLookUpEveryPage(benchmark::State& state)
{
    CSDoc& sheet = Shared().sheet;
    size_t pages = 0;
    for (auto _ : state) {
        sheet.GetRepaginator().Invalidate();
        std::vector<DWORD> job;
        pages = size_t(sheet.PaginateForPrint(job, false));
        for (size_t i = 1; i <= pages; ++i)
            benchmark::DoNotOptimize(sheet.GetPrintPageRange(int(i)));
    }
    state.counters["pages"] = double(pages);
}

void FilterValueListOf65536Rows(benchmark::State& state)
{
    CSDoc& sheet = Shared().sheet;
    size_t entries = 0;
    for (auto _ : state)
        entries = CollectFilterListEntries(sheet, 0, 0).items.size();
    state.counters["entries"] = double(entries);
}

} // namespace

BENCHMARK(PaginateAndLookUpEveryPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FilterValueListOf65536Rows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
