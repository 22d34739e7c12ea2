// A windowed program for the caret's display tests: a white frame with a grey child that owns
// the caret (2 by 20 pixels at (10, 10) of the child, the child at (50, 60) of the frame's
// client). Keys act on the caret and each reports its line once done:
//   m  moves it to (100, 50)    h  hides it    s  shows it
//   r  repaints the child and the frame       d  destroys it
//   n  makes a new caret at (100, 50) and shows it
// Each turn of the caret's blink clock reports "blink on" or "blink off" (off while hidden).
//   caretprobe <title>
#include "platform/gdi/Gdi.h"
#include "platform/user/Display.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <cstdio>
#include <string>

namespace {

HWND g_frame = nullptr;
HWND g_child = nullptr;

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        HBRUSH back = CreateSolidBrush(h == g_child ? RGB(200, 200, 200) : RGB(255, 255, 255));
        FillRect(dc, &rc, back);
        DeleteObject(back);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_CHAR:
        switch (wp) {
        case 'm': SetCaretPos(100, 50); say("moved"); break;
        case 'h': HideCaret(g_child); say("hidden"); break;
        case 's': ShowCaret(g_child); say("shown"); break;
        case 'r':
            InvalidateRect(g_child, nullptr, TRUE);
            InvalidateRect(g_frame, nullptr, TRUE);
            UpdateWindow(g_frame);
            UpdateWindow(g_child);
            say("repainted");
            break;
        case 'd': DestroyCaret(); say("destroyed"); break;
        case 'n':
            CreateCaret(g_child, nullptr, 2, 20);
            SetCaretPos(100, 50);
            ShowCaret(g_child);
            say("made");
            break;
        default: break;
        }
        return 0;
    case WM_DESTROY:
        if (h == g_frame)
            PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(h, m, wp, lp);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: caretprobe <title>\n", stderr);
        return 2;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"CaretProbe";
    RegisterClassExW(&wc);
    std::u16string title;
    for (const char* p = argv[1]; *p; ++p)
        title += char16_t(static_cast<unsigned char>(*p));
    RECT outer{40, 30, 360, 270};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    g_frame = CreateWindowExW(0, u"CaretProbe", title.c_str(), WS_OVERLAPPEDWINDOW, outer.left, outer.top,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    g_child = CreateWindowExW(0, u"CaretProbe", u"", WS_CHILD | WS_VISIBLE, 50, 60, 160, 100, g_frame, nullptr,
                              nullptr, nullptr);
    if (!g_frame || !g_child) {
        std::fputs("caretprobe: no window\n", stderr);
        return 1;
    }
    // The blink's turns are said from within the window layer: a line and nothing more.
    CaretBlinkHookForTesting([](BOOL shown) { say(shown ? "blink on" : "blink off"); });
    ShowWindow(g_frame, SW_SHOW);
    UpdateWindow(g_frame);
    SetFocus(g_child);
    CreateCaret(g_child, nullptr, 2, 20);
    SetCaretPos(10, 10);
    ShowCaret(g_child);
    say(UserDisplayAvailable() ? "ready on a display" : "ready headless");
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}
