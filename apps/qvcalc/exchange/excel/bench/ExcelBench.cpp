// Writing and reading a workbook of R rows by 16 columns (R = QV_BENCH_ROWS, default 6,554, the
// sheet's 65,536 with QV_BENCH_FULL;
// numbers, shared strings and a formula per row in the last column) as .xls, beside its peers
// measured in the same run: python3-xlwt writing the same sheet, python3-xlrd reading our file
// (each timed inside Python, start-up left out) and `soffice --convert-to xlsx` of our file less
// the conversion of an empty one.
#include "apps/qvcalc/bench/BenchSupport.h"
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "platform/win/Utf.h"

#include "cmake/QvBenchPeer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// QV_BENCH_ROWS wins over QV_BENCH_FULL when both are set. The result is held between 10 and
// 65,536, so text that is no number, which atoi reads as 0, gives 10 rows.
int Rows()
{
    const char* r = std::getenv("QV_BENCH_ROWS");
    const char* full = std::getenv("QV_BENCH_FULL");
    const int n = r ? std::atoi(r) : full && *full == '1' ? 65536 : 6554;
    return n < 10 ? 10 : n > 65536 ? 65536 : n;
}

using calcbench::Folder;
using calcbench::Path;

// Makes a new workbook on each call; the caller ends its use with OnCloseDocument.
CSWorkbook* Build()
{
    auto* wb = new CSWorkbook;
    CSDoc& s = *wb->GetSheet(0);
    cells::CTX& ctx = *s.ctx();
    const int rows = Rows();
    s.BeginSession();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 15; ++c) {
            CSCell* cell = s.GetOrCreateCell(WORD(r), BYTE(c));
            CCCellValue v;
            // Columns 3, 7 and 11 hold text, of at most 26 different strings, so the shared
            // strings repeat. The others hold numbers with a fraction: row 1, column 2 is 18.25.
            if (c % 4 == 3)
                v.SetText(u"text " + std::u16string(1, char16_t(u'a' + (r + c) % 26)));
            else
                v.Set(r * 16.0 + c + 0.25);
            cell->SetValue(ctx, v);
        }
        // Formulas count rows from 1, so row 0 gets =A1*2. SetCellText takes the column first,
        // GetOrCreateCell above the row first.
        const std::string row = std::to_string(r + 1);
        s.SetCellText(15, r, u"=A" + std::u16string(row.begin(), row.end()) + u"*2");
    }
    s.EndSession();
    return wb;
}

// Our file of the sheet, written once for the readers.
const std::string& OurFile()
{
    // The initialiser runs on the first call only; readers that call this before their loop keep
    // the building out of their time.
    static const std::string path = [] {
        const std::string p = Path("ours.xls");
        CSWorkbook* wb = Build();
        {
            CSExcelExchange x(qvwin::FromUtf8(p), *wb);
            x.SaveExcelWorkbook();
        }
        wb->OnCloseDocument();
        return p;
    }();
    return path;
}

void WriteXls(benchmark::State& state)
{
    // Built once outside the loop, so only the exchange and its saving are timed; each pass writes
    // to the same path.
    CSWorkbook* wb = Build();
    const std::string path = Path("write.xls");
    for (auto _ : state) {
        CSExcelExchange x(qvwin::FromUtf8(path), *wb);
        benchmark::DoNotOptimize(x.SaveExcelWorkbook());
    }
    // Items are cells: 15 values and one formula per row, 104,864 at the default row count.
    state.SetItemsProcessed(state.iterations() * Rows() * 16);
    std::remove(path.c_str());
    wb->OnCloseDocument();
}

void ReadXls(benchmark::State& state)
{
    const std::string& path = OurFile();
    for (auto _ : state) {
        // Each pass reads into a new workbook, whose creation is timed; closing it is not.
        auto* in = new CSWorkbook;
        CSExcelExchange x(qvwin::FromUtf8(path), *in);
        benchmark::DoNotOptimize(x.Read());
        state.PauseTiming();
        in->OnCloseDocument();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows() * 16);
}

// Repeats the cell contents of Build, so a change to one must be made in the other for the
// comparison to hold. The clock starts after the imports, and the seconds are the only output,
// which Peer parses.
constexpr const char* kPeer = R"py(
import sys, time
mode, path, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])
import xlwt, xlrd
t = time.perf_counter()
if mode == 'write':
    wb = xlwt.Workbook()
    ws = wb.add_sheet('Sheet1')
    for r in range(rows):
        for c in range(15):
            ws.write(r, c, 'text ' + chr(97 + (r + c) % 26) if c % 4 == 3 else r * 16.0 + c + 0.25)
        ws.write(r, 15, xlwt.Formula('A%d*2' % (r + 1)))
    wb.save(path)
else:
    xlrd.open_workbook(path)
print(time.perf_counter() - t)
)py";

// One run of the Python peer: its own time in seconds, negative when it failed.
double Peer(const char* mode, const std::string& path)
{
    const std::string script = Path("peer.py");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(script) << kPeer;
    const std::string cmd = "/usr/bin/python3 '" + script + "' " + mode + " '" + path + "' " + std::to_string(Rows()) + " 2>/dev/null";
    double seconds = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lf", &seconds) != 1)
            seconds = -1;
        // A failed exit discards even a time that was printed.
        if (pclose(p) != 0)
            seconds = -1;
    }
    return seconds;
}

void PeerRun(benchmark::State& state, const char* mode, const std::string& path)
{
    if (access("/usr/bin/python3", X_OK) != 0) {
        state.SkipWithError("no /usr/bin/python3");
        return;
    }
    for (auto _ : state) {
        const double seconds = Peer(mode, path);
        if (seconds < 0) {
            state.SkipWithError("python3-xlwt or python3-xlrd is missing or failed");
            break;
        }
        // The time comes from the peer itself, so benchmarks using this must be registered with
        // UseManualTime.
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * Rows() * 16);
}

void XlwtWrite(benchmark::State& state)
{
    PeerRun(state, "write", Path("xlwt.xls"));
}

void XlrdReadOurs(benchmark::State& state)
{
    PeerRun(state, "read", OurFile());
}

void SofficeConvertOurs(benchmark::State& state)
{
    if (access("/usr/bin/soffice", X_OK) != 0) {
        state.SkipWithError("no /usr/bin/soffice");
        return;
    }
    // Converting an empty workbook measures the start-up and shutdown that are subtracted below.
    const std::string empty = Path("empty.xls");
    {
        auto* wb = new CSWorkbook;
        CSExcelExchange x(qvwin::FromUtf8(empty), *wb);
        x.SaveExcelWorkbook();
        wb->OnCloseDocument();
    }
    auto convert = [&](const std::string& file) {
        // The change of directory puts the relative output folder inside the benchmark's own
        // folder.
        const std::string cmd = "cd '" + Folder().string() + "' && /usr/bin/soffice -env:UserInstallation=file://" +
                                qvbench::SofficeProfile(Path("profile")) + " --headless --norestore --convert-to xlsx --outdir out '" + file +
                                "' >/dev/null 2>&1";
        return calcbench::Seconds(cmd);
    };
    // This run's time is thrown away, because making the profile would inflate the base and make
    // the real conversion look too fast.
    if (!qvbench::SofficeProfileMade())
        convert(empty); // the profile is made on the first run
    const double base = convert(empty);
    for (auto _ : state) {
        // The first call may also build our file, which does not count, as only the conversion's
        // own seconds are reported.
        const double seconds = base < 0 ? -1 : convert(OurFile());
        if (seconds < 0) {
            state.SkipWithError("LibreOffice did not convert");
            break;
        }
        // With a base of 2.5 s, a run of 3.2 s reports 0.7 s; noise that puts the run below the
        // base reports 0.
        state.SetIterationTime(std::max(0.0, seconds - base));
    }
    state.SetItemsProcessed(state.iterations() * Rows() * 16);
}

} // namespace

BENCHMARK(WriteXls)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadXls)->Unit(benchmark::kMillisecond);
// One iteration each for the peers, as every pass starts an outside program.
BENCHMARK(XlwtWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(XlrdReadOurs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(SofficeConvertOurs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the arguments it knows, so whatever is left is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Comes after all benchmarks, since several share the file that OurFile writes only once.
    calcbench::RemoveFolder();
    return 0;
}
