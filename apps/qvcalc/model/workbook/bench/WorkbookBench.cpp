// A workbook of a million cells on 8 sheets (16 columns by 7,813 rows each: numbers, texts and
// every tenth cell a formula) saved as .qzs, opened again and recalculated; counters give the
// process's peak memory and the file's size. Beside it in the same run the same cells as .xlsx
// (python3-openpyxl) and .xls (python3-xlwt, one file per sheet's worth within its row limit)
// opened, recalculated and saved by `ssconvert --recalc` and by LibreOffice's headless
// converter, less the same for an empty workbook.
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/win/Utf.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

constexpr int kSheets = 8;
constexpr int kColumns = 16;
constexpr int kRows = 7813; // 8 × 16 × 7,813 = 1,000,064 cells

std::filesystem::path Folder()
{
    static const std::filesystem::path dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        auto d = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("qvcalc-book-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

std::string Path(const char* name)
{
    return (Folder() / name).string();
}

// A field of /proc/self/status in bytes (VmHWM peak); 0 when unknown.
double StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::string(field).size() + 1) * 1024.0;
    return 0;
}

CSWorkbook* NewBook(int sheets)
{
    CSAppSettings::Get().worksheetCount = sheets;
    auto* wb = new CSWorkbook;
    wb->MakeFormatTablesCurrent();
    return wb;
}

// The cells the peers' script makes too: a formula every tenth cell (the cell to its left, or
// the next column's first cell, times two), a text every fourth column, numbers elsewhere.
void Fill(CSDoc& s)
{
    cells::CTX& ctx = *s.ctx();
    s.BeginSession();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            CSCell* cell = s.GetOrCreateCell(WORD(r), BYTE(c));
            const int n = r * kColumns + c;
            if (n % 10 == 9) {
                const std::string row = std::to_string(r + 1);
                const std::u16string ref = c ? std::u16string(1, char16_t(u'A' + c - 1)) : u"B";
                const std::u16string formula = u"=" + ref + std::u16string(row.begin(), row.end()) + u"*2";
                cell->SetText(ctx, formula.c_str());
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

CSWorkbook* Build()
{
    CSWorkbook* wb = NewBook(kSheets);
    for (int i = 0; i < kSheets; ++i)
        Fill(*wb->GetSheet(i));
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
    state.counters["bytes_per_cell"] = ec ? 0 : double(size) / (double(kSheets) * kColumns * kRows);
    state.SetItemsProcessed(state.iterations() * kSheets * kColumns * kRows);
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
// empty workbooks of one sheet.
constexpr const char* kMake = R"py(
import sys
out, sheets, rows, cols = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), 16
empty = len(sys.argv) > 4
import openpyxl, xlwt
def value(r, c):
    n = r * cols + c
    if n % 10 == 9:
        return '=%s%d*2' % (chr(64 + c) if c else 'B', r + 1)
    if c % 4 == 3:
        return 'text ' + chr(97 + n % 26)
    return n + 0.25
wb = openpyxl.Workbook()
wb.remove(wb.active)
xb = xlwt.Workbook()
for s in range(1 if empty else sheets):
    ws = wb.create_sheet('Sheet%d' % (s + 1))
    xs = xb.add_sheet('Sheet%d' % (s + 1))
    if empty:
        continue
    for r in range(rows):
        ws.append([value(r, c) for c in range(cols)])
        for c in range(cols):
            v = value(r, c)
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
        std::ofstream(script) << kMake;
        const std::string base = "/usr/bin/python3 '" + script + "' '";
        const std::string tail = "' " + std::to_string(kSheets) + " " + std::to_string(kRows);
        return std::system((base + Path("peer") + tail + " >/dev/null 2>&1").c_str()) == 0 &&
               std::system((base + Path("empty") + tail + " empty >/dev/null 2>&1").c_str()) == 0;
    }();
    return made;
}

double Seconds(const std::string& cmd)
{
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(cmd.c_str());
    benchmark::DoNotOptimize(rc);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    return 0;
}
