/*
 * Shows the lines of a text provider in a scrolling window and lets the mouse set column breaks on
 * them. AttachLines measures the font, works out how many rows and columns fit, sets both scroll
 * bars and ends in RebuildText, which cuts the visible part of the text into one string for Paint.
 * The scroll bars themselves hold the position, and the other steps read it back from there.
 * Breaks are character positions in the line, not pixels, so they survive scrolling. The window
 * must exist before AttachLines measures it.
 */
#include "libs/qvdialogs/columns/FixedWidthColsCtrl.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/Display.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char16_t* kRulerClass = u"QvTextColumnsRuler";

void RegisterRulerClass()
{
    // Registered as the framework registers its own classes, where window creation looks.
    WNDCLASSW wc = {};
    HINSTANCE instance = nullptr;
    // The class stays registered after the first ruler, and registering the name twice would fail
    // and throw, so a hit ends the work here.
    if (::GetClassInfoW(instance, kRulerClass, &wc))
        return;
    wc = {};
    // Without CS_DBLCLKS the second press would arrive as another WM_LBUTTONDOWN instead of
    // WM_LBUTTONDBLCLK, and no break could be removed.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kRulerClass;
    if (!::RegisterClassW(&wc))
        AfxThrowResourceException();
}

int WheelLines()
{
    UINT lines = 3;
    if (!::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        lines = 3;
    return int(lines);
}

} // namespace

CSFixedWidthColsFileCtrl::CSFixedWidthColsFileCtrl()
{
    RegisterRulerClass();
    m_erasePen.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOW));
}

CSFixedWidthColsFileCtrl::~CSFixedWidthColsFileCtrl()
{
    // The window goes while the font, the breaks and this class's WindowProc still exist, because
    // destroying it sends messages back to the object.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CSFixedWidthColsFileCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::CreateEx(0, kRulerClass, u"", style, rect, parent, id);
}

void CSFixedWidthColsFileCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    if (!m_font.GetSafeHandle())
        m_font.CreatePointFont(80, u"Courier");
    ModifyStyle(0, WS_HSCROLL | WS_VSCROLL);
    ModifyStyleEx(0, WS_EX_CLIENTEDGE);
}

void CSFixedWidthColsFileCtrl::AttachLines(CSITextProvider* provider)
{
    m_provider = provider;
    m_lineCount = provider ? provider->GetLineCount() : 0;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, m_font.GetSafeHandle());
    TEXTMETRICW tm = {};
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    m_rowHeight = std::max<int>(1, tm.tmHeight - tm.tmInternalLeading / 2);
    m_charWidth = std::max<int>(1, tm.tmAveCharWidth);

    int longest = 0;
    for (int i = 0; i < m_lineCount; ++i) {
        LPCWSTR line = provider->GetLine(i);
        if (line)
            longest = std::max(longest, int(std::char_traits<char16_t>::length(line)));
    }
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    // Only whole characters count. With 8 pixels a character and a client width of 204, a longest
    // line of 10 characters gives 10 columns and one of 100 gives 204 / 8 = 25.
    m_visibleColumns = longest * m_charWidth < width ? longest : width / m_charWidth;
    m_visibleRows = m_lineCount * m_rowHeight < height ? m_lineCount : height / m_rowHeight;

    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range is inclusive, hence the minus one: 100 characters with a page of 25 give nMax 99
    // and a last position of 75. nPos is 0 here, so attaching lines scrolls back to the start.
    si.nMax = std::max(0, longest - 1);
    si.nPage = UINT(m_visibleColumns);
    ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
    si.nMax = std::max(0, m_lineCount - 1);
    si.nPage = UINT(m_visibleRows);
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
    RebuildText();
}

void CSFixedWidthColsFileCtrl::RebuildText()
{
    if (m_hWnd)
        DrawBreaks(true);
    std::u16string text;
    const int h = m_hWnd ? ::GetScrollPos(m_hWnd, SB_HORZ) : 0;
    const int v = m_hWnd ? ::GetScrollPos(m_hWnd, SB_VERT) : 0;
    for (int row = v; row < v + m_visibleRows && row < m_lineCount; ++row) {
        std::u16string piece;
        if (m_provider)
            if (LPCWSTR line = m_provider->GetLine(row))
                piece = line;
        piece += u"\r\n";
        const int n = int(piece.size());
        if (h + 1 >= n)
            piece = u"\r\n";
        else if (h + m_visibleColumns >= n)
            piece = piece.substr(size_t(h));
        else {
            // The cut can fall between the two characters of the line break. For "abcdef" with h =
            // 2 and 5 columns it yields "cdef" and the carriage return, and the added line feed
            // completes the pair. A cut inside the text gets a line feed alone.
            piece = piece.substr(size_t(h), size_t(m_visibleColumns));
            if (piece.find(u'\n') == std::u16string::npos)
                piece += u'\n';
        }
        text += piece;
    }
    m_text = CString(text.c_str());
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CSFixedWidthColsFileCtrl::DrawBreaks(bool erase)
{
    if (!m_hWnd)
        return;
    const int h = ::GetScrollPos(m_hWnd, SB_HORZ);
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = erase ? ::SelectObject(dc, m_erasePen.GetSafeHandle()) : nullptr;
    for (DWORD b : m_breaks) {
        if (int(b) < h || int(b) > h + m_visibleColumns)
            continue;
        const int x = (int(b) - h) * m_charWidth;
        ::MoveToEx(dc, x, 0, nullptr);
        ::LineTo(dc, x, client.bottom);
    }
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
}

DWORD CSFixedWidthColsFileCtrl::PositionAt(int x) const
{
    const int h = ::GetScrollPos(m_hWnd, SB_HORZ);
    // With 8 pixels a character and h = 3, x = 20 leaves a remainder of 4 and gives 5, while x =
    // 21 leaves 5 and rounds up to 6.
    int pos = h + x / m_charWidth;
    if (x % m_charWidth > m_charWidth / 2)
        ++pos;
    return DWORD(std::max(0, pos));
}

void CSFixedWidthColsFileCtrl::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    HBRUSH background = ::GetSysColorBrush(COLOR_WINDOW);
    ::FillRect(dc, &client, background);
    HGDIOBJ old = ::SelectObject(dc, m_font.GetSafeHandle());
    ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
    ::DrawTextW(dc, m_text.GetString(), m_text.GetLength(), &client, DT_NOCLIP);
    ::SelectObject(dc, old);
    ::EndPaint(m_hWnd, &ps);
    DrawBreaks(false);
}

void CSFixedWidthColsFileCtrl::Scroll(int bar, UINT code)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, bar, &si);
    const int page = bar == SB_HORZ ? m_visibleColumns : m_visibleRows;
    int pos = si.nPos;
    switch (code) {
    case SB_LINEUP: --pos; break;
    case SB_LINEDOWN: ++pos; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = si.nTrackPos; break;
    default: return;
    }
    // The last position still fills a page: nMax 99 with a page of 25 gives 75. It is never below
    // nMin, which std::clamp requires.
    const int limit = std::max(si.nMin, si.nMax - std::max(0, int(si.nPage) - 1));
    pos = std::clamp(pos, si.nMin, limit);
    if (pos != si.nPos) {
        ::SetScrollPos(m_hWnd, bar, pos, TRUE);
        // SetScrollPos has to come first, since RebuildText reads the position back from the bar.
        RebuildText();
    }
}

LRESULT CSFixedWidthColsFileCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_LBUTTONDOWN: {
        const DWORD pos = PositionAt(GET_X_LPARAM(lParam));
        // lower_bound gives the place that keeps the list ascending and also shows whether the
        // break is already there. The splitter's fixed mode relies on that order.
        auto it = std::lower_bound(m_breaks.begin(), m_breaks.end(), pos);
        if ((it == m_breaks.end() || *it != pos) && m_breaks.size() < kMaxBreaks)
            m_breaks.insert(it, pos);
        DrawBreaks(false);
        break;
    }
    case WM_LBUTTONDBLCLK: {
        // The lines are erased while the list still holds the one to remove. A WM_LBUTTONDOWN
        // precedes each double click, so on a free spot the first press adds a break and this one
        // takes it away again.
        DrawBreaks(true);
        const DWORD pos = PositionAt(GET_X_LPARAM(lParam));
        m_breaks.erase(std::remove(m_breaks.begin(), m_breaks.end(), pos), m_breaks.end());
        DrawBreaks(false);
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam)); break;
    case WM_MOUSEWHEEL: {
        const int n = WheelLines() * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        for (int i = 0; i < std::abs(n); ++i)
            ::PostMessageW(m_hWnd, WM_VSCROLL, MAKEWPARAM(n > 0 ? SB_LINEUP : SB_LINEDOWN, 0), 0);
        return 0;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
