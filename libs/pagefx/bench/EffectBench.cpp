// Rendering a text effect at 300 dots per inch: a 6 x 2 inch effect on a 600-dot printer is
// rendered 1800 x 600 pixels; and the drawing of an effect whose image is already pooled.
#include "libs/pagefx/effect/FX.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"

#include <benchmark/benchmark.h>

namespace {

void RenderAt300Dpi(benchmark::State& state)
{
    HDC printer = CreateDCW(u"WINSPOOL", u"Bench Printer", nullptr, nullptr);
    CDC dc;
    dc.Attach(printer);
    CFX fx;
    fx.SetText(CString(u"Orvanta"));
    fx.SetFontName(CString(u"Arial"));
    for (auto _ : state) {
        fx.GenerateImage(&dc, CRect(0, 0, 1800, 600));
        benchmark::DoNotOptimize(fx.m_pBits);
    }
    dc.Detach();
    DeleteDC(printer);
}

void DrawPooled(benchmark::State& state)
{
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 400, 150);
    HGDIOBJ old = SelectObject(memory, bitmap);
    CDC dc;
    dc.Attach(memory);
    CFX fx;
    fx.SetText(CString(u"Orvanta"));
    fx.Draw(&dc, CRect(0, 0, 400, 150));
    for (auto _ : state)
        fx.Draw(&dc, CRect(0, 0, 400, 150));
    dc.Detach();
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

} // namespace

BENCHMARK(RenderAt300Dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawPooled)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
