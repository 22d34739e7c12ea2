// A small windowed program for the input controls' display test: a frame holding two edits, a
// number-only edit with an up-down bound to it, a list box of twenty items, an editable combo
// box and a multi-line edit. It says on standard output where each control shows on the screen
// and the list's row height,
// then, one line each whenever they change: which control has the focus, each field's text
// (UTF-8) and selection, the list's selection and first row shown, the combo's selection and
// text, the up-down's position, and its parent's notifications. After a message the changed
// states come in this order: combo, focus, list, sel, text, updown.
//   fieldprobe <title>
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/Display.h"
#include "platform/user/WinUser.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

enum : int { kEdit = 10, kPaste = 11, kNumber = 12, kUpDown = 13, kList = 14, kCombo = 15, kMulti = 16 };

HWND g_frame = nullptr;

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string utf8(const std::u16string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    // The line's own ends stay visible.
    for (char& ch : out)
        if (ch == '\r')
            ch = '|';
        else if (ch == '\n')
            ch = '/';
    return out;
}

std::u16string textOf(HWND h)
{
    std::u16string t(size_t(GetWindowTextLengthW(h)) + 1, u'\0');
    t.resize(size_t(std::max(0, GetWindowTextW(h, t.data(), int(t.size())))));
    return t;
}

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_COMMAND:
        say("notify " + std::to_string(LOWORD(wp)) + " " + std::to_string(HIWORD(wp)));
        return 0;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr->code == UDN_DELTAPOS)
            say("delta " + std::to_string(reinterpret_cast<const NMUPDOWN*>(lp)->iDelta));
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

HWND make(const char16_t* cls, DWORD style, int id, int x, int y, int w, int h, const char16_t* text = u"")
{
    HWND c = CreateWindowExW(WS_EX_CLIENTEDGE, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, w, h,
                             g_frame, reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
    SendMessageW(c, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return c;
}

// The controls' state as lines, by what they tell.
std::map<std::string, std::string> state()
{
    std::map<std::string, std::string> s;
    const int focus = GetFocus() ? GetDlgCtrlID(GetFocus()) : 0;
    s["focus"] = "focus " + std::to_string(focus);
    for (int id : {kEdit, kPaste, kNumber, kMulti}) {
        HWND e = GetDlgItem(g_frame, id);
        DWORD a = 0, b = 0;
        SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        s["text" + std::to_string(id)] = "text " + std::to_string(id) + " " + utf8(textOf(e));
        s["sel" + std::to_string(id)] = "sel " + std::to_string(id) + " " + std::to_string(a) + " " + std::to_string(b);
    }
    HWND list = GetDlgItem(g_frame, kList);
    s["list"] = "list " + std::to_string(SendMessageW(list, LB_GETCURSEL, 0, 0)) + " " +
                std::to_string(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    HWND combo = GetDlgItem(g_frame, kCombo);
    s["combo"] = "combo " + std::to_string(SendMessageW(combo, CB_GETCURSEL, 0, 0)) + " " + utf8(textOf(combo));
    s["updown"] = "updown " + std::to_string(SendMessageW(GetDlgItem(g_frame, kUpDown), UDM_GETPOS32, 0, 0));
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: fieldprobe <title>\n", stderr);
        return 2;
    }
    if (!AfxRegisterControlClasses())
        return 1;
    WNDCLASSW wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = u"FieldProbe";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassW(&wc);
    std::u16string title;
    for (const char* p = argv[1]; *p; ++p)
        title += char16_t(static_cast<unsigned char>(*p));
    // The client area is 480 by 300 at (40, 30) of the screen.
    RECT outer{40, 30, 520, 330};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    g_frame = CreateWindowExW(0, u"FieldProbe", title.c_str(), WS_OVERLAPPEDWINDOW, outer.left, outer.top,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    if (!g_frame)
        return 1;
    make(u"Edit", ES_AUTOHSCROLL, kEdit, 10, 10, 200, 22);
    make(u"Edit", ES_AUTOHSCROLL, kPaste, 10, 40, 200, 22);
    make(u"Edit", ES_NUMBER, kNumber, 10, 70, 80, 22, u"5");
    HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, u"",
                                WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS,
                                0, 0, 16, 22, g_frame, reinterpret_cast<HMENU>(INT_PTR(kUpDown)), nullptr, nullptr);
    SendMessageW(spin, UDM_SETRANGE32, 0, 50);
    SendMessageW(spin, UDM_SETPOS32, 0, 5);
    HWND list = make(u"ListBox", LBS_NOTIFY | WS_VSCROLL, kList, 230, 10, 150, 120);
    for (int i = 1; i <= 20; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((u"Item " + std::u16string(1, char16_t(u'A' + i - 1))).c_str()));
    HWND combo = make(u"ComboBox", CBS_DROPDOWN | WS_VSCROLL, kCombo, 10, 110, 150, 150);
    for (const char16_t* item : {u"8", u"9", u"10", u"12"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    make(u"Edit", ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL, kMulti, 230, 150, 200, 60);
    ShowWindow(g_frame, SW_SHOW);
    UpdateWindow(g_frame);
    SetFocus(GetDlgItem(g_frame, kEdit));
    for (int id : {kEdit, kPaste, kNumber, kUpDown, kList, kCombo, kMulti}) {
        RECT r;
        GetWindowRect(GetDlgItem(g_frame, id), &r);
        RECT c;
        GetClientRect(GetDlgItem(g_frame, id), &c);
        POINT origin{0, 0};
        ClientToScreen(GetDlgItem(g_frame, id), &origin);
        // The control's client area on the screen.
        say("place " + std::to_string(id) + " " + std::to_string(origin.x) + " " + std::to_string(origin.y) + " " +
            std::to_string(c.right) + " " + std::to_string(c.bottom));
    }
    say("row " + std::to_string(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)));
    say(UserDisplayAvailable() ? "ready on a display" : "ready headless");
    std::map<std::string, std::string> last = state();
    for (const auto& [key, line] : last)
        say(line);
    say("state shown");
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        const std::map<std::string, std::string> now = state();
        for (const auto& [key, line] : now)
            if (last[key] != line)
                say(line);
        last = now;
    }
    return int(msg.wParam);
}
