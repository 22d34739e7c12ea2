// A small windowed program for the pop-up menu's display test: a frame that tracks a pop-up menu
// where it is right-clicked (its choice posted as WM_COMMAND) and, on the key R, at (100, 100) of
// its client area (its choice returned); on T a menu of 60 rows, taller than the screen, and on D
// one with an item the frame draws (blue, orange while chosen), both there too. It reports on standard output, one line each, where
// each level of the menu shows with its rows' places, the menu's notifications, what
// TrackPopupMenu answered, the commands and clicks the frame itself receives.
//   menuprobe <title>
#include "platform/gdi/Gdi.h"
#include "platform/user/Display.h"
#include "platform/user/Menu.h"
#include "platform/user/OwnerDraw.h"
#include "platform/user/WinUser.h"

#include <cstdio>
#include <string>

namespace {

HMENU g_menu = nullptr;
HMENU g_tall = nullptr;
HMENU g_drawn = nullptr;
constexpr COLORREF kDrawnInk = RGB(0, 128, 255), kDrawnHotInk = RGB(255, 128, 0);

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string place(const RECT& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
           std::to_string(r.bottom - r.top);
}

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_ENTERIDLE: {
        if (wp != MSGF_MENU)
            return 0;
        const auto shown = reinterpret_cast<HWND>(lp);
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(shown, MN_GETHMENU, 0, 0));
        RECT r;
        GetWindowRect(shown, &r);
        std::string line = "menu shown " + place(r) + " rows";
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            if (GetMenuItemRect(h, menu, UINT(i), &r))
                line += " " + std::to_string((r.top + r.bottom) / 2);
        say(line);
        return 0;
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        mis->itemWidth = 100;
        mis->itemHeight = 24;
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        HBRUSH b = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? kDrawnHotInk : kDrawnInk);
        FillRect(dis->hDC, &dis->rcItem, b);
        DeleteObject(b);
        return TRUE;
    }
    case WM_ENTERMENULOOP: say("enter"); return 0;
    case WM_EXITMENULOOP: say("exit"); return 0;
    case WM_INITMENUPOPUP: say("init " + std::to_string(LOWORD(lp))); return 0;
    case WM_UNINITMENUPOPUP: say("uninit"); return 0;
    case WM_MENUSELECT:
        say(HIWORD(wp) == 0xFFFF && !lp ? std::string("select none") : "select " + std::to_string(LOWORD(wp)));
        return 0;
    case WM_COMMAND: say("command " + std::to_string(LOWORD(wp))); return 0;
    case WM_RBUTTONUP: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(h, &p);
        say("tracked " + std::to_string(TrackPopupMenu(g_menu, TPM_LEFTALIGN, p.x, p.y, 0, h, nullptr)));
        return 0;
    }
    case WM_KEYDOWN:
        if (wp == 'R' || wp == 'T' || wp == 'D') {
            POINT p{100, 100};
            ClientToScreen(h, &p);
            HMENU menu = wp == 'T' ? g_tall : wp == 'D' ? g_drawn : g_menu;
            say("returned " + std::to_string(TrackPopupMenu(menu, TPM_RETURNCMD, p.x, p.y, 0, h, nullptr)));
        }
        return 0;
    case WM_LBUTTONDOWN: say("lbuttondown frame"); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: menuprobe <title>\n", stderr);
        return 2;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = u"MenuProbe";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassW(&wc);
    std::u16string title;
    for (const char* p = argv[1]; *p; ++p)
        title += char16_t(static_cast<unsigned char>(*p));
    // The client area is 400 by 300 at (40, 30) of the screen.
    RECT outer{40, 30, 440, 330};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND frame = CreateWindowExW(0, u"MenuProbe", title.c_str(), WS_OVERLAPPEDWINDOW, outer.left, outer.top,
                                 outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    if (!frame)
        return 1;
    HMENU more = CreatePopupMenu();
    AppendMenuW(more, MF_STRING, 201, u"&Alpha");
    AppendMenuW(more, MF_STRING, 202, u"&Beta");
    g_menu = CreatePopupMenu();
    AppendMenuW(g_menu, MF_STRING, 101, u"&Open\tCtrl+O");
    AppendMenuW(g_menu, MF_STRING | MF_CHECKED, 102, u"&Save");
    AppendMenuW(g_menu, MF_STRING | MF_GRAYED, 103, u"&Print");
    AppendMenuW(g_menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(g_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), u"&More");
    AppendMenuW(g_menu, MF_STRING, 104, u"E&xit");
    g_tall = CreatePopupMenu();
    for (UINT i = 1; i <= 60; ++i)
        AppendMenuW(g_tall, MF_STRING, 300 + i, (u"Row " + std::u16string(1, char16_t(u'0' + i / 10)) + char16_t(u'0' + i % 10)).c_str());
    g_drawn = CreatePopupMenu();
    AppendMenuW(g_drawn, MF_STRING, 401, u"&Plain");
    AppendMenuW(g_drawn, MF_OWNERDRAW, 402, nullptr);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    SetFocus(frame);
    say(UserDisplayAvailable() ? "ready on a display" : "ready headless");
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DestroyMenu(g_menu);
    DestroyMenu(g_tall);
    DestroyMenu(g_drawn);
    return int(msg.wParam);
}
