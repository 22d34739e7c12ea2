/*
 * Paints two kinds of scrolling cell grid, turns presses into a selection and reports a changed
 * selection to the parent. The vertical scroll position doubles as the number of the top row, so
 * painting, hit tests and cell rectangles read it through GetTopRow and shift with the bar. Init
 * needs an existing window and sets the sizes, item count and scroll range the other steps rely
 * on. CPictureGridAdv also needs its row lengths, which map an index to a cell.
 */
#include "libs/qvctrls/grid/PictureGrid.h"

#include "platform/com/OleCtl.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"

#include <algorithm>

namespace {

// One class for both grids, registered once.
LPCTSTR gridClass()
{
    // The static CString keeps the name alive, so the returned pointer stays valid. CS_DBLCLKS
    // makes Windows send WM_LBUTTONDBLCLK; without it OnLButtonDblClk would not be reached.
    static const CString name = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
    return name;
}

// Zero until WheelSupportMessage registers the message. The message map refers to this variable,
// so the CPictureGrid constructor fills it before a window can exist.
UINT g_wheelSupport = 0;

// Rounds up, so a part-filled last row counts: 10 items in 4 columns give (10 + 3) / 4 = 3.
int ceilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }

void sendToParent(CWnd& self, UINT message, WPARAM wParam)
{
    if (CWnd* parent = self.GetParent())
        parent->SendMessage(message, wParam, LPARAM(self.GetDlgCtrlID()));
}

} // namespace

namespace qvctrls {

UINT WheelSupportMessage()
{
    if (g_wheelSupport == 0)
        g_wheelSupport = RegisterWindowMessageW(u"MSH_WHEELSUPPORT_MSG");
    return g_wheelSupport;
}

LRESULT RelayWheelSupport(HWND self, WPARAM delta, LPARAM lParam)
{
    // WM_MOUSEWHEEL carries the turn in the high word and key flags in the low word, so a delta of
    // 120 becomes 0x00780000.
    WPARAM wParam = WPARAM(int(delta) * 65536);
    if (GetKeyState(VK_CONTROL) < 0)
        wParam |= MK_CONTROL;
    if (GetKeyState(VK_SHIFT) < 0)
        wParam |= MK_SHIFT;
    HWND target = GetFocus();
    if (target == nullptr)
        return SendMessageW(self, WM_MOUSEWHEEL, wParam, lParam);
    LRESULT result = 0;
    // Climbs from the focus window through its parents until one answers with a nonzero result.
    for (HWND h = target; h && h != GetDesktopWindow(); h = GetParent(h)) {
        result = SendMessageW(h, WM_MOUSEWHEEL, wParam, lParam);
        if (result != 0)
            break;
    }
    return result;
}

} // namespace qvctrls

// ---- CPictureGrid ----

BEGIN_MESSAGE_MAP(CPictureGrid, CWnd)
    ON_WM_PAINT()
    ON_WM_VSCROLL()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEWHEEL()
    ON_REGISTERED_MESSAGE(g_wheelSupport, &CPictureGrid::OnWheelSupport)
END_MESSAGE_MAP()

CPictureGrid::CPictureGrid() { qvctrls::WheelSupportMessage(); }

CPictureGrid::~CPictureGrid()
{
    for (IPicture* p : m_pictures)
        if (p)
            p->Release();
}

BOOL CPictureGrid::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                          CCreateContext* pContext)
{
    return CWnd::Create(gridClass(), lpszWindowName, dwStyle | WS_VSCROLL, rect, pParentWnd, nID, pContext);
}

BOOL CPictureGrid::Init(Data& data)
{
    m_cellWidth = data.cellWidth;
    // Both this height and the column count serve as divisors, so neither may be 0.
    m_cellHeight = std::max(1, data.cellHeight);
    m_columns = std::max(1, data.columns);
    m_count = data.count;
    CRect client;
    GetClientRect(&client);
    SetScrollRange(SB_VERT, 0, ceilDiv(m_count, m_columns) - client.Height() / m_cellHeight, TRUE);
    return TRUE;
}

// Relies on the column count from Init: 9 with 4 columns is column 1, row 2. It neither repaints
// nor tells the parent.
void CPictureGrid::Select(int index)
{
    if (index < 0)
        index = -1; // selects nothing visible
    // Division rounds toward zero, so -1 gives column -1, row 0 with 4 columns, and column 0, row
    // -1 with one. GetSelectedIndex still returns -1 in both cases.
    m_selColumn = index % m_columns;
    m_selRow = index / m_columns;
}

void CPictureGrid::SetImages(std::vector<IPicture*>& images)
{
    // The old references go first, so a picture passed in again needs a reference of its own for
    // the new list.
    for (IPicture* p : m_pictures)
        if (p)
            p->Release();
    m_pictures = images;
}

int CPictureGrid::GetTopRow() const { return m_hWnd ? const_cast<CPictureGrid*>(this)->GetScrollPos(SB_VERT) : 0; }

// Cells repeat every cell size + 3 pixels: the picture, a one-pixel border on both sides and a
// one-pixel gap. At width 32, column 2 starts at 70 and its frame spans 71 to 105, right edge
// excluded.
CRect CPictureGrid::RCToClient(CPoint cell) const
{
    const int p = GetTopRow();
    const int x = cell.x * (m_cellWidth + 3), y = (cell.y - p) * (m_cellHeight + 3);
    return CRect(x + 1, y + 1, x + m_cellWidth + 3, y + m_cellHeight + 3);
}

CPoint CPictureGrid::ClientToRC(CPoint point) const
{
    // Tested first because division rounds toward zero and would put -1 in column 0 or the top
    // row.
    if (point.x < 0 || point.y < 0)
        return CPoint(-1, -1);
    const int row = point.y / (m_cellHeight + 3) + GetTopRow(), column = point.x / (m_cellWidth + 3);
    if (column < m_columns && column + m_columns * row < m_count)
        return CPoint(column, row);
    return CPoint(-1, -1);
}

void CPictureGrid::DrawTheImage(CDC* pDC, int index, const CRect& rect)
{
    if (index < 0 || index >= int(m_pictures.size()) || !m_pictures[size_t(index)])
        return;
    IPicture* picture = m_pictures[size_t(index)];
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    const int mode = pDC->SetStretchBltMode(HALFTONE);
    // HIMETRIC y runs upward, so the source starts at the full height h and extends by -h;
    // otherwise the picture would appear upside down.
    picture->Render(pDC->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), 0, h, w, -h, nullptr);
    pDC->SetStretchBltMode(mode);
}

void CPictureGrid::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    const int p = GetTopRow();
    int index = p * m_columns;
    CBrush red(RGB(255, 0, 0));
    for (int row = p; index < m_count; ++row)
        for (int column = 0; column < m_columns && index < m_count; ++column, ++index) {
            CRect frame = RCToClient(CPoint(column, row));
            dc.Draw3dRect(&frame, RGB(0, 0, 0), RGB(255, 255, 255));
            CRect picture(frame.left + 1, frame.top + 1, frame.left + 1 + m_cellWidth, frame.top + 1 + m_cellHeight);
            DrawTheImage(&dc, index, picture);
            if (column == m_selColumn && row == m_selRow)
                dc.FrameRect(&frame, &red);
        }
}

// Shared by press and drag. Hitting the selected cell again repaints it but sends no message. A
// new selection is stored and painted before the message goes out, so the parent's handler can
// already read it with GetSelectedIndex.
void CPictureGrid::PickAt(CPoint point)
{
    const CPoint cell = ClientToRC(point);
    if (cell.x < 0)
        return;
    CRect old = RCToClient(CPoint(m_selColumn, m_selRow));
    InvalidateRect(&old, FALSE);
    if (cell.x == m_selColumn && cell.y == m_selRow)
        return;
    m_selColumn = cell.x;
    m_selRow = cell.y;
    CRect now = RCToClient(cell);
    InvalidateRect(&now, FALSE);
    UpdateWindow();
    sendToParent(*this, PGN_SELCHANGE, WPARAM(cell.x + m_columns * cell.y));
}

void CPictureGrid::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_dragging = 1;
    // Capture keeps the moves coming when the mouse leaves the window, which the scrolling in
    // OnMouseMove depends on.
    SetCapture();
    CWnd::OnLButtonDown(nFlags, point);
    SetFocus();
    PickAt(point);
}

void CPictureGrid::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_dragging) {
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
        PickAt(point);
    }
    CWnd::OnMouseMove(nFlags, point);
}

void CPictureGrid::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_dragging = 0;
    ReleaseCapture();
    CWnd::OnLButtonUp(nFlags, point);
}

// Carries no index: the first press has already made its selection, which the parent can read with
// GetSelectedIndex.
void CPictureGrid::OnLButtonDblClk(UINT, CPoint) { sendToParent(*this, PGN_DBLCLK, 0); }

void CPictureGrid::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
    int lo = 0, hi = 0;
    GetScrollRange(SB_VERT, &lo, &hi);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    GetScrollInfo(SB_VERT, &info, SIF_ALL);
    const int old = GetScrollPos(SB_VERT);
    int p = old;
    switch (nSBCode) {
    case SB_LINEUP:
        if (p > lo)
            --p;
        break;
    case SB_LINEDOWN:
        if (p < hi)
            ++p;
        break;
    case SB_PAGEUP:
        p -= int(info.nPage);
        break;
    case SB_PAGEDOWN:
        p += int(info.nPage);
        break;
    case SB_TOP:
        p = lo;
        break;
    case SB_BOTTOM:
        p = hi;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        p = int(nPos);
        break;
    default:
        break;
    }
    // Init can ask for an upper limit below the lower one when the rows need less room than the
    // window has; std::clamp requires ordered limits, hence the inner max.
    p = std::clamp(p, lo, std::max(lo, hi));
    SetScrollPos(SB_VERT, p, TRUE);
    // Shifts the pixels by whole rows and leaves the uncovered strip to OnPaint: from row 2 to 3
    // at cell height 32 they move by -35.
    ScrollWindow(0, -(p - old) * (m_cellHeight + 3));
}

BOOL CPictureGrid::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    SendMessage(WM_VSCROLL, zDelta <= 0 ? SB_LINEDOWN : SB_LINEUP);
    return CWnd::OnMouseWheel(nFlags, zDelta, pt);
}

LRESULT CPictureGrid::OnWheelSupport(WPARAM wParam, LPARAM lParam) { return qvctrls::RelayWheelSupport(m_hWnd, wParam, lParam); }

// ---- CPictureGridAdv ----

BEGIN_MESSAGE_MAP(CPictureGridAdv, CWnd)
    ON_WM_PAINT()
    ON_WM_VSCROLL()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CPictureGridAdv::CPictureGridAdv() = default;
CPictureGridAdv::~CPictureGridAdv() = default;

BOOL CPictureGridAdv::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                             CCreateContext* pContext)
{
    return CWnd::Create(gridClass(), lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

BOOL CPictureGridAdv::Init(CPictureGrid::Data& data)
{
    m_cellWidth = data.cellWidth;
    m_cellHeight = std::max(1, data.cellHeight);
    m_columns = std::max(1, data.columns);
    m_count = data.count;
    CRect client;
    GetClientRect(&client);
    SetScrollRange(SB_VERT, 0, ceilDiv(m_count, m_columns) - client.Height() / m_cellHeight, TRUE);
    return TRUE;
}

void CPictureGridAdv::SetElementsPerRow(int row, int n)
{
    // Rows beyond the count given to SetRowCount are ignored, so that call comes first.
    if (row >= 0 && row < int(m_rowLengths.size()))
        m_rowLengths[size_t(row)] = n;
}

void CPictureGridAdv::SetSelection(int row, int column)
{
    m_selRow = row;
    m_selColumn = column;
}

void CPictureGridAdv::GetSelection(int& column, int& row) const
{
    column = m_selColumn;
    row = m_selRow;
}

// Takes whole rows off the index until the rest fits: with lengths 3, 5 and 2, index 6 becomes
// column 3, row 1. IndexOf reverses this.
void CPictureGridAdv::Select(int index)
{
    for (size_t row = 0; row < m_rowLengths.size(); ++row) {
        if (index < m_rowLengths[row]) {
            m_selColumn = index;
            m_selRow = int(row);
            return;
        }
        index -= m_rowLengths[row];
    }
}

int CPictureGridAdv::IndexOf(int column, int row) const
{
    int index = column;
    for (int r = 0; r < row && r < int(m_rowLengths.size()); ++r)
        index += m_rowLengths[size_t(r)];
    return index;
}

int CPictureGridAdv::GetTopRow() const { return m_hWnd ? const_cast<CPictureGridAdv*>(this)->GetScrollPos(SB_VERT) : 0; }

CRect CPictureGridAdv::RCToClient(CPoint cell) const
{
    const int p = GetTopRow();
    const int x = cell.x * (m_cellWidth + 3), y = (cell.y - p) * (m_cellHeight + 3);
    return CRect(x + 1, y + 1, x + m_cellWidth + 3, y + m_cellHeight + 3);
}

CPoint CPictureGridAdv::ClientToRC(CPoint point) const
{
    if (point.x < 0 || point.y < 0)
        return CPoint(-1, -1);
    const int row = point.y / (m_cellHeight + 3) + GetTopRow(), column = point.x / (m_cellWidth + 3);
    // Also accepts the place just after a row's last element, where column equals the length; a
    // caller that needs a real element must rule it out.
    if (row < int(m_rowLengths.size()) && column <= m_rowLengths[size_t(row)])
        return CPoint(column, row);
    return CPoint(-1, -1);
}

void CPictureGridAdv::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    const int p = GetTopRow();
    int index = IndexOf(0, p);
    CBrush red(RGB(255, 0, 0));
    for (int row = p; row < int(m_rowLengths.size()) && index < m_count; ++row)
        for (int column = 0; column < m_rowLengths[size_t(row)] && index < m_count; ++column, ++index) {
            CRect frame = RCToClient(CPoint(column, row));
            dc.Draw3dRect(&frame, RGB(0, 0, 0), RGB(255, 255, 255));
            CRect picture(frame.left + 1, frame.top + 1, frame.left + 1 + m_cellWidth, frame.top + 1 + m_cellHeight);
            DrawElement(&dc, index, picture);
            if (column == m_selColumn && row == m_selRow)
                dc.FrameRect(&frame, &red);
        }
}

void CPictureGridAdv::OnLButtonDown(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonDown(nFlags, point);
    const CPoint cell = ClientToRC(point);
    // The test for a miss comes first, since a miss has row -1 and must not index m_rowLengths.
    if (cell.x < 0 || cell.x == m_rowLengths[size_t(cell.y)])
        return; // only existing cells are selected
    // After ClearSelection this is column -1, whose rectangle ends at x = 0, so nothing visible is
    // invalidated.
    CRect old = RCToClient(CPoint(m_selColumn, m_selRow));
    InvalidateRect(&old, FALSE);
    if (cell.x == m_selColumn && cell.y == m_selRow)
        return;
    m_selColumn = cell.x;
    m_selRow = cell.y;
    CRect now = RCToClient(cell);
    InvalidateRect(&now, FALSE);
    UpdateWindow();
    sendToParent(*this, PGN_SELCHANGE, WPARAM(IndexOf(cell.x, cell.y)));
}

void CPictureGridAdv::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
    int lo = 0, hi = 0;
    GetScrollRange(SB_VERT, &lo, &hi);
    const int old = GetScrollPos(SB_VERT);
    int p = old;
    if (nSBCode == SB_LINEUP && p > 0)
        --p;
    else if (nSBCode == SB_LINEDOWN && p < hi)
        ++p;
    if (p == old)
        return;
    SetScrollPos(SB_VERT, p, TRUE);
    ScrollWindow(0, (old - p) * (m_cellHeight + 3));
}
