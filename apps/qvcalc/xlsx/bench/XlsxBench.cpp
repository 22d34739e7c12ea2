// Writing and reading QV_BENCH_CELLS cells (100,000, with QV_BENCH_FULL 1,000,000: numbers, shared strings, formulas,
// about 100 styles) through the xlsx route, and beside it python3-openpyxl writing (write-only)
// and reading (read-only) and libxlsxwriter writing the same shape in the same run. Peak memory
// is the process's; our read runs in a process of its own, so its peak is the read's alone. Rows
// of 10 columns, or as many more columns as the sheet's 65,536 rows need
// (every tenth column a formula, as the first ten go).
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/xlsx/OOXMLContext.h"
#include "platform/win/Utf.h"

#include <benchmark/benchmark.h>
#ifdef QV_BENCH_XLSXWRITER
#include <xlsxwriter.h>
#endif

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

int Cells()
{
    const char* n = std::getenv("QV_BENCH_CELLS");
    const char* full = std::getenv("QV_BENCH_FULL");
    return n ? std::max(100, std::atoi(n)) : full && *full == '1' ? 1000000 : 100000;
}

// Columns a row: 10, or more where 65,536 rows of 10 would not hold the cells.
int Columns()
{
    return std::max(10, (Cells() + 65535) / 65536);
}

int Rows()
{
    return Cells() / Columns();
}

// A folder of this run's own (runs side by side don't share files), removed at exit.
struct Scratch {
    std::filesystem::path dir;
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv_xlsx_bench.XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("qv_xlsx_bench: no scratch folder");
            std::exit(2);
        }
        dir = pattern;
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

std::string Path(const char* name)
{
    static Scratch scratch;
    return (scratch.dir / name).string();
}

CSWorkbook* Book()
{
    CSAppSettings::Get().worksheetCount = 1;
    auto* wb = new CSWorkbook;
    CSDoc* s = wb->GetSheet(0);
    const int rows = Rows(), columns = Columns();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            CSCell* cell = s->GetOrCreateCell(WORD(r), BYTE(c));
            CCCellValue v;
            if (c % 10 < 6)
                v.Set(r * 0.5 + c);
            else if (c % 10 < 9)
                v.SetText(u"label " + qvwin::FromUtf8(std::to_string((r * 7 + c) % 5000)));
            if (c % 10 == 9) {
                cell->SetText(*s->ctx(), (u"=A" + qvwin::FromUtf8(std::to_string(r + 1)) + u"*2").c_str());
                continue;
            }
            CSFormat f;
            f.Record().SetBackground(BYTE((r + c) % 50));
            f.Record().SetBold((r & 1) != 0);
            cell->SetValueAndApplyFormat(*s->ctx(), v, f);
        }
    return wb;
}

long PeakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// VmRSS of this process now, in KB.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

void WriteOurs(benchmark::State& state)
{
    CSWorkbook* wb = Book();
    // The built model's share of the peak: what the writer adds is the rest.
    state.counters["model_kb"] = double(ResidentKb());
    const std::string path = Path("qv_xlsx_bench.xlsx");
    for (auto _ : state) {
        CSOOXMLContext context(*wb);
        if (context.SaveWorkbook(qvwin::FromUtf8(path)))
            state.SkipWithError("the save failed");
    }
    state.counters["cells"] = double(Rows()) * Columns();
    state.counters["peak_kb"] = double(PeakKb());
    wb->OnCloseDocument();
}

// One read of the workbook at `path`; the time it took and its peak on standard output.
int ReadOnce(const char* path)
{
    const auto start = std::chrono::steady_clock::now();
    auto* wb = new CSWorkbook;
    int rc = 0;
    {
        CSOOXMLContext context(*wb);
        if (FAILED(context.ImportWorkbook(qvwin::FromUtf8(path))))
            rc = 1;
    }
    wb->OnCloseDocument();
    // The peak of this program's own memory (VmHWM): the spawner's is counted in the rusage of a
    // process it started with vfork.
    long peakKb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            peakKb = std::atol(line.c_str() + 6);
    std::printf("%.6f %ld\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), peakKb);
    return rc;
}

// The read runs in a process of its own (this program again), so that its peak is the read's
// and not the written workbook's.
void ReadOurs(benchmark::State& state)
{
    const std::string path = Path("qv_xlsx_bench.xlsx");
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string env = "QV_BENCH_READ_ONLY=" + path;
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e)
            envp.push_back(*e);
        envp.push_back(env.data());
        envp.push_back(nullptr);
        char self[] = "/proc/self/exe";
        char* argv[] = {self, nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        close(out[0]);
        int status = 0;
        if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the open failed");
            break;
        }
        double seconds = 0;
        long peakKb = 0;
        if (std::sscanf(text.c_str(), "%lf %ld", &seconds, &peakKb) != 2) {
            state.SkipWithError("the read did not report");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["peak_kb"] = double(peakKb);
    }
}

// A Python peer timed around its whole run.
void Peer(benchmark::State& state, const std::string& body)
{
    const std::string script = Path("qv_xlsx_bench.py");
    std::ofstream(script) << "import openpyxl, sys\nn = " << Rows() << "\ncols = " << Columns() << "\n" << body;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(("/usr/bin/python3 " + script).c_str()) != 0)
            state.SkipWithError("python3-openpyxl failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void WriteOpenpyxl(benchmark::State& state)
{
    Peer(state, "wb = openpyxl.Workbook(write_only=True)\ns = wb.create_sheet()\n"
                "for r in range(n):\n"
                "    s.append([r * 0.5 + c if c % 10 < 6 else 'label %d' % ((r * 7 + c) % 5000) if c % 10 < 9"
                " else '=A%d*2' % (r + 1) for c in range(cols)])\n"
                "wb.save('" + Path("qv_xlsx_bench_peer.xlsx") + "')\n");
}

void ReadOpenpyxl(benchmark::State& state)
{
    Peer(state, "wb = openpyxl.load_workbook('" + Path("qv_xlsx_bench.xlsx") + "', read_only=True)\n"
                "for row in wb.worksheets[0].iter_rows(values_only=True):\n    pass\n");
}

#ifdef QV_BENCH_XLSXWRITER
// The C library's default mode (shared strings, all cells held until the close), one format per
// background and weight as ours has.
void WriteXlsxwriter(benchmark::State& state)
{
    const std::string path = Path("qv_xlsx_bench_lxw.xlsx");
    const int rows = Rows(), columns = Columns();
    for (auto _ : state) {
        lxw_workbook* wb = workbook_new(path.c_str());
        if (!wb) {
            state.SkipWithError("libxlsxwriter could not start the workbook");
            break;
        }
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_format* formats[50][2];
        for (int b = 0; b < 50; ++b)
            for (int w = 0; w < 2; ++w) {
                lxw_format* f = workbook_add_format(wb);
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_bg_color(f, lxw_color_t(0x102030 * (b + 1) & 0xFFFFFF));
                if (w)
                    format_set_bold(f);
                formats[b][w] = f;
            }
        std::string text, formula;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                lxw_format* f = formats[(r + c) % 50][r & 1];
                if (c % 10 < 6) {
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), r * 0.5 + c, f);
                } else if (c % 10 < 9) {
                    text = "label " + std::to_string((r * 7 + c) % 5000);
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), text.c_str(), f);
                } else {
                    formula = "=A" + std::to_string(r + 1) + "*2";
                    worksheet_write_formula(ws, lxw_row_t(r), lxw_col_t(c), formula.c_str(), nullptr);
                }
            }
        if (workbook_close(wb) != LXW_NO_ERROR)
            state.SkipWithError("libxlsxwriter failed to write the workbook");
    }
    state.counters["cells"] = double(rows) * columns;
    state.counters["peak_kb"] = double(PeakKb());
}
#endif

} // namespace

BENCHMARK(WriteOurs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ReadOurs)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
#ifdef QV_BENCH_XLSXWRITER
BENCHMARK(WriteXlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif
BENCHMARK(WriteOpenpyxl)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(ReadOpenpyxl)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
int main(int argc, char** argv)
{
    if (const char* path = std::getenv("QV_BENCH_READ_ONLY"))
        return ReadOnce(path);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
