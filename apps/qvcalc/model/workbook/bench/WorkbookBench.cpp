// A workbook of 50,000 and 100,000 cells on 8 sheets (16 columns, the argument's rows each;
// 250,000 and a million too with --full: numbers, texts and every tenth cell a formula) saved as
// .qzs, opened again and recalculated; counters give the process's peak memory and the file's
// size. Beside it in the same run the same cells as .xlsx (python3-openpyxl) and .xls
// (python3-xlwt, one file per sheet's worth within its row limit) opened, recalculated and saved
// by `ssconvert --recalc` and by LibreOffice's headless converter, less the same for an empty
// workbook.
#include "apps/qvcalc/bench/BenchSupport.h"
#include "platform/win/Utf.h"

#include "cmake/QvBenchPeer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

namespace {

constexpr int kSheets = 8;
constexpr int kColumns = 16;
// Rows per sheet, the benchmarks' argument: 391 and 782 (50,048 and 100,096 cells), with
// QV_BENCH_FULL (tools/bench.sh --full) also 1,954 and 7,813 (250,112 and 1,000,064 cells);
// QV_BENCH_ROWS runs that one size.
void Sizes(benchmark::internal::Benchmark* b)
{
    if (const char* r = std::getenv("QV_BENCH_ROWS")) {
        const int n = std::atoi(r);
        b->Arg(n < 10 ? 10 : n > 65536 ? 65536 : n);
        return;
    }
    b->Arg(391)->Arg(782);
    if (const char* full = std::getenv("QV_BENCH_FULL"); full && *full == '1')
        b->Arg(1954)->Arg(7813);
}

using calcbench::Folder;
using calcbench::NewBook;
using calcbench::Path;
using calcbench::Seconds;
using calcbench::StatusBytes;

CSWorkbook* Build(int rows)
{
    CSWorkbook* wb = NewBook(kSheets);
    for (int i = 0; i < kSheets; ++i)
        calcbench::FillGrid(*wb->GetSheet(i), kColumns, rows);
    return wb;
}

// Our file of the workbook of `rows` rows a sheet, written once for the readers.
const std::string& OurFile(int rows)
{
    static std::map<int, std::string> paths;
    auto [at, added] = paths.try_emplace(rows);
    if (added) {
        at->second = Path(("ours" + std::to_string(rows) + ".qzs").c_str());
        CSWorkbook* wb = Build(rows);
        if (!wb->OnSaveDocument(qvwin::FromUtf8(at->second).c_str()))
            std::fprintf(stderr, "the workbook was not saved\n");
        wb->OnCloseDocument();
    }
    return at->second;
}

void Counters(benchmark::State& state, const std::string& file)
{
    state.counters["peak_MB"] = StatusBytes("VmHWM:") / 1e6;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    state.counters["file_MB"] = ec ? 0 : double(size) / 1e6;
    const int rows = int(state.range(0));
    state.counters["bytes_per_cell"] = ec ? 0 : double(size) / (double(kSheets) * kColumns * rows);
    state.SetItemsProcessed(state.iterations() * kSheets * kColumns * rows);
}

void SaveCells(benchmark::State& state)
{
    CSWorkbook* wb = Build(int(state.range(0)));
    const std::string path = Path("save.qzs");
    for (auto _ : state)
        benchmark::DoNotOptimize(wb->OnSaveDocument(qvwin::FromUtf8(path).c_str()));
    Counters(state, path);
    wb->OnCloseDocument();
}

void OpenCells(benchmark::State& state)
{
    const std::string& path = OurFile(int(state.range(0)));
    for (auto _ : state) {
        CSWorkbook* wb = NewBook(1);
        benchmark::DoNotOptimize(wb->OnOpenDocument(qvwin::FromUtf8(path).c_str()));
        state.PauseTiming();
        wb->OnCloseDocument();
        state.ResumeTiming();
    }
    Counters(state, path);
}

void RecalculateCells(benchmark::State& state)
{
    CSWorkbook* wb = NewBook(1);
    if (!wb->OnOpenDocument(qvwin::FromUtf8(OurFile(int(state.range(0)))).c_str())) {
        state.SkipWithError("the workbook did not open");
        wb->OnCloseDocument();
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < wb->GetSheetCount(); ++i)
            wb->GetSheet(i)->RecalculateAll();
    Counters(state, OurFile(int(state.range(0))));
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

// The peers' files of `rows` rows a sheet ("peer<rows>"), made once: false when python3-openpyxl
// or python3-xlwt is missing.
bool PeerFiles(int rows)
{
    static std::map<int, bool> made;
    auto [at, added] = made.try_emplace(rows, false);
    if (added && access("/usr/bin/python3", X_OK) == 0) {
        const std::string script = Path("make.py");
        std::ofstream(script) << calcbench::kPythonGridValue << kMake;
        const std::string base = "/usr/bin/python3 '" + script + "' '";
        const std::string tail = "' " + std::to_string(kSheets) + " " + std::to_string(rows);
        at->second = std::system((base + Path(("peer" + std::to_string(rows)).c_str()) + tail + " >/dev/null 2>&1").c_str()) == 0 &&
                     std::system((base + Path(("empty" + std::to_string(rows)).c_str()) + tail + " empty >/dev/null 2>&1").c_str()) == 0;
    }
    return at->second;
}

// One peer's open, recalculation and save of a file less the same for the empty workbook.
void PeerRun(benchmark::State& state, const char* program, const char* extension,
             std::string (*command)(const std::string& in))
{
    if (access(program, X_OK) != 0) {
        state.SkipWithError((std::string("no ") + program).c_str());
        return;
    }
    const int rows = int(state.range(0));
    if (!PeerFiles(rows)) {
        state.SkipWithError("python3-openpyxl or python3-xlwt is missing or failed");
        return;
    }
    const std::string full = Path(("peer" + std::to_string(rows)).c_str()) + extension;
    // The empty workbook's run, once a peer and format whatever the size.
    static std::map<std::string, double> bases;
    const std::string key = std::string(program) + extension;
    if (!bases.count(key)) {
        const std::string empty = Path(("empty" + std::to_string(rows)).c_str()) + extension;
        if (std::string(program) != "/usr/bin/soffice" || !qvbench::SofficeProfileMade())
            Seconds(command(empty)); // a first run makes the peer's profile
        bases[key] = Seconds(command(empty));
    }
    const double base = bases[key];
    if (base < 0) {
        state.SkipWithError((std::string(program) + " failed on the empty workbook").c_str());
        return;
    }
    for (auto _ : state) {
        const double seconds = Seconds(command(full));
        if (seconds < 0) {
            state.SkipWithError((std::string(program) + " failed").c_str());
            break;
        }
        state.SetIterationTime(std::max(0.0, seconds - base));
    }
    Counters(state, full);
}

std::string Ssconvert(const std::string& in)
{
    return "/usr/bin/ssconvert --recalc '" + in + "' '" + in + ".out.gnumeric' >/dev/null 2>&1";
}

std::string Soffice(const std::string& in)
{
    return "cd '" + Folder().string() + "' && /usr/bin/soffice -env:UserInstallation=file://" +
           qvbench::SofficeProfile(Path("profile")) +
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

BENCHMARK(SaveCells)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OpenCells)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(RecalculateCells)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SsconvertXlsx)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(SsconvertXls)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(SofficeXlsx)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(SofficeXls)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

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
