// Frames per second of each transition at 1024 x 768 beside a plain blit of the whole picture
// (the floor every frame pays), and the threaded thumbnails of a 200-slide presentation
// (QV_BENCH_SLIDES).
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/ui/ThumbnailRenderer.h"
#include "apps/qvshow/ui/TransitionEffects.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;

void Register(const char16_t* module, std::initializer_list<CLSID> classes)
{
    HMODULE m = LoadLibraryW(module);
    auto get = m ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(m, "DllGetClassObject")) : nullptr;
    for (const CLSID& clsid : classes) {
        IUnknown* factory = nullptr;
        if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
            continue;
        DWORD cookie = 0;
        CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        factory->Release();
    }
}

bool Setup()
{
    static const bool ok = [] {
        CoInitialize(nullptr);
        Register(u"qvdraw", {CLSID_DrawingDocument, CLSID_AttributeSet, CLSID_AutoShape, CLSID_Curve, CLSID_Connector,
                             CLSID_TextArt, CLSID_Group});
        Register(u"support_graphics", {CLSID_QVGraphics, CLSID_QVSurface});
        UserTestClockEnableForTesting(TRUE);
        return true;
    }();
    return ok;
}

// The incoming picture as a DIB, so that the effects' clips apply to it.
class Picture final : public CPSSObject {
public:
    Picture() : m_pixels(size_t(kW) * kH)
    {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                m_pixels[size_t(y) * kW + size_t(x)] = DWORD((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x80);
    }
    int GetHeight() override { return kH; }
    int GetWidth() override { return kW; }
    void DrawPicture(HDC dc, int x, int y, void* ctx) override { DrawPictureFast(dc, x, y, ctx); }
    void DrawPictureFast(HDC dc, int x, int y, void*) override
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = kW;
        bi.bmiHeader.biHeight = -kH;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        StretchDIBits(dc, x, y, kW, kH, 0, 0, kW, kH, m_pixels.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
    }

private:
    std::vector<DWORD> m_pixels;
};

// A 1024 x 768 screen to draw frames into.
struct Screen {
    Screen()
    {
        HDC s = GetDC(nullptr);
        dc.m_hDC = dc.m_hAttribDC = CreateCompatibleDC(s);
        bitmap = CreateCompatibleBitmap(s, kW, kH);
        ReleaseDC(nullptr, s);
        old = SelectObject(dc.m_hDC, bitmap);
    }
    ~Screen()
    {
        SelectObject(dc.m_hDC, old);
        DeleteObject(bitmap);
        DeleteDC(dc.m_hDC);
        dc.m_hDC = dc.m_hAttribDC = nullptr;
    }
    CDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

void BM_BlitFloor(benchmark::State& state)
{
    Setup();
    Screen screen;
    Picture picture;
    for (auto _ : state)
        picture.DrawPictureFast(screen.dc.m_hDC, 0, 0, nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlitFloor)->Unit(benchmark::kMillisecond);

// One run of the effect frame after frame, the clock moving 5 ms a frame.
void BM_Transition(benchmark::State& state)
{
    Setup();
    Screen screen;
    Picture picture;
    const int speed = 0;
    auto effect = CreateTransitionEffect(unsigned(state.range(0)), &speed, &picture);
    effect->SetRunning();
    int elapsed = 0;
    for (auto _ : state) {
        effect->Draw(&screen.dc, 0, 0, nullptr);
        UserTestClockAdvanceForTesting(5);
        elapsed += 5;
        if (elapsed > effect->GetDuration()) {
            effect->Reset();
            elapsed = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
// Thirty effects: a tenth of a second each is enough for frames of a few milliseconds (the
// library's default half second each made this the longest benchmark of the run).
BENCHMARK(BM_Transition)->DenseRange(0, 29)->Unit(benchmark::kMillisecond)->MinTime(0.1);

void BM_Thumbnails(benchmark::State& state)
{
    Setup();
    const char* count = std::getenv("QV_BENCH_SLIDES");
    const int slides = count ? std::atoi(count) : 200;
    CPDoc* doc = new CPDoc;
    if (!doc->OnNewDocument()) {
        state.SkipWithError("no document");
        return;
    }
    // The slides are the set-up, not what is measured: no new-slide dialog for each.
    CPGlobalSettings::Instance().newSlideDialog = 0;
    while (doc->Slides()->GetCount() < slides)
        doc->NewSlideCommand();
    for (int n = 0; n < slides; ++n) {
        CPRectF box{100, 100, 620, 440};
        if (CPSlideObject* o = doc->Slides()->GetAt(n)->NewObject(1, &box)) {
            o->SetAttribute(443, 1);
            o->SetAttribute(385, LONG_PTR(RGB(n % 256, 90, 200)));
        }
    }
    CPThumbnailRenderer renderer;
    renderer.Create(nullptr);
    renderer.SetDocument(doc);
    renderer.ReleaseDeferredRenders();
    for (auto _ : state) {
        renderer.StartRender(true);
        renderer.WaitForWorker();
    }
    state.SetItemsProcessed(state.iterations() * slides);
    int drawn = 0;
    for (int n = 0; n < slides; ++n)
        drawn += renderer.HasThumbnail(doc->Slides()->GetAt(n)->GetId());
    state.counters["thumbnails"] = drawn;
    doc->OnCloseDocument();
}
// The worker renders; the calling thread only waits, so the wall clock is the measure.
BENCHMARK(BM_Thumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
