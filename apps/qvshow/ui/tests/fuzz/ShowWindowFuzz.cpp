// The show window over arbitrary key, click, wheel, menu-command and clock sequences on a small
// simulated monitor: no crash, no hang, and a window that ends its show is gone.
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/ui/SlideShowWnd.h"
#include "platform/com/ObjBase.h"
#include "platform/user/Display.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/winmm/MmSystem.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

void Register(const char16_t* module, std::initializer_list<CLSID> classes)
{
    HMODULE m = LoadLibraryW(module);
    // If the module doesn't load, get stays null and each class is skipped, so later creations
    // fail rather than this function. The cookies are not kept: the registrations last as long as
    // the process.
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

// The fuzzer calls its entry point many times in one process, so this runs once. COM must be
// started before the factories are registered.
void Setup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        CoInitialize(nullptr);
        Register(u"qvdraw", {CLSID_DrawingDocument, CLSID_AttributeSet, CLSID_AutoShape, CLSID_Curve, CLSID_Connector,
                             CLSID_TextArt, CLSID_Group});
        Register(u"support_graphics", {CLSID_QVGraphics, CLSID_QVSurface});
        UserTestClockEnableForTesting(TRUE);
        // Two small monitors: the show covers the first, 48 x 36 pixels.
        const RECT monitors[2] = {{0, 0, 48, 36}, {48, 0, 96, 36}};
        DisplaySetMonitorsForTesting(monitors, 2);
    });
}

struct Reader {
    const uint8_t* p;
    size_t n;
    // An exhausted input yields zeros, so the set-up code can ask for bytes without checking; only
    // the step loop looks at n.
    int Byte() { return n ? (--n, *p++) : 0; }
};

} // namespace

// The first bytes choose the slides, their transitions and the show options; the rest are read as
// steps sent to the window.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setup();
    Reader in{data, size};
    CPDoc* doc = new CPDoc;
    if (!doc->OnNewDocument()) {
        doc->OnCloseDocument();
        return 0;
    }
    const int count = 1 + in.Byte() % 5;
    // Slides straight in, without the new-slide dialog.
    CPGlobalSettings::Instance().newSlideDialog = 0;
    // Counts up from whatever the new document already holds, and relies on the dialog setting
    // cleared above.
    while (doc->Slides()->GetCount() < count)
        doc->NewSlideCommand();
    for (int n = 0; n < doc->Slides()->GetCount(); ++n) {
        CPAnimationSettings& a = doc->Slides()->GetAt(n)->Animation();
        // The range runs to 32, past the last transition type, 30, so numbers that create no
        // effect are tried as well.
        a.effect = in.Byte() % 33;
        a.speed = in.Byte() % 4;
        a.advanceTime = in.Byte() % 3;
        // The low byte is arbitrary; from the other byte only 0x04 is kept, which shifts to 0x400,
        // the hidden flag.
        a.flags = WORD(in.Byte() | (in.Byte() & 0x04) << 8);
    }
    doc->SlideShowSettings().options = in.Byte();
    CPGlobalSettings::Instance().popupMenu = in.Byte() & 1;
    if (CPSlideShowWnd::StartSlideShow(doc, in.Byte() & 1, nullptr)) {
        static constexpr UINT kCommands[] = {40225, 40226, 40227, 40228, 40229, 40230, 40231, 40232, 40233, 40237, 40238, 40239};
        for (int step = 0; step < 48 && in.n; ++step) {
            // Looked up afresh for each step, because the previous one may have ended the show and
            // destroyed its window.
            CPSlideShowWnd* wnd = CPSlideShowWnd::ShowOf(doc);
            if (!wnd || !::IsWindow(wnd->m_hWnd))
                break;
            HWND h = wnd->m_hWnd;
            const int op = in.Byte();
            const LPARAM at = MAKELPARAM(in.Byte() % 48, in.Byte() % 36);
            switch (op % 8) {
            // The remainder picks the message and bit 0x10 its variant: 8 sends the digit 8, 16
            // sends Return.
            case 0: ::SendMessageW(h, WM_KEYDOWN, WPARAM(op & 0x10 ? VK_RETURN : '0' + op % 10), 0); break;
            case 1:
                ::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
                // Any message may end the show, so the handle is tested before each further one.
                // The move adds 3 to the low word, which is x.
                if (::IsWindow(h))
                    ::SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, at + 3);
                if (::IsWindow(h))
                    ::SendMessageW(h, WM_LBUTTONUP, 0, at);
                break;
            case 2:
                ::SendMessageW(h, WM_RBUTTONDOWN, MK_RBUTTON, at);
                if (::IsWindow(h))
                    ::SendMessageW(h, WM_CONTEXTMENU, WPARAM(h), at);
                break;
            case 3: ::SendMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, op & 0x10 ? -120 : 120), at); break;
            case 4: ::SendMessageW(h, WM_COMMAND, kCommands[size_t(in.Byte()) % std::size(kCommands)], 0); break;
            default:
                // One step moves the clock by up to 255 * 25 = 6375 ms. Timer work is settled
                // first and messages are pumped after, so what the ticks posted reaches the
                // window.
                UserTestClockAdvanceForTesting(DWORD(in.Byte()) * 25);
                TimerSettleForTesting();
                TestPumpMessages(200);
                break;
            }
            // A window that said the show is over is gone.
            if (::IsWindow(h) && !wnd->Manager())
                std::abort();
        }
    }
    // Ends a show that is still running before its document closes; the final pump then handles
    // leftover messages so they don't reach the next input.
    CPSlideShowWnd::EndSlideShowFor(doc);
    doc->OnCloseDocument();
    TestPumpMessages(200);
    return 0;
}
