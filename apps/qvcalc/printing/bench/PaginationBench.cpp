// Paginating 65,536 rows of 10 columns into the page list and looking every page up, printing
// 6,554 and 65,536 of them (QV_BENCH_FULL) to PDF through the print dialog beside LibreOffice's
// headless conversion of the same cells (an .xlsx written by python3-openpyxl, its profile made
// before the measuring), and the auto-filter's value list over 65,536 rows.
#include "apps/qvcalc/datadlg/FilterValues.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Print.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"

#include "cmake/QvBenchPeer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Column 0 repeats 500 city names and the other nine hold the number row + column, so row 501
// begins "City 1", 502, 503. The repeats give the filter list duplicates to merge while the
// numbers vary from row to row.
void Fill(CSDoc& sheet, int rows = 65536)
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 10; ++c)
            sheet.SetCellText(c, r, qvwin::FromUtf8(c == 0 ? "City " + std::to_string(r % 500) : std::to_string(r + c)));
}

// The workbook is closed through OnCloseDocument instead of being deleted directly. The order of
// the members matters: sheet is bound through book, so book must be declared, and thus
// initialised, first.
struct Book {
    CSWorkbook* book = new CSWorkbook;
    CSDoc& sheet;
    Book() : sheet(*book->GetActiveSheet()) { Fill(sheet); }
    ~Book() { book->OnCloseDocument(); }
};

Book& Shared()
{
    // Built on first use and kept until the program exits. Both benchmarks that use it fetch it
    // before their timed loop, so filling the cells is not measured.
    static Book b;
    return b;
}

void PaginateAndLookUpEveryPage(benchmark::State& state)
{
    CSDoc& sheet = Shared().sheet;
    size_t pages = 0;
    for (auto _ : state) {
        // Without this, iterations after the first could reuse finished breaks and measure only
        // the lookups.
        sheet.GetRepaginator().Invalidate();
        std::vector<DWORD> job;
        pages = size_t(sheet.PaginateForPrint(job, false));
        // Page numbers start at 1 here, unlike the 0-based index of GetPageCells. DoNotOptimize
        // keeps the compiler from dropping lookups whose results go unused.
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

std::filesystem::path Folder()
{
    // The process id keeps simultaneous runs apart. Within one process both PDF benchmarks get the
    // same folder, so each removes it before the next begins.
    const auto dir = std::filesystem::temp_directory_path() / ("qvcalc-bench-print-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

void QvcalcPrintsRowsToPdf(benchmark::State& state)
{
    const int rows = int(state.range(0));
    CSAppSettings::Get().fontName = u"Liberation Sans";
    auto* book = new CSWorkbook; // closes with its window
    Fill(*book->GetActiveSheet(), rows);
    CCreateContext context;
    context.m_pCurrentDoc = book;
    context.m_pNewViewClass = RUNTIME_CLASS(CSView);
    CFrameWnd frame;
    frame.CreateEx(0, nullptr, u"Bench", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr);
    auto* view = dynamic_cast<CSView*>(frame.CreateView(&context, AFX_IDW_PANE_FIRST));
    // Called by hand because the view is created directly in a bare frame, without a document
    // template to send the initial update.
    view->OnInitialUpdate();
    const auto dir = Folder();
    const std::string pdf = (dir / "sheet.pdf").string();
    // The count before the loop lets the check afterwards tell a printed job from one that ended
    // without printing.
    const int before = CSView::s_nJobsPrinted;
    for (auto _ : state) {
        // Each iteration pays for pagination as well as printing. The dialog answers are set again
        // for each job, before the command that opens the dialogs is sent.
        book->GetActiveSheet()->GetRepaginator().Invalidate();
        // The print-to-file prompt takes the name in its edit control (0x480).
        HeadlessScriptSetForTesting({{u"Print", IDOK, {{QV_PD_TOFILE, u"1"}}},
                                     {u"Print to File", IDOK, {{0x480, qvwin::FromUtf8(pdf)}}}});
        ::SendMessageW(view->m_hWnd, WM_COMMAND, 57607, 0);
    }
    // Clears the scripted answers so that none is left for a later dialog.
    HeadlessScriptSetForTesting({});
    if (CSView::s_nJobsPrinted == before || !std::filesystem::exists(pdf))
        state.SkipWithError("the job did not print");
    state.counters["rows"] = rows;
    state.counters["pdf bytes"] = double(std::filesystem::exists(pdf) ? std::filesystem::file_size(pdf) : 0);
    // Inverting a rate turns it into seconds per 1000 rows: 6554 rows printed once in 13.108
    // seconds show as 2.
    state.counters["per 1000 rows"] = benchmark::Counter(double(rows) / 1000 * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The frame lets go of the view before both are destroyed, so it keeps no pointer to a dead
    // window. The workbook closes along with them and needs no call here.
    frame.SetActiveView(nullptr);
    frame.DestroyWindow();
    std::filesystem::remove_all(dir);
}

void LibreOfficeConvertsRowsToPdf(benchmark::State& state)
{
    const int rows = int(state.range(0));
    if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0) {
        state.SkipWithError("LibreOffice or python3 is missing");
        return;
    }
    const auto dir = Folder();
    // Writes the same cells as Fill: row 3 is "City 3" followed by 4 to 12. The script runs before
    // the timed loop, so making the workbook is not measured.
    const std::string make = "cd '" + dir.string() +
                             "' && /usr/bin/python3 -c \"import openpyxl; wb = openpyxl.Workbook(); ws = wb.active\n"
                             "for r in range(" + std::to_string(rows) + "):\n"
                             "    ws.append(['City %d' % (r % 500)] + [r + c for c in range(1, 10)])\n"
                             "wb.save('sheet.xlsx')\"";
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("python3-openpyxl could not write the workbook");
        std::filesystem::remove_all(dir);
        return;
    }
    const std::string command = "cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" +
                                qvbench::SofficeProfile((dir / "profile").string()) +
                                " --headless --convert-to pdf --outdir out sheet.xlsx >/dev/null 2>&1";
    // The first conversion makes the profile (when the benchmark command made none); only later
    // ones are measured.
    if (!qvbench::SofficeProfileMade() && std::system(command.c_str()) != 0) {
        state.SkipWithError("LibreOffice could not convert the workbook");
        std::filesystem::remove_all(dir);
        return;
    }
    // Each iteration starts a new process and waits for it, so program start and file loading are
    // part of the time, whereas the other PDF benchmark prints from a workbook already in memory.
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("LibreOffice could not convert the workbook");
    state.counters["rows"] = rows;
    state.counters["per 1000 rows"] = benchmark::Counter(double(rows) / 1000 * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::filesystem::remove_all(dir);
}

// Two small sizes always (growth shows), the large one with QV_BENCH_FULL (tools/bench.sh --full).
void Sizes(benchmark::internal::Benchmark* b)
{
    // The sizes are about a factor of four apart, so a cost that grows linearly takes about four
    // times as long at the second.
    b->Arg(1638)->Arg(6554);
    // Only the first character is tested: unset, empty or "0" leaves the large size out.
    if (const char* full = std::getenv("QV_BENCH_FULL"); full && *full == '1')
        b->Arg(65536);
}

} // namespace

BENCHMARK(QvcalcPrintsRowsToPdf)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// Wall-clock time is needed here, because the work happens in a child process whose processor time
// is not charged to this one.
BENCHMARK(LibreOfficeConvertsRowsToPdf)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PaginateAndLookUpEveryPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FilterValueListOf65536Rows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
