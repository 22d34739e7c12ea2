// The show manager over arbitrary transition records (type, speed, flags, advance time, hidden),
// show settings and sequences of steps, jumps, pauses, paints and clock moves: no crash, no
// hang, every answer one of the documented results and the current slide inside the show.
#include "apps/qvshow/ui/SSManager.h"

#include "apps/qvshow/doc/ShowSettings.h"
#include "apps/qvshow/doc/Slide.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/winmm/MmSystem.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Small, so that the dissolve's one-pixel blocks stay few.
constexpr int kW = 16, kH = 12;

void RegisterGraphics()
{
    static std::once_flag once;
    std::call_once(once, [] {
        CoInitialize(nullptr);
        UserTestClockEnableForTesting(TRUE);
        HMODULE m = LoadLibraryW(u"support_graphics");
        if (!m)
            m = LoadLibraryW(u"libsupport_graphics.so");
        if (!m)
            return;
        auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(m, "DllGetClassObject"));
        for (const CLSID& clsid : {CLSID_QVGraphics, CLSID_QVSurface}) {
            IUnknown* factory = nullptr;
            if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                continue;
            DWORD cookie = 0;
            CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
            factory->Release();
        }
    });
}

// A window stand-in: a memory DC of the slide area's size, slides drawn as nothing, and the
// timer thread's work kept until the "window's thread" (the fuzzer) runs it.
class Provider final : public IPSSWndProvider {
public:
    Provider()
    {
        m_dc = CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(screen, kW, kH);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Provider()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC GetShowDC() override { return m_dc; }
    bool GetGraphics(IGraphics** g) override
    {
        *g = nullptr;
        return false;
    }
    void Invalidate(bool) override {}
    void GetShowRect(RECT* r) override { *r = RECT{0, 0, kW, kH}; }
    void DrawSlide(CPSlide*, IGraphics*) override {}
    void PostShowWork(int kind, UINT token) override
    {
        std::lock_guard hold(m_lock);
        m_work.emplace_back(kind, token);
    }
    std::vector<std::pair<int, UINT>> TakeWork()
    {
        std::lock_guard hold(m_lock);
        return std::exchange(m_work, {});
    }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    std::mutex m_lock;
    std::vector<std::pair<int, UINT>> m_work;
};

struct Reader {
    const uint8_t* p;
    size_t n;
    int Byte() { return n ? (--n, *p++) : 0; }
};

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

// Every frame makes and frees many small regions: a smaller quarantine keeps a long run's
// resident memory within the fuzzer's limit (freed blocks are still checked while quarantined).
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=64"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RegisterGraphics();
    Reader in{data, size};
    const int count = 1 + in.Byte() % 8;
    auto* slides = new TOrderIdCollection<CPSlide>;
    for (int n = 1; n <= count; ++n) {
        CPSmartPtr<CPSlide> slide(new CPSlide);
        slide->ExternalRelease(); // the smart pointer holds the one reference
        slide->Attach(nullptr, nullptr, n, 0);
        CPAnimationSettings& a = slide->Animation();
        a.effect = in.Byte() % 40;
        a.speed = in.Byte() % 6 - 1;
        a.advanceTime = in.Byte() % 4;
        a.flags = WORD(in.Byte() | in.Byte() << 8);
        slides->Add(slide);
    }
    CPSlideShowSettings settings;
    settings.options = in.Byte();
    settings.firstSlide = WORD(in.Byte() % 10);
    settings.lastSlide = WORD(in.Byte() % 10);
    CPGlobalSettings::Instance().blackSlide = in.Byte() & 1;
    {
        Provider provider;
        CPSSManager manager(&provider, slides, &settings);
        auto inShow = [&] {
            const int c = manager.Current();
            Check(c == -1 || c == -2 || (c >= 0 && c <= count));
        };
        auto result = [](int r) { Check(r == 0 || r == 2 || r == 3 || r == 4); };
        result(manager.Start(in.Byte() % 10 - 1));
        for (int step = 0; step < 64 && in.n; ++step) {
            const int op = in.Byte();
            switch (op % 9) {
            case 0: result(manager.Next(op & 0x10)); break;
            case 1: result(manager.Prev(op & 0x10)); break;
            case 2: result(manager.GoTo(in.Byte() % 12 - 2)); break;
            case 3: result(manager.Pause()); break;
            case 4: result(manager.Resume()); break;
            case 5: {
                std::lock_guard hold(manager.AnimManager()->FrameLock());
                CDC dc;
                dc.m_hDC = dc.m_hAttribDC = provider.GetShowDC();
                manager.Paint(&dc);
                dc.m_hDC = dc.m_hAttribDC = nullptr;
                break;
            }
            case 6: result(manager.Start(in.Byte() % 10 - 1)); break;
            default: {
                UserTestClockAdvanceForTesting(DWORD(in.Byte()) * 20);
                TimerSettleForTesting();
                for (const auto& [kind, token] : provider.TakeWork())
                    manager.OnShowWork(kind, token);
                break;
            }
            }
            inShow();
        }
        manager.StopShow();
    }
    slides->Release();
    return 0;
}
