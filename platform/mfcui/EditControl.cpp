#include "platform/mfcui/internal/EditControl.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/internal/ControlPaint.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace qvmfc {

namespace {

// Replaces units a..b of an edit's text (inserting no more than its limit allows), puts the
// caret after the insertion and reports the change.
void replaceRange(HWND hWnd, ControlState& s, int a, int b, std::u16string_view with)
{
    // The edit's own text: a subclass may answer text queries differently.
    std::u16string text(size_t(DefWindowProcW(hWnd, WM_GETTEXTLENGTH, 0, 0)) + 1, u'\0');
    text.resize(size_t(std::max<LRESULT>(
        0, DefWindowProcW(hWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())))));
    a = std::clamp(a, 0, int(text.size()));
    b = std::clamp(b, a, int(text.size()));
    std::u16string insert(with);
    size_t room = size_t(std::max(0, s.limit - (int(text.size()) - (b - a))));
    insert.resize(std::min(insert.size(), room));
    text.replace(size_t(a), size_t(b - a), insert);
    DefWindowProcW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    s.selStart = s.selEnd = a + int(insert.size());
    s.modified = true;
    NotifyParent(hWnd, EN_UPDATE);
    NotifyParent(hWnd, EN_CHANGE);
}

} // namespace

// An edit control's selection, limit and flags; its text is the window text.
LRESULT EditMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto length = [&] { return int(DefWindowProcW(hWnd, WM_GETTEXTLENGTH, 0, 0)); };
    auto clampSel = [&] {
        int n = length();
        s.selStart = std::clamp(s.selStart, 0, n);
        s.selEnd = std::clamp(s.selEnd, 0, n);
    };
    switch (msg) {
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcW(hWnd, msg, wParam, lParam);
        s.selStart = s.selEnd = 0;
        s.modified = false;
        // A single-line edit reports text set by the program too; a multiline one does not.
        if (!(GetWindowLongW(hWnd, GWL_STYLE) & ES_MULTILINE))
            NotifyParent(hWnd, EN_UPDATE), NotifyParent(hWnd, EN_CHANGE);
        return r;
    }
    case EM_GETSEL:
        clampSel();
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(std::min(s.selStart, s.selEnd));
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(std::max(s.selStart, s.selEnd));
        return MAKELONG(std::min(s.selStart, s.selEnd), std::max(s.selStart, s.selEnd));
    case EM_SETSEL: {
        // -1 as start removes the selection; -1 as end (or any negative) means the end of the text.
        int start = int(wParam), end = int(lParam);
        if (start == -1) {
            s.selStart = s.selEnd = std::max(s.selStart, s.selEnd);
        } else {
            s.selStart = start < 0 ? length() : start;
            s.selEnd = end < 0 ? length() : end;
        }
        clampSel();
        return 0;
    }
    case EM_REPLACESEL:
        clampSel();
        replaceRange(hWnd, s, std::min(s.selStart, s.selEnd), std::max(s.selStart, s.selEnd),
                     lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"");
        return 0;
    case WM_CHAR: {
        // Typing: replaces the selection; backspace deletes before the caret.
        DWORD style = DWORD(GetWindowLongW(hWnd, GWL_STYLE));
        if (style & ES_READONLY)
            return 0;
        clampSel();
        int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
        char16_t ch = char16_t(wParam);
        if (ch == u'\b') {
            if (a == b && a > 0)
                --a;
            if (a != b)
                replaceRange(hWnd, s, a, b, u"");
            return 0;
        }
        std::u16string insert;
        if (ch == u'\r' && (style & ES_MULTILINE))
            insert = u"\r\n";
        else if (ch >= 0x20 && !((style & ES_NUMBER) && (ch < u'0' || ch > u'9')))
            insert = std::u16string(1, ch);
        if (insert.empty() || length() - (b - a) + int(insert.size()) > s.limit)
            return 0; // not a character the edit takes, or no room left
        replaceRange(hWnd, s, a, b, insert);
        return 0;
    }
    case WM_KEYDOWN: {
        clampSel();
        int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
        switch (wParam) {
        case VK_LEFT: s.selStart = s.selEnd = a == b ? std::max(0, a - 1) : a; break;
        case VK_RIGHT: s.selStart = s.selEnd = a == b ? std::min(length(), b + 1) : b; break;
        case VK_HOME: s.selStart = s.selEnd = 0; break;
        case VK_END: s.selStart = s.selEnd = length(); break;
        case VK_DELETE:
            if (GetWindowLongW(hWnd, GWL_STYLE) & ES_READONLY)
                break;
            if (a == b && b < length())
                ++b;
            if (a != b)
                replaceRange(hWnd, s, a, b, u"");
            break;
        default: break;
        }
        return 0;
    }
    case EM_SETLIMITTEXT:
        s.limit = wParam == 0 ? 0x7FFFFFFE : int(std::min<WPARAM>(wParam, 0x7FFFFFFE));
        return 0;
    case EM_GETLIMITTEXT:
        return s.limit;
    case EM_SETREADONLY: {
        LONG style = GetWindowLongW(hWnd, GWL_STYLE);
        SetWindowLongW(hWnd, GWL_STYLE, wParam ? style | LONG(ES_READONLY) : style & ~LONG(ES_READONLY));
        return TRUE;
    }
    case EM_GETMODIFY:
        return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s.modified = wParam != 0;
        return 0;
    default:
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
}

void PaintEdit(HWND hWnd, HDC dc, ControlState& s)
{
    PaintEditFace(hWnd, dc, s.selStart, s.selEnd, s.font);
}

} // namespace qvmfc
