/*
 * Implements two window classes that draw a caption with a line, and the MFC wrappers that drive
 * them by messages. Both classes share lineProc and paint, and a flag tells them apart. Each
 * window's LineState is allocated in WM_CREATE, reached through GWLP_USERDATA and freed in
 * WM_DESTROY. The wrappers keep no state of their own, and RegisterLineClasses has to run before
 * one of them can create its window.
 */
#include "libs/qvctrls/line/LineCtrl.h"

#include "platform/gdi/Gdi.h"

#include <cstdlib>
#include <string>

namespace {

// The state of one window, in GWLP_USERDATA from WM_CREATE to WM_DESTROY.
struct LineState {
    COLORREF textColour;
    COLORREF lineColour;
    int lineWidth;
    // In pixels: for "QVLINE" the gap between the caption's end and the line, for "QVUNDERLINE"
    // the drop from the caption's bottom to the line.
    int distance;
    // In characters, without the terminator; 0 when text is null.
    int textLength;
    // An owned copy, freed with std::free; null without a caption.
    WCHAR* text;
    // Borrowed, never deleted here; when null, painting uses the default GUI font.
    HFONT font;
    BOOL enabled;
    HFONT boldFont; // "QVUNDERLINE": the bold copy of font, owned
};

// Null before WM_CREATE and after WM_DESTROY. Windows sends messages in both phases, so every user
// of the state tests it.
LineState* stateOf(HWND hwnd) { return reinterpret_cast<LineState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// The caller frees the result with std::free. Null input and a failed allocation both give null
// with length 0, so the pair stays consistent.
WCHAR* copyText(LPCWSTR text, int& length)
{
    length = 0;
    if (text == nullptr)
        return nullptr;
    length = int(std::char_traits<char16_t>::length(text));
    // The zeroed extra character is the terminator; the copy below does not write one.
    auto* copy = static_cast<WCHAR*>(std::calloc(size_t(length) + 1, sizeof(WCHAR)));
    if (copy)
        std::char_traits<char16_t>::copy(copy, text, size_t(length));
    else
        length = 0;
    return copy;
}

// Builds the bold font anew at each call, so a font set in the meantime is picked up. On failure
// it falls back to the normal font. The state owns the result, so callers must not delete it.
HFONT boldOf(LineState& s)
{
    LOGFONTW lf{};
    HFONT base = s.font ? s.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (GetObjectW(base, sizeof lf, &lf) == 0)
        return base;
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectW(&lf);
    if (bold == nullptr)
        return base;
    // The previous copy is deleted only once its successor exists; it is in no DC by now, because
    // paint puts the old font back.
    if (s.boldFont)
        DeleteObject(s.boldFont);
    s.boldFont = bold;
    return bold;
}

void paint(HWND hwnd, LineState& s, bool underline)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    if (HWND parent = GetParent(hwnd)) {
        // The classes have no background brush, so this fill with the parent's brush is what
        // clears the window. The parent may also change the DC while answering, which is why text
        // mode and colour are set afterwards.
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                           reinterpret_cast<LPARAM>(hwnd)));
        if (brush)
            FillRect(dc, &client, brush);
    }
    HFONT font = s.font ? s.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ oldFont = SelectObject(dc, underline ? boldOf(s) : font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, s.enabled ? s.textColour : GetSysColor(COLOR_GRAYTEXT));
    RECT m = client;
    if (s.text) {
        RECT r = client;
        DrawTextW(dc, s.text, -1, &r, DT_SINGLELINE);
        // DT_CALCRECT draws nothing and shrinks m to the caption's extent, from which the line is
        // placed.
        m = RECT{0, 0, 0, 0};
        DrawTextW(dc, s.text, -1, &m, DT_SINGLELINE | DT_CALCRECT);
    } else {
        // No caption has no width but keeps the client's height, so a "QVLINE" line starts at
        // distance and runs at mid-height.
        m.right = m.left;
    }
    HPEN pen = CreatePen(PS_SOLID, s.lineWidth, s.enabled ? s.lineColour : GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (underline) {
        // A caption 16 high with the default distance of 2 puts the line at y = 18, from the left
        // edge across the client.
        MoveToEx(dc, m.left, m.bottom + s.distance, nullptr);
        LineTo(dc, client.right, m.bottom + s.distance);
    } else {
        // A caption measuring 40 x 16 with the default distance of 6 gives y = 16 / 2 - 1 = 7 and
        // a line starting at x = 46.
        int y = (m.top + m.bottom) / 2 - 1;
        MoveToEx(dc, m.right + s.distance, y, nullptr);
        LineTo(dc, client.right, y);
    }
    // GDI does not delete an object that is selected into a DC, so font and pen are swapped out
    // before the pen is deleted here and the bold font at a later call.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    EndPaint(hwnd, &ps);
}

LRESULT lineProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool underline)
{
    LineState* s = stateOf(hwnd);
    // Stores lParam converted to the field's own type, so one body serves both colours and
    // integers.
    auto setter = [&](auto& field) -> LRESULT {
        if (!s)
            return 0;
        field = static_cast<std::remove_reference_t<decltype(field)>>(lParam);
        if (wParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    };
    switch (msg) {
    case WM_CREATE: {
        // Zeroed memory, so boldFont starts out null.
        auto* created = static_cast<LineState*>(std::calloc(1, sizeof(LineState)));
        // Answering -1 to WM_CREATE makes the window creation fail.
        if (!created)
            return -1;
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        created->textColour = underline ? 0 : RGB(0, 70, 213);
        created->lineColour = GetSysColor(COLOR_BTNSHADOW);
        created->lineWidth = 1;
        created->distance = underline ? 2 : 6;
        created->text = copyText(cs ? cs->lpszName : nullptr, created->textLength);
        created->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        created->enabled = TRUE;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        return 0;
    }
    case WM_DESTROY:
        if (s) {
            // Cleared before the memory goes, so messages that follow WM_DESTROY find no state.
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            std::free(s->text);
            if (s->boldFont)
                DeleteObject(s->boldFont);
            std::free(s);
        }
        return 0;
    // Nothing to recompute: positions are worked out in paint, and the class styles repaint the
    // window on a size change.
    case WM_SIZE:
        return 0;
    case WM_ENABLE:
        if (s) {
            s->enabled = BOOL(wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_SETTEXT:
        if (s) {
            // The state's copy serves painting and WM_GETTEXT; DefWindowProcW below gets the text
            // as well. Only "QVUNDERLINE" asks for a repaint here.
            std::free(s->text);
            s->text = copyText(reinterpret_cast<LPCWSTR>(lParam), s->textLength);
            if (underline)
                InvalidateRect(hwnd, nullptr, TRUE);
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        if (!s || !out)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        // The size in wParam includes the terminator; 0 is turned away here because the
        // subtraction below would wrap round to a huge count.
        if (!s->text || wParam == 0)
            return 0;
        // A caption of 5 characters and a buffer of 4 give n = min(5, 3) = 3: three characters, a
        // terminator and the answer 3.
        size_t n = std::min(size_t(s->textLength), size_t(wParam) - 1);
        std::char_traits<char16_t>::copy(out, s->text, n);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_PAINT:
        if (!s)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        paint(hwnd, *s, underline);
        return 0;
    case WM_SETFONT:
        // Just stores the handle; the next paint uses it.
        if (s)
            s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return s ? reinterpret_cast<LRESULT>(s->font) : 0;
    // The test has to come before the call, since passing the field already dereferences s.
    case QVLM_SETTEXTCOLOR:
        return s ? setter(s->textColour) : 0;
    case QVLM_GETTEXTCOLOR:
        return s ? LRESULT(s->textColour) : 0;
    case QVLM_GETLINECOLOR:
        return s ? LRESULT(s->lineColour) : 0;
    case QVLM_SETLINEWIDTH:
        return s ? setter(s->lineWidth) : 0;
    case QVLM_GETLINEWIDTH:
        return s ? LRESULT(s->lineWidth) : 0;
    case QVLM_SETDISTANCE:
        return s ? setter(s->distance) : 0;
    case QVLM_GETDISTANCE:
        return s ? LRESULT(s->distance) : 0;
    case QVLM_SETLINECOLOR:
        return s ? setter(s->lineColour) : 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK lineWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return lineProc(hwnd, msg, wParam, lParam, false);
}

LRESULT CALLBACK underlineWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return lineProc(hwnd, msg, wParam, lParam, true);
}

} // namespace

namespace qvctrls {

// Can be called repeatedly: a class that is already known is skipped.
void RegisterLineClasses(HINSTANCE module)
{
    const struct {
        LPCWSTR name;
        WNDPROC proc;
    } classes[] = {{u"QVLINE", &lineWndProc}, {u"QVUNDERLINE", &underlineWndProc}};
    for (const auto& c : classes) {
        WNDCLASSW existing{};
        if (GetClassInfoW(module, c.name, &existing))
            continue;
        WNDCLASSW wc{};
        // CS_GLOBALCLASS lets other modules of the process create these windows. The redraw styles
        // repaint the whole window on resizing, which a line reaching to the right edge needs.
        wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = 4;
        wc.hInstance = module;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // Nothing is erased beforehand; paint fills the background itself.
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        wc.lpszClassName = c.name;
        RegisterClassW(&wc); // a failure leaves the class unusable, and nothing else
    }
}

} // namespace qvctrls

IMPLEMENT_DYNCREATE(CQVLineCtrl, CWnd)
IMPLEMENT_DYNCREATE(CQVUnderLineCtrl, CQVLineCtrl)

CQVLineCtrl::CQVLineCtrl() = default;
// Destroying the window here sends WM_DESTROY, which frees its LineState. It covers the derived
// class too.
CQVLineCtrl::~CQVLineCtrl() { DestroyWindow(); }

LPCWSTR CQVLineCtrl::ClassName() const { return u"QVLINE"; }

BOOL CQVLineCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // ClassName is virtual, so a derived wrapper gets its own window class without a Create of its
    // own. The null caption leaves the state's text null until WM_SETTEXT.
    return CWnd::Create(ClassName(), nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CQVLineCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    BOOL ok = Create(dwStyle, rect, pParentWnd, nID);
    if (!ok)
        return ok;
    // The extended style is added to the finished window, so WM_CREATE runs without it.
    return ModifyStyleEx(0, dwExStyle);
}

// The zero wParam means that a caller can set several values and then invalidate once.
LRESULT CQVLineCtrl::SetTextColor(COLORREF colour) { return SendMessage(QVLM_SETTEXTCOLOR, 0, LPARAM(colour)); }
COLORREF CQVLineCtrl::GetTextColor() const { return COLORREF(SendMessage(QVLM_GETTEXTCOLOR)); }
LRESULT CQVLineCtrl::SetLineColor(COLORREF colour) { return SendMessage(QVLM_SETLINECOLOR, 0, LPARAM(colour)); }
COLORREF CQVLineCtrl::GetLineColor() const { return COLORREF(SendMessage(QVLM_GETLINECOLOR)); }
LRESULT CQVLineCtrl::SetLineWdith(int width) { return SendMessage(QVLM_SETLINEWIDTH, 0, LPARAM(width)); }
int CQVLineCtrl::GetLineWidth() const { return int(SendMessage(QVLM_GETLINEWIDTH)); }
LRESULT CQVLineCtrl::SetDistToLine(int distance) { return SendMessage(QVLM_SETDISTANCE, 0, LPARAM(distance)); }
int CQVLineCtrl::GetDistToLine() const { return int(SendMessage(QVLM_GETDISTANCE)); }

CQVUnderLineCtrl::CQVUnderLineCtrl() = default;
CQVUnderLineCtrl::~CQVUnderLineCtrl() = default;

// The inherited setters and getters work unchanged, because both window classes answer the same
// messages.
LPCWSTR CQVUnderLineCtrl::ClassName() const { return u"QVUNDERLINE"; }
