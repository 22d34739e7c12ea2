// The sheet views: painting while scrolling 10,000 rows of 30 columns, and printing a 50-page
// sheet to PDF; beside it LibreOffice's headless converter turns the same cells (an .xlsx
// written by python3-openpyxl) into PDF.
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Print.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"

#include "cmake/QvBenchPeer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A workbook shown in a sheet window of 800 x 600 pixels.
struct Shown {
    CSWorkbook* book = new CSWorkbook;
    CCreateContext context;
    CFrameWnd frame;
    CSView* view = nullptr;
    Shown(int rows, int cols)
    {
        CSAppSettings::Get().fontName = u"Liberation Sans";
        CSDoc& sheet = *book->GetActiveSheet();
        // Each cell gets its own number: row 2, column 3 of 30 holds 63. The cells are filled
        // before the view exists, so its first update already meets the full sheet.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                sheet.SetCellText(c, r, qvwin::FromUtf8(std::to_string(r * cols + c)));
        // CreateView takes the document and the view class from this context, so both must be set
        // before that call.
        context.m_pCurrentDoc = book;
        context.m_pNewViewClass = RUNTIME_CLASS(CSView);
        frame.CreateEx(0, nullptr, u"Bench", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr);
        view = dynamic_cast<CSView*>(frame.CreateView(&context, AFX_IDW_PANE_FIRST));
        view->MoveWindow(0, 0, 800, 600, FALSE);
        view->OnInitialUpdate();
        RECT r{};
        ::GetClientRect(view->m_hWnd, &r);
        // The grid is given the view's client size directly, so it is laid out for that area
        // before the first scroll or print.
        view->GetSpreadView()->OnSize(0, r.right, r.bottom);
    }
    ~Shown()
    {
        // The frame lets go of its active view first, so that it holds no pointer to a window that
        // is destroyed along with it.
        frame.SetActiveView(nullptr);
        frame.DestroyWindow();
    }
};

// The process id in the name keeps runs at the same time apart. Within one run the benchmarks get
// the same folder; each removes it when done, and the next call creates it again.
std::filesystem::path Folder()
{
    const auto dir = std::filesystem::temp_directory_path() / ("qvcalc-bench-views-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

void PaintWhileScrolling(benchmark::State& state)
{
    Shown shown(10000, 30);
    CSGridView& grid = *shown.view->GetSpreadView();
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 800;
    // A negative height makes the bitmap top-down, with its first row at the top. The size is that
    // of the view.
    bi.bmiHeader.biHeight = -600;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bm);
    int step = 0;
    for (auto _ : state) {
        // Two hundred steps go down by 25 rows and the next two hundred come back, so the view
        // gets at most 5,000 rows down, well inside the 10,000, however many iterations are run.
        grid.ScrollRows((step++ % 400) < 200 ? 25 : -25);
        grid.OnDraw(dc);
    }
    // One item is one scroll with its paint, so the reported rate is paints per second.
    state.SetItemsProcessed(state.iterations());
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

constexpr int kPrintRows = 50 * 44; // 44 rows of 20 pixels fill a portrait A4 page
constexpr int kPrintCols = 6;

void QvcalcPrintsFiftyPages(benchmark::State& state)
{
    Shown shown(kPrintRows, kPrintCols);
    const auto dir = Folder();
    const std::string pdf = (dir / "sheet.pdf").string();
    for (auto _ : state) {
        // The answers to both dialogs must be in place before the message is sent, because
        // SendMessageW returns only after the command has been handled.
        HeadlessScriptSetForTesting({{u"Print", IDOK, {{QV_PD_TOFILE, u"1"}}},
                                     {u"Print to File", IDOK, {{0x480, qvwin::FromUtf8(pdf)}}}});
        ::SendMessageW(shown.view->m_hWnd, WM_COMMAND, 57607, 0);
    }
    // Clears the script so that no answers are left over for a later dialog.
    HeadlessScriptSetForTesting({});
    // The file name goes in the prompt's edit control (0x480); without a PDF nothing was measured.
    if (!std::filesystem::exists(pdf) || std::filesystem::file_size(pdf) == 0)
        state.SkipWithError("the job wrote no PDF");
    else
        state.counters["pdf bytes"] = double(std::filesystem::file_size(pdf));
    std::filesystem::remove_all(dir);
}

void LibreOfficeConvertsFiftyPages(benchmark::State& state)
{
    // Missing tools are reported as a skipped benchmark, before any folder is made that would need
    // removing.
    if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0) {
        state.SkipWithError("LibreOffice or python3 is missing");
        return;
    }
    const auto dir = Folder();
    // The newline after wb.active is needed, as Python allows no for statement after a semicolon.
    // The cells hold the same numbers as in Shown: row 2 of 6 columns gets 12 to 17.
    const std::string make = "cd '" + dir.string() +
                             "' && /usr/bin/python3 -c \"import openpyxl; wb = openpyxl.Workbook(); ws = wb.active\n"
                             "for r in range(" + std::to_string(kPrintRows) + "):\n"
                             "    ws.append([r * " + std::to_string(kPrintCols) + " + c for c in range(" +
                             std::to_string(kPrintCols) + ")])\n"
                             "wb.save('sheet.xlsx')\"";
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("python3-openpyxl could not write the workbook");
        std::filesystem::remove_all(dir);
        return;
    }
    // The command changes to the folder first, so the workbook and the output directory are
    // relative to it. The converter's own output is discarded to keep it out of the benchmark's
    // report.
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
    // Each pass starts a new process, so the converter's start-up is part of the measured time;
    // writing the workbook is not.
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("LibreOffice could not convert the workbook");
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(PaintWhileScrolling)->Unit(benchmark::kMillisecond);
// The number of passes is fixed, as each is a whole print job. Wall-clock time is used here as for
// the converter below, whose work in a child process would not show in this process's CPU time.
BENCHMARK(QvcalcPrintsFiftyPages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// LibreOffice's conversion takes seconds and varies little: once in the default run, three times
// with QV_BENCH_FULL (tools/bench.sh --full).
BENCHMARK(LibreOfficeConvertsFiftyPages)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(std::getenv("QV_BENCH_FULL") && *std::getenv("QV_BENCH_FULL") == '1' ? 3 : 1)
    ->UseRealTime();
BENCHMARK_MAIN();
