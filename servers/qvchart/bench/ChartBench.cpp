// Line and scatter charts of 10,000 points (100,000 with QV_BENCH_FULL, tools/bench.sh --full):
// building the chart and drawing it at 1000 × 800 pixels, timed apart; beside them cairo stroking
// the same polyline with its markers, the floor any drawing of the chart has to pay; then
// LibreOffice drawing the same charts from an xlsx (bench/soffice_chart.py), less what a 10-point
// chart costs it.
#include "servers/qvchart/control/ChartControl.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Module.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const int kPoints = [] {
    const char* full = std::getenv("QV_BENCH_FULL");
    return full && *full == '1' ? 100000 : 10000;
}();
constexpr int kWidth = 1000, kHeight = 800;

bool Setup()
{
    static const bool ready = [] {
        const std::string dir = (std::filesystem::temp_directory_path() / "qvchart-bench-registry").string();
        std::filesystem::create_directories(dir);
        ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
        CoInitialize(nullptr);
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart"}) {
            HMODULE m = LoadLibraryW(name);
            auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
            if (!reg || FAILED(reg()))
                return false;
        }
        return true;
    }();
    return ready;
}

double ValueAt(int i) { return 50 + 40 * std::sin(i * 0.001) + (i % 17); }

// A chart of kPoints values (and, for scatter, x values in the first column).
IQVChart* NewChart(bool scatter)
{
    IQVChart* chart = nullptr;
    if (FAILED(qvchart::CChart::Create(nullptr, IID_IQVChart, reinterpret_cast<void**>(&chart))) || !chart)
        return nullptr;
    chart->put_LockUpdates(1);
    SIZEL extent{LONG(kWidth * 2540 / 96), LONG(kHeight * 2540 / 96)};
    IOleObject* ole = nullptr;
    chart->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole));
    ole->SetExtent(DVASPECT_CONTENT, &extent);
    ole->Release();
    IQVDataSource* ds = nullptr;
    chart->get_Data(&ds);
    ds->FreezeEvents(1);
    for (int i = 0; i < kPoints; ++i) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        if (scatter) {
            v.dblVal = i;
            ds->SetValue(0, i, v);
        }
        v.dblVal = ValueAt(i);
        ds->SetValue(scatter ? 1 : 0, i, v);
    }
    ds->FreezeEvents(0);
    ds->Release();
    // Stored while locked: unlocking builds this type, not a column chart of every point.
    chart->Type(scatter ? qvScatter : qvLine, scatter ? qvScatterWithLinesAndMarkers : qvDefault);
    return chart;
}

void Build(benchmark::State& state, bool scatter)
{
    if (!Setup()) {
        state.SkipWithError("the drawing server is not built");
        return;
    }
    IQVChart* chart = NewChart(scatter);
    chart->put_LockUpdates(0);
    for (auto _ : state)
        chart->Type(scatter ? qvScatter : qvLine, scatter ? qvScatterWithLinesAndMarkers : qvDefault);
    chart->Release();
}

void Draw(benchmark::State& state, bool scatter)
{
    if (!Setup()) {
        state.SkipWithError("the drawing server is not built");
        return;
    }
    IQVChart* chart = NewChart(scatter);
    chart->put_LockUpdates(0);
    IViewObject* view = nullptr;
    chart->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECTL bounds{0, 0, kWidth, kHeight};
    for (auto _ : state)
        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    view->Release();
    chart->Release();
}

void LineBuild(benchmark::State& state) { Build(state, false); }
void LineDraw(benchmark::State& state) { Draw(state, false); }
void ScatterBuild(benchmark::State& state) { Build(state, true); }
void ScatterDraw(benchmark::State& state) { Draw(state, true); }

// The floor: the polyline and a square marker per point stroked by cairo at the same size.
void CairoFloor(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    std::vector<double> xs(kPoints), ys(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        xs[size_t(i)] = 50 + (kWidth - 100) * double(i) / kPoints;
        ys[size_t(i)] = kHeight - 50 - (kHeight - 100) * ValueAt(i) / 110;
    }
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.6, 0.6, 1);
        cairo_move_to(cr, xs[0], ys[0]);
        for (int i = 1; i < kPoints; ++i)
            cairo_line_to(cr, xs[size_t(i)], ys[size_t(i)]);
        cairo_stroke(cr);
        for (int i = 0; i < kPoints; ++i)
            cairo_rectangle(cr, xs[size_t(i)] - 2, ys[size_t(i)] - 2, 4, 4);
        cairo_fill(cr);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(surface);
}

} // namespace

BENCHMARK(LineBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(LineDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(ScatterBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(ScatterDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(CairoFloor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The peer on the same charts, for comparison.
    const std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/servers/qvchart/bench/soffice_chart.py";
    std::fflush(stdout);
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
