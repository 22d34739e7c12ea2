// A workbook of a million cells on 8 sheets (16 columns by 7,813 rows each, QV_BENCH_ROWS to
// change: numbers, texts and every tenth cell a formula) saved as .qzs, opened again and
// recalculated; counters give the process's peak memory and the file's size. Beside it in the
// same run the same cells as .xlsx (python3-openpyxl) and .xls (python3-xlwt, one file per
// sheet's worth within its row limit) opened, recalculated and saved by `ssconvert --recalc`
// and by LibreOffice's headless converter, less the same for an empty workbook.
#include "apps/qvcalc/bench/BenchSupport.h"
#include "platform/win/Utf.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

constexpr int kSheets = 8;
constexpr int kColumns = 16;
// Rows per sheet: QV_BENCH_ROWS, by default 7,813 (8 × 16 × 7,813 = 1,000,064 cells).
int Rows()
{
    static const int rows = [] {
        const char* r = std::getenv("QV_BENCH_ROWS");
        const int n = r ? std::atoi(r) : 7813;
        return n < 10 ? 10 : n > 65536 ? 65536 : n;
    }();
    return rows;
}

using calcbench::Folder;
using calcbench::NewBook;
using calcbench::Path;
using calcbench::Seconds;
using calcbench::StatusBytes;

CSWorkbook* Build()
{
    CSWorkbook* wb = NewBook(kSheets);
    for (int i = 0; i < kSheets; ++i)
        calcbench::FillGrid(*wb->GetSheet(i), kColumns, Rows());
    return wb;
}

// Our file of the workbook, written once for the readers.
const std::string& OurFile()
{
    static const std::string path = [] {
        const std::string p = Path("ours.qzs");
        CSWorkbook* wb = Build();
        if (!wb->OnSaveDocument(qvwin::FromUtf8(p).c_str()))
            std::fprintf(stderr, "the workbook was not saved\n");
        wb->OnCloseDocument();
        return p;
    }();
    return path;
}

void Counters(benchmark::State& state, const std::string& file)
{
    state.counters["peak_MB"] = StatusBytes("VmHWM:") / 1e6;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    state.counters["file_MB"] = ec ? 0 : double(size) / 1e6;
    state.counters["bytes_per_cell"] = ec ? 0 : double(size) / (double(kSheets) * kColumns * Rows());
    state.SetItemsProcessed(state.iterations() * kSheets * kColumns * Rows());
}

void SaveMillionCells(benchmark::State& state)
{
    CSWorkbook* wb = Build();
    const std::string path = Path("save.qzs");
    for (auto _ : state)
        benchmark::DoNotOptimize(wb->OnSaveDocument(qvwin::FromUtf8(path).c_str()));
    Counters(state, path);
    wb->OnCloseDocument();
}

void OpenMillionCells(benchmark::State& state)
{
    const std::string& path = OurFile();
    for (auto _ : state) {
        CSWorkbook* wb = NewBook(1);
        benchmark::DoNotOptimize(wb->OnOpenDocument(qvwin::FromUtf8(path).c_str()));
        state.PauseTiming();
        wb->OnCloseDocument();
        state.ResumeTiming();
    }
    Counters(state, path);
}

void RecalculateMillionCells(benchmark::State& state)
{
    CSWorkbook* wb = NewBook(1);
    if (!wb->OnOpenDocument(qvwin::FromUtf8(OurFile()).c_str())) {
        state.SkipWithError("the workbook did not open");
        wb->OnCloseDocument();
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < wb->GetSheetCount(); ++i)
            wb->GetSheet(i)->RecalculateAll();
    Counters(state, OurFile());
    wb->OnCloseDocument();
}

// Writes the same cells as .xlsx (openpyxl) and as .xls (xlwt); an argument "empty" writes
// empty workbooks of one sheet. The grid's value function is put in front of it.
constexpr const char* kMake = R"py(
import sys
out, sheets, rows, cols = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), 16
empty = len(sys.argv) > 4
import openpyxl, xlwt
wb = openpyxl.Workbook()
wb.remove(wb.active)
xb = xlwt.Workbook()
for s in range(1 if empty else sheets):
    ws = wb.create_sheet('Sheet%d' % (s + 1))
    xs = xb.add_sheet('Sheet%d' % (s + 1))
    if empty:
        continue
    for r in range(rows):
        ws.append([value(r, c, cols) for c in range(cols)])
        for c in range(cols):
            v = value(r, c, cols)
            if isinstance(v, str) and v.startswith('='):
                xs.write(r, c, xlwt.Formula(v[1:]))
            else:
                xs.write(r, c, v)
wb.save(out + '.xlsx')
xb.save(out + '.xls')
)py";

// The peers' files, made once: false when python3-openpyxl or python3-xlwt is missing.
bool PeerFiles()
{
    static const bool made = [] {
        if (access("/usr/bin/python3", X_OK) != 0)
            return false;
        const std::string script = Path("make.py");
        std::ofstream(script) << calcbench::kPythonGridValue << kMake;
        const std::string base = "/usr/bin/python3 '" + script + "' '";
        const std::string tail = "' " + std::to_string(kSheets) + " " + std::to_string(Rows());
        return std::system((base + Path("peer") + tail + " >/dev/null 2>&1").c_str()) == 0 &&
               std::system((base + Path("empty") + tail + " empty >/dev/null 2>&1").c_str()) == 0;
    }();
    return made;
}

// One peer's open, recalculation and save of a file less the same for the empty workbook.
void PeerRun(benchmark::State& state, const char* program, const char* extension,
             std::string (*command)(const std::string& in))
{
    if (access(program, X_OK) != 0) {
        state.SkipWithError((std::string("no ") + program).c_str());
        return;
    }
    if (!PeerFiles()) {
        state.SkipWithError("python3-openpyxl or python3-xlwt is missing or failed");
        return;
    }
    const std::string full = Path("peer") + extension, empty = Path("empty") + extension;
    Seconds(command(empty)); // a first run makes the peer's profile
    const double base = Seconds(command(empty));
    for (auto _ : state)
        state.SetIterationTime(std::max(0.0, Seconds(command(full)) - base));
    Counters(state, full);
}

std::string Ssconvert(const std::string& in)
{
    return "/usr/bin/ssconvert --recalc '" + in + "' '" + in + ".out.gnumeric' >/dev/null 2>&1";
}

std::string Soffice(const std::string& in)
{
    return "cd '" + Folder().string() + "' && /usr/bin/soffice -env:UserInstallation=file://" + Path("profile") +
           " --headless --norestore --convert-to ods --outdir out '" + in + "' >/dev/null 2>&1";
}

void SsconvertXlsx(benchmark::State& state)
{
    PeerRun(state, "/usr/bin/ssconvert", ".xlsx", Ssconvert);
}

void SsconvertXls(benchmark::State& state)
{
    PeerRun(state, "/usr/bin/ssconvert", ".xls", Ssconvert);
}

void SofficeXlsx(benchmark::State& state)
{
    PeerRun(state, "/usr/bin/soffice", ".xlsx", Soffice);
}

void SofficeXls(benchmark::State& state)
{
    PeerRun(state, "/usr/bin/soffice", ".xls", Soffice);
}

} // namespace

BENCHMARK(SaveMillionCells)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OpenMillionCells)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(RecalculateMillionCells)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SsconvertXlsx)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(SsconvertXls)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(SofficeXlsx)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(SofficeXls)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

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
