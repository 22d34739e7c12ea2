// Frames a second of a full-window repaint shown on an X display (Xvfb at 1920x1080): a frame
// filling the screen, its client area a page of text lines and coloured bands, invalidated
// whole and run through the message loop, which paints it and shows it on the display.
#include "platform/gdi/Gdi.h"
#include "platform/user/Display.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/user/tests/XvfbRun.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

LRESULT CALLBACK PageProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m != WM_PAINT)
        return DefWindowProcW(h, m, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
    HBRUSH band = CreateSolidBrush(RGB(220, 230, 245));
    for (int y = 0; y < rc.bottom; y += 48) {
        RECT r{0, y, rc.right, y + 20};
        FillRect(dc, &r, band);
    }
    DeleteObject(band);
    SetBkMode(dc, TRANSPARENT);
    static const std::u16string line = u"The quick brown fox jumps over the lazy dog, 0123456789 times; again and again.";
    for (int y = 4; y < rc.bottom; y += 24)
        for (int x = 8; x < rc.right; x += 620)
            TextOutW(dc, x, y, line.c_str(), int(line.size()));
    EndPaint(h, &ps);
    return 0;
}

void BM_FullWindowRepaintShown(benchmark::State& state)
{
    if (!qvtest::HaveXvfb()) {
        state.SkipWithError("/usr/bin/Xvfb is not installed (Debian's xvfb)");
        return;
    }
    // The server and the program's connection live for the process: the connection opens once.
    static std::unique_ptr<qvtest::XServer> server;
    if (!server) {
        server = std::make_unique<qvtest::XServer>("1920x1080x24");
        setenv("DISPLAY", server->display().c_str(), 1);
    }
    if (!UserDisplayAvailable()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PageProc;
    wc.lpszClassName = u"DisplayBenchPage";
    RegisterClassExW(&wc);
    HWND h = CreateWindowExW(0, u"DisplayBenchPage", u"Display bench", WS_POPUP, 0, 0, 1920, 1080, nullptr, nullptr,
                             nullptr, nullptr);
    ShowWindow(h, SW_SHOW);
    TestPumpMessages();
    for (auto _ : state) {
        InvalidateRect(h, nullptr, FALSE);
        TestPumpMessages(); // paints, then shows what it painted
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    DestroyWindow(h);
    TestPumpMessages();
}
BENCHMARK(BM_FullWindowRepaintShown)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
