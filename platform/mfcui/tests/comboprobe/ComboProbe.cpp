// A small windowed program for the combo box's display test: a frame holding a drop-down list
// combo of three items (or of <items>, "Item A", "Item B", ..., five rows of them shown), the
// first selected. It reports on standard output, one line each, the combo's notifications, the
// selection after each change, clicks the frame itself receives, where its list shows, the first
// row it shows when that changes, and when it goes.
//   comboprobe <title> [<items>]
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/Display.h"
#include "platform/user/WinUser.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

HWND g_combo = nullptr;

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_COMMAND:
        if (LOWORD(wp) == 6) {
            say("notify " + std::to_string(HIWORD(wp)));
            if (HIWORD(wp) == CBN_SELCHANGE)
                say("selected " + std::to_string(SendMessageW(g_combo, CB_GETCURSEL, 0, 0)));
        }
        return 0;
    case WM_LBUTTONDOWN: say("lbuttondown frame"); return 0;
    case WM_SETFOCUS: SetFocus(g_combo); return 0; // as a dialog gives its control the focus
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

} // namespace

int main(int argc, char** argv)
{
    const int items = argc == 3 ? std::atoi(argv[2]) : 0;
    if ((argc != 2 && argc != 3) || (argc == 3 && (items < 1 || items > 1000))) {
        std::fputs("usage: comboprobe <title> [<items>: 1 to 1000]\n", stderr);
        return 2;
    }
    if (!AfxRegisterControlClasses())
        return 1;
    WNDCLASSW wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = u"ComboProbe";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassW(&wc);
    std::u16string title;
    for (const char* p = argv[1]; *p; ++p)
        title += char16_t(static_cast<unsigned char>(*p));
    // The client area is 320 by 240 at (40, 30) of the screen; the combo at (10, 10) of it.
    RECT outer{40, 30, 360, 270};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND frame = CreateWindowExW(0, u"ComboProbe", title.c_str(), WS_OVERLAPPEDWINDOW, outer.left, outer.top,
                                 outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    g_combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 10, 10, 120,
                              100, frame, reinterpret_cast<HMENU>(INT_PTR(6)), nullptr, nullptr);
    if (!frame || !g_combo)
        return 1;
    for (const char16_t* item : {u"Alpha", u"Beta", u"Gamma"})
        if (!items)
            SendMessageW(g_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    for (int i = 0; i < items; ++i)
        SendMessageW(g_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((u"Item " + std::u16string(1, char16_t(u'A' + i % 26))).c_str()));
    if (items)
        SendMessageW(g_combo, CB_SETMINVISIBLE, 5, 0);
    SendMessageW(g_combo, CB_SETCURSEL, 0, 0);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    SetFocus(g_combo);
    RECT field;
    GetClientRect(g_combo, &field);
    say("field " + std::to_string(field.bottom));
    say(UserDisplayAvailable() ? "ready on a display" : "ready headless");
    HWND shown = nullptr;
    LRESULT top = 0;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        HWND list = FindWindowW(u"ComboLBox", nullptr);
        if (list && list != shown && IsWindowVisible(list)) {
            RECT r;
            GetWindowRect(list, &r);
            say("list shown " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top));
            shown = list;
            top = SendMessageW(g_combo, CB_GETTOPINDEX, 0, 0);
        } else if (list && list == shown && SendMessageW(g_combo, CB_GETTOPINDEX, 0, 0) != top) {
            top = SendMessageW(g_combo, CB_GETTOPINDEX, 0, 0);
            say("top " + std::to_string(top));
        } else if (!list && shown) {
            say("list gone");
            shown = nullptr;
        }
    }
    return int(msg.wParam);
}
