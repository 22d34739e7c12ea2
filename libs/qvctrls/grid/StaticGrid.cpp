/*
 * Draws a scrolling grid of numbered cells, keeps one selected index and tells the parent when the
 * user changes it. Cell geometry comes from m_options, and the two scroll positions are the first
 * visible column and row, from which painting and hit tests start. UpdateUI sets the scroll
 * ranges, so it must run once the window exists and again when its size or the options change. The
 * mouse selects through SelectAndNotify; the keyboard uses SetCell, which can scroll, and then
 * sends the same message.
 */
#include "libs/qvctrls/grid/StaticGrid.h"

#include "libs/qvctrls/grid/PictureGrid.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"

#include <algorithm>

namespace {
// Holds the number the message map compares with; the constructor sets it, so it is ready before a
// window receives messages.
UINT g_wheel = 0;
}

CString CStaticGrid::m_className;

BEGIN_MESSAGE_MAP(CStaticGrid, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_SYSKEYDOWN()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_REGISTERED_MESSAGE(g_wheel, &CStaticGrid::OnWheelSupport)
END_MESSAGE_MAP()

CStaticGrid::CStaticGrid()
{
    g_wheel = qvctrls::WheelSupportMessage();
    if (m_className.IsEmpty())
        m_className = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
}

CStaticGrid::~CStaticGrid() = default;

BOOL CStaticGrid::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                         CCreateContext* pContext)
{
    return CWnd::Create(m_className, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

// Distance from one column to the next: cell width 40, margins of 2 and paddings of 3 give 3 + 4 +
// 3 + 40 = 50.
int CStaticGrid::PitchX() const
{
    return m_options.padRight + 2 * m_options.marginX + m_options.padLeft + m_options.cellWidth;
}

int CStaticGrid::PitchY() const
{
    return m_options.padBottom + 2 * m_options.marginY + m_options.padTop + m_options.cellHeight;
}

// Leaves out the margins but keeps the padding. At pitch 50 and margin 2, unscrolled column 1
// spans 52 to 99; DrawCell takes off the extra 1 on the right and bottom again.
CRect CStaticGrid::CellRect(int column, int row) const
{
    const int h = m_hWnd ? const_cast<CStaticGrid*>(this)->GetScrollPos(SB_HORZ) : 0;
    const int v = m_hWnd ? const_cast<CStaticGrid*>(this)->GetScrollPos(SB_VERT) : 0;
    const int W = PitchX(), H = PitchY();
    return CRect((column - h) * W + m_options.marginX, (row - v) * H + m_options.marginY,
                 (column - h + 1) * W - m_options.marginX + 1, (row - v + 1) * H - m_options.marginY + 1);
}

void CStaticGrid::UpdateUI()
{
    CRect client;
    GetClientRect(&client);
    const int W = std::max(1, PitchX()), H = std::max(1, PitchY());
    if (client.Width() < m_options.columns * W) {
        ShowScrollBar(SB_HORZ, TRUE);
        // The last position still shows the last column: 10 columns at pitch 50 in 220 pixels show
        // 4 whole ones, so the range ends at 6.
        SetScrollRange(SB_HORZ, 0, std::max(0, m_options.columns - client.Width() / W), TRUE);
    } else {
        SetScrollRange(SB_HORZ, 0, 0, TRUE);
        ShowScrollBar(SB_HORZ, FALSE);
    }
    // Read again because showing or hiding the horizontal bar changes the height left for rows.
    GetClientRect(&client);
    if (client.Height() < m_options.rows * H) {
        ShowScrollBar(SB_VERT, TRUE);
        SetScrollRange(SB_VERT, 0, std::max(0, m_options.rows - client.Height() / H), TRUE);
    } else {
        SetScrollRange(SB_VERT, 0, 0, TRUE);
        ShowScrollBar(SB_VERT, FALSE);
    }
    SetCell(m_options.selected);
}

BOOL CStaticGrid::IsVisibleCell(int index)
{
    CRect client;
    GetClientRect(&client);
    const int perRow = client.Width() / std::max(1, m_options.cellWidth);
    const int visibleRows = client.Height() / std::max(1, m_options.cellHeight);
    const int v = GetScrollPos(SB_VERT);
    return v * perRow <= index && index < perRow * (v + visibleRows);
}

void CStaticGrid::SetCell(int index)
{
    // No selection (-1) has nothing to bring into view.
    if (index >= 0 && !IsVisibleCell(index)) {
        int lo = 0, hi = 0;
        GetScrollRange(SB_VERT, &lo, &hi);
        // Steps down from the top and stops at the first position IsVisibleCell accepts; if it
        // accepts none, the bar ends at its limit.
        for (int p = lo; p <= hi; ++p) {
            SetScrollPos(SB_VERT, p, TRUE);
            Invalidate();
            if (IsVisibleCell(index))
                break;
        }
    }
    // Stored without telling the parent, which is left to the caller.
    m_options.selected = index;
}

void CStaticGrid::InvalidateItem(int index)
{
    const int h = GetScrollPos(SB_HORZ), v = GetScrollPos(SB_VERT);
    const int columns = std::max(1, m_options.columns);
    // Counts from the first visible cell: with 5 columns, scrolled by 1 column and 2 rows, index
    // 13 gives 13 - 11 = 2, so column 2, row 0 of the window. An index of -1 falls left of or
    // above the window.
    const int i = index - (h + v * columns);
    const int c = i % columns, r = i / columns;
    const int W = PitchX(), H = PitchY();
    CRect rect(c * W + m_options.marginX, r * H + m_options.marginY, (c + 1) * W, (r + 1) * H);
    InvalidateRect(&rect, FALSE);
}

void CStaticGrid::DrawCell(CDC* pDC, int index, const CRect& rect)
{
    CString text;
    text.Format(u"%d", index);
    // The 1 cancels the one added in CellRect, so the inner part is exactly cellWidth by
    // cellHeight and a selected cell shows its colour in the band around it.
    CRect inner(rect.left + m_options.padLeft, rect.top + m_options.padTop, rect.right - m_options.padRight - 1,
                rect.bottom - m_options.padBottom - 1);
    if (index == m_options.selected) {
        pDC->FillSolidRect(&rect, RGB(255, 192, 192));
        pDC->FillSolidRect(&inner, RGB(255, 255, 255));
    } else {
        pDC->FillSolidRect(&rect, RGB(255, 255, 255));
    }
    CRect r = rect;
    pDC->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

void CStaticGrid::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    dc.SelectStockObject(NULL_BRUSH);
    dc.SetBkMode(TRANSPARENT);
    const int h = GetScrollPos(SB_HORZ), v = GetScrollPos(SB_VERT);
    for (int r = v; r < m_options.rows; ++r)
        for (int c = h; c < m_options.columns; ++c)
            DrawCell(&dc, c + m_options.columns * r, CellRect(c, r));
}

// Sends WM_NOTIFY and waits for the answer, so the local header used for a null hdr lives long
// enough. A passed header gets its three fields overwritten. The owner is preferred; a child
// window has none and so reaches its parent.
LRESULT CStaticGrid::SendNotifyMessageW(UINT code, NMHDR* hdr)
{
    if (!m_hWnd)
        return 0;
    NMHDR local{};
    NMHDR* h = hdr ? hdr : &local;
    h->hwndFrom = m_hWnd;
    h->idFrom = UINT_PTR(GetDlgCtrlID());
    h->code = code;
    HWND target = ::GetWindow(m_hWnd, GW_OWNER);
    if (!target)
        target = ::GetParent(m_hWnd);
    if (!target || !IsWindow(target))
        return 0;
    return ::SendMessageW(target, WM_NOTIFY, h->idFrom, reinterpret_cast<LPARAM>(h));
}

void CStaticGrid::SelectAndNotify(int index)
{
    // The old cell has to be invalidated before its index is overwritten.
    InvalidateItem(m_options.selected);
    m_options.selected = index;
    InvalidateItem(index);
    UpdateWindow();
    if (CWnd* parent = GetParent())
        parent->SendMessage(SGN_SELCHANGE, WPARAM(m_options.selected), LPARAM(GetDlgCtrlID()));
}

void CStaticGrid::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_dragging = 1;
    SetCapture();
    CWnd::OnLButtonDown(nFlags, point);
    SetFocus();
    // Counts whole pitches, so a press in a margin still belongs to the cell: x = 130 at pitch 50,
    // scrolled by 3 columns, is column 5.
    const int column = GetScrollPos(SB_HORZ) + point.x / std::max(1, PitchX());
    const int row = GetScrollPos(SB_VERT) + point.y / std::max(1, PitchY());
    if (point.x < 0 || point.y < 0 || column >= m_options.columns || row >= m_options.rows)
        return;
    SelectAndNotify(column + m_options.columns * row);
}

void CStaticGrid::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_dragging) {
        CWnd::OnMouseMove(nFlags, point);
        return;
    }
    CRect client;
    GetClientRect(&client);
    if (point.y < client.top) {
        SendMessage(WM_VSCROLL, SB_LINEUP);
        return;
    }
    if (point.y > client.bottom) {
        SendMessage(WM_VSCROLL, SB_LINEDOWN);
        return;
    }
    const int column = GetScrollPos(SB_HORZ) + point.x / std::max(1, PitchX());
    const int row = GetScrollPos(SB_VERT) + point.y / std::max(1, PitchY());
    // x needs its own test because -10 / 50 gives 0; a negative y has already led to scrolling
    // above.
    if (point.x >= 0 && column < m_options.columns && row < m_options.rows) {
        const int index = column + m_options.columns * row;
        if (index != m_options.selected) {
            SelectAndNotify(index);
            CWnd::OnMouseMove(nFlags, point);
        }
    }
}

void CStaticGrid::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_dragging = 0;
    ReleaseCapture();
    CWnd::OnLButtonUp(nFlags, point);
}

// The second press arrives here and not in OnLButtonDown, so the index sent is the one already
// selected.
void CStaticGrid::OnLButtonDblClk(UINT, CPoint)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(SGN_DBLCLK, WPARAM(m_options.selected), LPARAM(GetDlgCtrlID()));
}

void CStaticGrid::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    const int old = m_options.selected, n = int(nRepCnt), columns = m_options.columns;
    int next = old;
    switch (nChar) {
    case VK_LEFT:
        next = old - n;
        break;
    case VK_UP:
        // A step past the top is dropped whole: from 12 with 5 columns, a repeat count of 3 stays
        // at 12.
        if (old - n * columns >= 0)
            next = old - n * columns;
        break;
    case VK_RIGHT:
        next = old + n;
        break;
    case VK_DOWN:
        if (old + n * columns <= m_options.itemCount)
            next = old + n * columns;
        break;
    default:
        break;
    }
    // The keyboard reaches the last item, itemCount - 1.
    next = std::clamp(next, 0, std::max(0, m_options.itemCount - 1));
    if (next == old)
        return;
    // SetCell may scroll, so it comes before InvalidateItem, which works from the scroll position.
    SetCell(next);
    InvalidateItem(old);
    InvalidateItem(next);
    UpdateWindow();
    if (CWnd* parent = GetParent())
        parent->SendMessage(SGN_SELCHANGE, WPARAM(next), LPARAM(GetDlgCtrlID()));
}

void CStaticGrid::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) { CWnd::OnChar(nChar, nRepCnt, nFlags); }
void CStaticGrid::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { CWnd::OnSysKeyDown(nChar, nRepCnt, nFlags); }

void CStaticGrid::Scroll(int bar, UINT code, UINT pos)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    GetScrollInfo(bar, &info, SIF_ALL);
    const int lo = info.nMin, hi = info.nMax, page = int(info.nPage), p = GetScrollPos(bar);
    int next = p;
    switch (code) {
    case SB_LINEUP:
        if (p > lo)
            next = p - 1;
        break;
    case SB_LINEDOWN:
        if (p < hi)
            next = p + 1;
        break;
    case SB_PAGEUP:
        if (p > lo)
            next = std::max(lo, p - page);
        break;
    case SB_PAGEDOWN:
        if (p < hi)
            next = std::min(hi, p + page);
        break;
    case SB_TOP:
        next = lo;
        break;
    case SB_BOTTOM:
        next = hi;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        next = int(pos);
        break;
    default:
        break;
    }
    if (next == p)
        return;
    SetScrollPos(bar, next, TRUE);
    // Redraws the whole window at once, so the cells follow the thumb while it is dragged.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CStaticGrid::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
    Scroll(SB_HORZ, nSBCode, nPos);
}

void CStaticGrid::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
    Scroll(SB_VERT, nSBCode, nPos);
}

BOOL CStaticGrid::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // Goes through WM_VSCROLL, one row per message whatever the size of the turn.
    SendMessage(WM_VSCROLL, zDelta <= 0 ? SB_LINEDOWN : SB_LINEUP);
    return CWnd::OnMouseWheel(nFlags, zDelta, pt);
}

LRESULT CStaticGrid::OnWheelSupport(WPARAM wParam, LPARAM lParam) { return qvctrls::RelayWheelSupport(m_hWnd, wParam, lParam); }
