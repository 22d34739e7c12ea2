// The sheet's drawing layer with 1,000 and 3,000 shapes (and 10,000 with QV_BENCH_FULL, tools/bench.sh
// --full; the argument is the count): inserting each at a free place, rebuilding the
// scene cache with the covered cells, a 1280 x 1024 paint of the sheet window and the "DGS"
// save and load of the workbook's drawings (through the real drawing server and exchange filter
// when they are built beside); beside it LibreOffice's headless converter renders a flat ODS of
// the same shapes to PNG, less the time it takes for one without shapes.
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/DrawingStorage.h"
#include "apps/qvcalc/drawing/SceneCache.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "libs/qvo/objects/TheObject.h"
#include "libs/qvow/zoo/Creators.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/win/Module.h"

#include "cmake/QvBenchPeer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// The shape counts: two small ones always (growth shows), the large one with QV_BENCH_FULL.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(3000);
    if (const char* full = std::getenv("QV_BENCH_FULL"); full && *full == '1')
        b->Arg(10000);
}

// The registry store the servers are registered in: a folder of the run's own, removed at exit.
std::string g_profile;

void RemoveProfile()
{
    std::error_code ec;
    std::filesystem::remove_all(g_profile, ec);
}

bool MakeProfile()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qvcalc-bench-drawing-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("the benchmark's registry folder");
        return false;
    }
    g_profile = pattern;
    // Registered before the registry's own handler: it runs after it, once the pending writes
    // have gone to the folder.
    std::atexit(RemoveProfile);
    ::setenv("QV_CONFIG_DIR", g_profile.c_str(), 1);
    return true;
}

bool Servers()
{
    static const bool ready = [] {
        CoInitialize(nullptr);
        bool ok = true;
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"pptconv"}) {
            HMODULE m = LoadLibraryW(name);
            auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
            ok = ok && reg && reg() == S_OK;
        }
        return ok;
    }();
    return ready;
}

// Shapes on a 100-column grid of 30 x 20 boxes, each proposed where the previous one lies.
void Fill(STUB_sheet& stub, bool autoshapes, int shapes)
{
    const qvo::ctx::c_ctx c = stub.Context();
    for (int i = 0; i < shapes; ++i) {
        const qvo::DRect proposed{(i % 100) * 30.0, (i / 100) * 20.0, (i % 100) * 30.0 + 25, (i / 100) * 20.0 + 15};
        qvo::TPtr<qvo::I_the_object> o = autoshapes ? qvo::zoo::create_autoshape(c, proposed, 1, {})
                                                    : qvo::create_the_object(c);
        stub.place_object_free(c, qvo::query<qvo::I_base_object>(o), proposed);
    }
}

void BM_InsertAtFreePlaces(benchmark::State& state)
{
    for (auto _ : state) {
        CSWorkbook* book = new CSWorkbook;
        STUB_sheet* stub = calcdraw::GetSheetStub(*book->GetSheet(0));
        Fill(*stub, false, int(state.range(0)));
        benchmark::DoNotOptimize(stub->count());
        state.PauseTiming();
        book->OnCloseDocument();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertAtFreePlaces)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SceneCacheRebuild(benchmark::State& state)
{
    CSWorkbook* book = new CSWorkbook;
    STUB_sheet* stub = calcdraw::GetSheetStub(*book->GetSheet(0));
    Fill(*stub, false, int(state.range(0)));
    for (auto _ : state) {
        stub->MarkSceneDirty(stub->Context());
        benchmark::DoNotOptimize(stub->Scene().covered_cells(stub->Context()));
    }
    book->OnCloseDocument();
}
BENCHMARK(BM_SceneCacheRebuild)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_DrawingsSaveAndLoad(benchmark::State& state)
{
    if (!Servers()) {
        state.SkipWithError("the drawing server or the exchange filter is not built");
        return;
    }
    CSWorkbook* book = new CSWorkbook;
    Fill(*calcdraw::GetSheetStub(*book->GetSheet(0)), true, int(state.range(0)));
    for (auto _ : state) {
        const std::vector<BYTE> dgs = calcdraw::SaveDrawings(*book);
        CSWorkbook* again = new CSWorkbook;
        calcdraw::LoadDrawings(*again, dgs);
        benchmark::DoNotOptimize(calcdraw::GetSheetStub(*again->GetSheet(0))->count());
        state.PauseTiming();
        again->OnCloseDocument();
        state.ResumeTiming();
    }
    book->OnCloseDocument();
}
BENCHMARK(BM_DrawingsSaveAndLoad)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kPaintWidth = 1280, kPaintHeight = 1024;

void BM_PaintShapes(benchmark::State& state)
{
    if (!Servers()) {
        state.SkipWithError("the drawing server is not built");
        return;
    }
    CSAppSettings::Get().fontName = u"Liberation Sans";
    CSWorkbook* book = new CSWorkbook;
    Fill(*calcdraw::GetSheetStub(*book->GetSheet(0)), true, int(state.range(0)));
    CCreateContext context;
    context.m_pCurrentDoc = book;
    context.m_pNewViewClass = RUNTIME_CLASS(CSView);
    CFrameWnd frame;
    frame.CreateEx(0, nullptr, u"Bench", WS_OVERLAPPEDWINDOW, 0, 0, kPaintWidth + 100, kPaintHeight + 100, nullptr,
                   nullptr);
    auto* view = dynamic_cast<CSView*>(frame.CreateView(&context, AFX_IDW_PANE_FIRST));
    if (!view) {
        state.SkipWithError("no sheet window");
        frame.DestroyWindow();
        return;
    }
    view->MoveWindow(0, 0, kPaintWidth, kPaintHeight, FALSE);
    view->OnInitialUpdate();
    RECT client{};
    ::GetClientRect(view->m_hWnd, &client);
    CSSpreadView& grid = *view->GetSpreadView();
    grid.OnSize(0, client.right, client.bottom);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kPaintWidth;
    bi.bmiHeader.biHeight = -kPaintHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bm);
    for (auto _ : state)
        grid.OnDraw(dc);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    frame.SetActiveView(nullptr);
    // The workbook goes with its last view.
    frame.DestroyWindow();
}
BENCHMARK(BM_PaintShapes)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(3);

// A flat ODS whose first sheet holds the bench's shapes (none: an empty sheet).
void WriteFlatOds(const std::filesystem::path& path, int shapes)
{
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
           " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
           " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
           " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
           " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
           "<office:body><office:spreadsheet><table:table table:name=\"Sheet1\"><table:shapes>";
    for (int i = 0; i < shapes; ++i)
        out << "<draw:rect svg:x=\"" << (i % 100) * 30 << "pt\" svg:y=\"" << (i / 100) * 20
            << "pt\" svg:width=\"25pt\" svg:height=\"15pt\"/>";
    out << "</table:shapes><table:table-row><table:table-cell/></table:table-row></table:table>"
           "</office:spreadsheet></office:body></office:document>\n";
}

void BM_LibreOfficeRendersTheShapes(benchmark::State& state)
{
    if (access("/usr/bin/soffice", X_OK) != 0) {
        state.SkipWithError("LibreOffice is missing");
        return;
    }
    const auto dir = std::filesystem::temp_directory_path() / ("qvcalc-bench-lo-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    WriteFlatOds(dir / "shapes.fods", int(state.range(0)));
    WriteFlatOds(dir / "empty.fods", 0);
    auto convert = [&](const char* name) {
        const std::string command = "cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" +
                                    qvbench::SofficeProfile((dir / "profile").string()) +
                                    " --headless --convert-to png --outdir out " + name + " >/dev/null 2>&1";
        const auto start = std::chrono::steady_clock::now();
        const int rc = std::system(command.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return rc == 0 ? seconds : -1.0;
    };
    if (!qvbench::SofficeProfileMade())
        convert("empty.fods"); // the profile is made on the first run
    // The empty sheet's run, once whatever the size.
    static const double empty = convert("empty.fods");
    for (auto _ : state) {
        const double seconds = empty < 0 ? -1 : convert("shapes.fods");
        if (seconds < 0) {
            state.SkipWithError("LibreOffice did not convert");
            break;
        }
        state.SetIterationTime(std::max(0.0, seconds - empty));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LibreOfficeRendersTheShapes)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (!MakeProfile())
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
