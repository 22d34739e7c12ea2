// Exporting and importing sheets of 6,250 and 25,000 rows by 16 columns (100,000 and 400,000
// cells: numbers, texts and texts that need quotes; 62,500 rows, a million cells, in place of the
// second with QV_BENCH_FULL) as CSV. Afterwards bench/compare.py times
// Python's csv module (and /usr/bin/ssconvert) on the same work: the file our export wrote of each sheet.
#include "apps/qvcalc/exchange/text/TextExchange.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/win/Utf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <unistd.h>

namespace {

// Rows.
const int kSizes[] = {6250, [] {
                          const char* full = std::getenv("QV_BENCH_FULL");
                          return full && *full == '1' ? 62500 : 25000;
                      }()};
constexpr int kColumns = 16;

std::string Path(int rows)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/qvcalc-bench-" + std::to_string(getpid()) + "-" +
           std::to_string(rows) + ".csv";
}

CSWorkbook* Build(int kRows)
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

// Each size's workbook, built once: the library calls a benchmark several times while it finds
// its iteration count, and building took longer than the timed work.
CSWorkbook& Book(int rows)
{
    static std::map<int, CSWorkbook*> books;
    CSWorkbook*& wb = books[rows];
    if (!wb)
        wb = Build(rows);
    return *wb;
}

// Each size's file as our export writes it, written once (the import's and the peers' input);
// empty when the export failed.
const std::string& File(int rows)
{
    static std::map<int, std::string> files;
    auto it = files.find(rows);
    if (it == files.end()) {
        std::string path = Path(rows);
        CSTextExchange95 x(*Book(rows).GetSheet(0));
        if (!x.ExportTextFile(CSTextExchange::kComma, qvwin::TextEncoding::Ansi, qvwin::FromUtf8(path)))
            path.clear();
        it = files.emplace(rows, path).first;
    }
    return it->second;
}

void ExportCsv(benchmark::State& state)
{
    const int kRows = int(state.range(0));
    CSWorkbook& wb = Book(kRows);
    const std::string path = Path(kRows) + ".out";
    for (auto _ : state) {
        CSTextExchange95 x(*wb.GetSheet(0));
        benchmark::DoNotOptimize(x.ExportTextFile(CSTextExchange::kComma, qvwin::TextEncoding::Ansi, qvwin::FromUtf8(path)));
    }
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
    std::remove(path.c_str());
}

void ImportCsv(benchmark::State& state)
{
    const int kRows = int(state.range(0));
    const std::string& path = File(kRows);
    if (path.empty()) {
        state.SkipWithError("the export failed");
        return;
    }
    for (auto _ : state) {
        auto* in = new CSWorkbook;
        CSTextExchange95 x(*in->GetSheet(0));
        CSTextImportResult result;
        benchmark::DoNotOptimize(x.ImportTextFile(CSTextExchange::kComma, qvwin::FromUtf8(path), result));
        state.PauseTiming();
        in->OnCloseDocument();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

} // namespace

BENCHMARK(ExportCsv)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond);
BENCHMARK(ImportCsv)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The peers on each size's file as our export writes it.
    int failed = 0;
    for (int rows : kSizes) {
        const std::string path = File(rows);
        Book(rows).OnCloseDocument();
        if (path.empty()) {
            std::fprintf(stderr, "the export of %d rows failed: no file for the peers\n", rows);
            failed = 1;
            continue;
        }
        const std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/apps/qvcalc/exchange/text/bench/compare.py " +
                                std::to_string(rows) + " '" + path + "'";
        std::fflush(stdout);
        if (std::system(cmd.c_str()) != 0)
            failed = 1;
        std::remove(path.c_str());
    }
    return failed;
}
