// A message box on the X display: a window of its own with the text, the type's icon and
// buttons, modal to its owner, answered with the mouse or the keyboard.
#include "platform/gdi/Gdi.h"
#include "platform/user/Display.h"
#include "platform/user/WinUser.h"
#include "platform/user/internal/UserState.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qvuser {

namespace {

constexpr int kMargin = 12, kButtonW = 80, kButtonH = 24, kGap = 8, kIcon = 32, kMaxText = 420;

struct Box {
    std::u16string text;
    UINT type = 0;
    std::vector<std::pair<int, const char16_t*>> buttons;
    int focus = 0;   // the button Enter presses
    int pressed = -1; // the button held down by the mouse
    int result = 0;   // 0 while open
    RECT textRect{};
    int buttonsTop = 0;
    int clientW = 0;
};

std::vector<std::pair<int, const char16_t*>> buttonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, u"Cancel"}, {IDTRYAGAIN, u"&Try Again"}, {IDCONTINUE, u"&Continue"}};
    }
    return {{IDOK, u"OK"}};
}

// What Escape and the close button answer: Cancel where the box has one, OK for a box with
// OK alone; nothing for the others, which must be answered.
int escapeAnswer(const Box& b)
{
    for (const auto& [id, name] : b.buttons)
        if (id == IDCANCEL)
            return IDCANCEL;
    return b.buttons.size() == 1 ? b.buttons.front().first : 0;
}

RECT buttonRect(const Box& b, size_t i)
{
    const int row = int(b.buttons.size()) * (kButtonW + kGap) - kGap;
    const int x = (b.clientW - row) / 2 + int(i) * (kButtonW + kGap);
    return RECT{x, b.buttonsTop, x + kButtonW, b.buttonsTop + kButtonH};
}

int buttonAt(const Box& b, POINT p)
{
    for (size_t i = 0; i < b.buttons.size(); ++i) {
        RECT r = buttonRect(b, i);
        if (PtInRect(&r, p))
            return int(i);
    }
    return -1;
}

void drawIcon(HDC dc, UINT icon, int x, int y)
{
    const char16_t* mark = nullptr;
    COLORREF colour = 0;
    switch (icon) {
    case MB_ICONHAND: mark = u"\u00D7", colour = RGB(200, 40, 40); break;
    case MB_ICONQUESTION: mark = u"?", colour = RGB(40, 90, 200); break;
    case MB_ICONEXCLAMATION: mark = u"!", colour = RGB(230, 170, 0); break;
    case MB_ICONASTERISK: mark = u"i", colour = RGB(40, 90, 200); break;
    default: return;
    }
    HBRUSH fill = CreateSolidBrush(colour);
    HGDIOBJ ob = SelectObject(dc, fill), op = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, x, y, x + kIcon, y + kIcon);
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(fill);
    LOGFONTW lf{};
    lf.lfHeight = -22;
    lf.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ of = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT r{x, y, x + kIcon, y + kIcon};
    DrawTextW(dc, mark, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, of);
    DeleteObject(font);
}

void paint(HWND h, Box& b)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    drawIcon(dc, b.type & MB_ICONMASK, kMargin, kMargin);
    HGDIOBJ of = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT t = b.textRect;
    DrawTextW(dc, b.text.c_str(), int(b.text.size()), &t, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    for (size_t i = 0; i < b.buttons.size(); ++i) {
        RECT r = buttonRect(b, i);
        const bool focused = int(i) == b.focus;
        if (focused) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&r, -1, -1);
        }
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (int(i) == b.pressed ? DFCS_PUSHED : 0));
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(dc, b.buttons[i].second, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (focused) {
            InflateRect(&r, -3, -3);
            DrawFocusRect(dc, &r);
        }
    }
    SelectObject(dc, of);
    EndPaint(h, &ps);
}

LRESULT CALLBACK BoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* b = reinterpret_cast<Box*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!b)
        return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
    case WM_PAINT: paint(h, *b); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
        b->pressed = buttonAt(*b, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        if (b->pressed >= 0) {
            b->focus = b->pressed;
            SetCapture(h);
        }
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP: {
        const int at = buttonAt(*b, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        if (GetCapture() == h)
            ReleaseCapture();
        if (b->pressed >= 0 && at == b->pressed)
            b->result = b->buttons[size_t(at)].first;
        b->pressed = -1;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    case WM_KEYDOWN:
        switch (wp) {
        case VK_ESCAPE: b->result = escapeAnswer(*b); return 0;
        case VK_RETURN:
        case VK_SPACE: b->result = b->buttons[size_t(b->focus)].first; return 0;
        case VK_TAB:
        case VK_RIGHT:
        case VK_LEFT: {
            const int n = int(b->buttons.size());
            const bool back = wp == VK_LEFT || (wp == VK_TAB && GetKeyState(VK_SHIFT) < 0);
            b->focus = (b->focus + (back ? n - 1 : 1)) % n;
            InvalidateRect(h, nullptr, FALSE);
            return 0;
        }
        }
        return 0;
    case WM_CHAR: {
        // A button's underlined letter presses it.
        const char16_t c = char16_t(wp >= 'a' && wp <= 'z' ? wp - 32 : wp);
        for (const auto& [id, name] : b->buttons)
            for (const char16_t* p = name; *p; ++p)
                if (p[0] == u'&' && p[1] == c)
                    b->result = id;
        return 0;
    }
    case WM_CLOSE: b->result = escapeAnswer(*b); return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

const char16_t* boxClass()
{
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &BoxProc;
        wc.lpszClassName = u"QvMessageBox";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        return RegisterClassW(&wc) != 0;
    }();
    return registered ? u"QvMessageBox" : nullptr;
}

} // namespace

int messageBoxCaptionWidth(std::u16string_view caption)
{
    // The title in a bold face of the box's font (as title bars draw it), beside the frame's
    // icon and its buttons, so that no title is cut short.
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectW(&lf);
    HDC measure = GetDC(nullptr);
    HGDIOBJ of = SelectObject(measure, bold ? static_cast<HGDIOBJ>(bold) : GetStockObject(DEFAULT_GUI_FONT));
    const std::u16string title(caption);
    RECT t{0, 0, 0, 0};
    DrawTextW(measure, title.c_str(), int(title.size()), &t, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(measure, of);
    ReleaseDC(nullptr, measure);
    if (bold)
        DeleteObject(bold);
    return int(t.right - t.left) + 4 * GetSystemMetrics(SM_CXSIZE) + 2 * kMargin;
}

int messageBoxOnDisplay(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type)
{
    const char16_t* cls = boxClass();
    if (!cls)
        return 0;
    Box b;
    b.text = std::u16string(text);
    b.type = type;
    b.buttons = buttonsOf(type);
    b.focus = std::min<int>(int((type & MB_DEFMASK) >> 8), int(b.buttons.size()) - 1);
    owner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    // The text's size in the box's font, wrapped at a width a reader takes in.
    HDC measure = GetDC(nullptr);
    HGDIOBJ of = SelectObject(measure, GetStockObject(DEFAULT_GUI_FONT));
    RECT t{0, 0, kMaxText, 0};
    DrawTextW(measure, b.text.c_str(), int(b.text.size()), &t,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(measure, of);
    ReleaseDC(nullptr, measure);
    const bool icon = (type & MB_ICONMASK) != 0;
    const int textLeft = kMargin + (icon ? kIcon + kMargin : 0);
    const int textH = std::max<int>(t.bottom, icon ? kIcon : 0);
    b.textRect = RECT{textLeft, kMargin + (textH - t.bottom) / 2, textLeft + t.right, kMargin + (textH - t.bottom) / 2 + t.bottom};
    const int row = int(b.buttons.size()) * (kButtonW + kGap) - kGap;
    b.clientW = std::max({int(textLeft + t.right + kMargin), row + 2 * kMargin, messageBoxCaptionWidth(caption)});
    // Never wider than the work area, where a very long title is cut as Windows cuts it.
    {
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        if (work.right - work.left > 0)
            b.clientW = std::min<int>(b.clientW, std::max<int>(row + 2 * kMargin, int(work.right - work.left) - 16));
    }
    b.buttonsTop = kMargin + textH + kMargin + 4;
    const int clientH = b.buttonsTop + kButtonH + kMargin;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | ((type & (MB_TOPMOST | MB_SYSTEMMODAL)) ? WS_EX_TOPMOST : 0);
    RECT frame{0, 0, b.clientW, clientH};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int w = frame.right - frame.left, hgt = frame.bottom - frame.top;
    // Over the owner's middle, else the work area's, and inside the work area.
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT over = area;
    if (owner)
        GetWindowRect(owner, &over);
    const int x = std::clamp<int>((over.left + over.right - w) / 2, area.left, std::max<int>(area.left, area.right - w));
    const int y = std::clamp<int>((over.top + over.bottom - hgt) / 2, area.top, std::max<int>(area.top, area.bottom - hgt));
    const std::u16string title(caption);
    HWND h = CreateWindowExW(exStyle, cls, title.c_str(), style, x, y, w, hgt, owner, nullptr, nullptr, nullptr);
    if (!h)
        return 0;
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&b));
    const BOOL ownerWasDisabled = owner ? EnableWindow(owner, FALSE) : FALSE;
    ShowWindow(h, SW_SHOWNORMAL);
    SetActiveWindow(h);
    SetFocus(h);
    bool quit = false;
    int quitCode = 0;
    while (!b.result && IsWindow(h)) {
        MSG m;
        if (!GetMessageW(&m, nullptr, 0, 0)) {
            quit = true;
            quitCode = int(m.wParam);
            break;
        }
        // Keys typed anywhere in the program answer the box while it is up.
        if ((m.message == WM_KEYDOWN || m.message == WM_CHAR) && m.hwnd != h)
            m.hwnd = h;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    if (owner && !ownerWasDisabled)
        EnableWindow(owner, TRUE);
    if (IsWindow(h)) {
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        DestroyWindow(h);
    }
    if (owner && IsWindow(owner))
        SetActiveWindow(owner);
    if (quit) {
        PostQuitMessage(quitCode);
        return b.result ? b.result : (escapeAnswer(b) ? escapeAnswer(b) : b.buttons[size_t(b.focus)].first);
    }
    return b.result;
}

} // namespace qvuser
