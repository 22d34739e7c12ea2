/*
 * Shows a grid of border patterns in a popup window and the toolbar button that opens it. The
 * button's arrow creates the popup, which captures the mouse, follows the pointer and, when a cell
 * is pressed and released, stores its index in LastPattern and sends the button's command to its
 * parent. That static index is the link back: a button compares it with the pattern it last drew
 * and repaints itself when they differ. The popup closes after a button release or when it loses
 * the focus, and with m_bAutoDelete set it deletes itself once its window is gone.
 */
#include "apps/qvwrite/frames/TablePopup.h"

#include "apps/qvwrite/frames/BorderSamples.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CXTablePopupWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CXTablePopupWnd::CXTablePopupWnd(UINT nCommand) : m_nCommand(nCommand)
{
    // The margins match GetCellRect: 5 on either side of the grid, 14 above it for the caption
    // strip and 5 below, plus the window borders.
    m_nWidth = m_nColumns * m_nCellCx + 10 + 2 * GetSystemMetrics(SM_CXBORDER);
    m_nHeight = m_nRows * m_nCellCy + 19 + 2 * GetSystemMetrics(SM_CYBORDER);
}

CXTablePopupWnd::~CXTablePopupWnd() = default;

// One value for the whole program, starting at pattern 0, so all buttons show the same last
// choice.
int& CXTablePopupWnd::LastPattern()
{
    static int pattern = 0;
    return pattern;
}

CXTablePopupWnd*& CXTablePopupWnd::Current()
{
    static CXTablePopupWnd* current = nullptr;
    return current;
}

// Cells run row by row. With 4 columns of 20 by 20 cells, cell 6 is in column 2 of row 1, at x 45
// and y 34.
void CXTablePopupWnd::GetCellRect(int i, CRect& rect) const
{
    const int x = 5 + (i % m_nColumns) * m_nCellCx, y = 14 + (i / m_nColumns) * m_nCellCy;
    rect.SetRect(x, y, x + m_nCellCx, y + m_nCellCy);
}

void CXTablePopupWnd::GetGridRect(CRect& rect) const
{
    rect.SetRect(5, 14, 5 + m_nColumns * m_nCellCx, 14 + m_nRows * m_nCellCy);
}

int CXTablePopupWnd::HitTest(int x, int y) const
{
    CRect grid;
    GetGridRect(grid);
    // PtInRect leaves out the right and bottom edges, so the divisions below cannot yield a column
    // or row too many.
    if (!grid.PtInRect(CPoint(x, y)))
        return -1;
    const int cell = (y - 14) / m_nCellCy * m_nColumns + (x - 5) / m_nCellCx;
    // The last row need not be full; a place behind the last pattern is no cell.
    return cell < m_nCount ? cell : -1;
}

// The index is stored before the command is sent. SendMessage returns only when the handler has
// finished, so the handler can read LastPattern and the popup's window still exists.
void CXTablePopupWnd::OnChoose(int nIndex)
{
    LastPattern() = nIndex;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, WPARAM(m_nCommand), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

BOOL CXTablePopupWnd::Create(int x, int y, CWnd* pParent, UINT nID) { return CreatePopup(x, y, pParent, nID); }

BOOL CXTablePopupWnd::CreatePopup(int x, int y, CWnd* pParent, UINT nID)
{
    CString text;
    if (pParent && pParent->GetSafeHwnd())
        pParent->GetWindowText(text);
    LPCTSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
    // A popup at screen coordinates: the child bit of the stored style would place it inside
    // the parent here.
    const DWORD style = m_dwWindowStyle & ~DWORD(WS_CHILD);
    if (!cls || !CreateEx(0, cls, text, style, x, y, m_nWidth, m_nHeight, pParent ? pParent->GetSafeHwnd() : nullptr,
                          reinterpret_cast<HMENU>(UINT_PTR(nID))))
        return FALSE;
    // The tool tips need the finished window as their parent.
    AddTools();
    return TRUE;
}

// Without a tool tip control the popup still works; PreTranslateMessage then has nothing to relay
// to.
void CXTablePopupWnd::AddTools()
{
    if (!m_toolTip.Create(this))
        return;
    for (int i = 0; i < m_nCount; ++i) {
        CString name;
        name.LoadString(IdFirstPatternName + UINT(i));
        CRect cell;
        GetCellRect(i, cell);
        m_toolTip.AddTool(this, name, &cell, 256);
    }
}

// The tool tip control learns of mouse movement only through the messages relayed here.
BOOL CXTablePopupWnd::PreTranslateMessage(MSG* pMsg)
{
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}

int CXTablePopupWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // With the capture a button release outside the popup also arrives here and can close it.
    SetCapture();
    return 0;
}

void CXTablePopupWnd::DrawCell(CDC* pDC, int nIndex)
{
    CRect cell;
    GetCellRect(nIndex, cell);
    DrawBorderPattern(pDC, cell, nIndex);
}

// Kind 1 draws a raised edge, 2 a sunken one, and any other kind wipes the edge with the face
// colour. An index outside the cells is ignored, so callers may pass -1 for no cell.
void CXTablePopupWnd::DrawFrame(CDC* pDC, int nIndex, int kind)
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return;
    CRect cell;
    GetCellRect(nIndex, cell);
    if (kind == 1) {
        pDC->Draw3dRect(&cell, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    } else if (kind == 2) {
        pDC->Draw3dRect(&cell, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    } else {
        CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
        CPen* oldPen = pDC->SelectObject(&pen);
        // The empty brush keeps Rectangle from painting over the pattern inside the frame.
        CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
        pDC->Rectangle(&cell);
        // The old pen must be selected again before the local one is destroyed, since a pen still
        // in use by a device context cannot be deleted.
        pDC->SelectObject(oldPen);
        pDC->SelectObject(oldBrush);
    }
}

void CXTablePopupWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CRect caption(client.left + 5, 1, client.right - 5, 9);
    ::FillRect(dc.GetSafeHdc(), &caption, reinterpret_cast<HBRUSH>(COLOR_ACTIVECAPTION + 1));
    for (int i = 0; i < m_nCount; ++i)
        DrawCell(&dc, i);
    DrawFrame(&dc, m_nHot, 1);
}

void CXTablePopupWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    // Without the button held, the timer does the hover tracking, and it is started only once.
    // With the button held, the tracking is done below.
    if (!(nFlags & MK_LBUTTON)) {
        if (!m_bTimer)
            m_bTimer = SetTimer(1, 10, nullptr) != 0;
        return;
    }
    const int cell = HitTest(point.x, point.y);
    if (cell == m_nHot)
        return;
    CClientDC dc(this);
    if (m_nHot >= 0)
        DrawFrame(&dc, m_nHot, 0);
    m_nHot = cell;
    // The pressed cell looks sunken only while the pointer is on it, which shows whether a release
    // would choose it.
    DrawFrame(&dc, m_nPressed, m_nHot == m_nPressed ? 2 : 1);
}

void CXTablePopupWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != 1) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    // Polls the cursor because a window gets no message of its own when the pointer leaves it. The
    // screen position is kept unconverted for the window test below.
    POINT screen{};
    ::GetCursorPos(&screen);
    CPoint point(screen);
    ScreenToClient(&point);
    const int cell = HitTest(point.x, point.y);
    if (cell != m_nHot) {
        CClientDC dc(this);
        if (m_nHot >= 0)
            DrawFrame(&dc, m_nHot, 0);
        m_nHot = cell;
        DrawFrame(&dc, m_nHot, 1);
    }
    CRect window;
    GetWindowRect(&window);
    // Outside the window the polling stops; the next mouse move starts it again.
    if (!window.PtInRect(CPoint(screen))) {
        KillTimer(1);
        m_bTimer = FALSE;
    }
}

void CXTablePopupWnd::OnLButtonDown(UINT, CPoint point)
{
    // A press outside the cells gives -1, which draws nothing and can choose nothing.
    m_nHot = HitTest(point.x, point.y);
    m_nPressed = m_nHot;
    CClientDC dc(this);
    DrawFrame(&dc, m_nPressed, 2);
}

void CXTablePopupWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    ReleaseCapture();
    m_nHot = HitTest(point.x, point.y);
    {
        // The block releases the device context before the command is sent and the window closes.
        CClientDC dc(this);
        DrawFrame(&dc, m_nPressed, 0);
        DrawFrame(&dc, m_nHot, 1);
    }
    if (m_nPressed >= 0 && m_nPressed == m_nHot) {
        // Set before OnChoose, whose handler may take the focus away; OnKillFocus then returns and
        // does not close the popup in the middle of the call.
        m_bChosen = TRUE;
        OnChoose(m_nPressed);
    }
    CWnd::OnLButtonUp(nFlags, point);
    // Comes last, because closing can end in PostNcDestroy deleting this object.
    SendMessage(WM_CLOSE);
}

void CXTablePopupWnd::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    if (m_bChosen)
        return;
    ReleaseCapture();
    SendMessage(WM_CLOSE);
}

void CXTablePopupWnd::PostNcDestroy()
{
    // A newer popup may already be registered, so the pointer is cleared only if it still means
    // this one.
    if (Current() == this)
        Current() = nullptr;
    if (m_bAutoDelete)
        delete this;
}

CXTableBtn::CXTableBtn() : m_nShown(CXTablePopupWnd::LastPattern()) { m_nKind = 8; }

CXTableBtn::~CXTableBtn() = default;

void CXTableBtn::RecalcSize()
{
    // The base works out the size first; only the width is then replaced. A 16 pixel image gives a
    // glyph area of 22, followed by the arrow.
    CXCStdBtn::RecalcSize();
    const int image = m_pBar != nullptr ? m_pBar->m_nImageCx : 16;
    m_cx = image + 6 + ArrowWidth;
}

void CXTableBtn::Draw(CDC* pDC, BOOL)
{
    const CRect rect = GetRect();
    pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    if (m_dwStyle & (XCBTN_PRESSED | XCBTN_HOT))
        pDC->Draw3dRect(&rect, GetSysColor((m_dwStyle & XCBTN_PRESSED) ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                        GetSysColor((m_dwStyle & XCBTN_PRESSED) ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
    DrawLeftGlyph(pDC);
    DrawArrow(pDC);
}

void CXTableBtn::DrawLeftGlyph(CDC* pDC)
{
    // Recording the pattern when it is drawn is what stops OnUpdate from asking for further
    // repaints.
    m_nShown = CXTablePopupWnd::LastPattern();
    const int image = m_pBar != nullptr ? m_pBar->m_nImageCx : 16;
    const CRect area(m_x, m_y, m_x + image + 6, m_y + m_cy);
    if (m_dwStyle & XCBTN_DISABLED) {
        // The white copy, one pixel down and right, must come first so that the grey one covers it
        // and only an embossed edge shows.
        DrawBorderPattern(pDC, CRect(area.left + 1, area.top + 1, area.right + 1, area.bottom + 1), m_nShown,
                          RGB(255, 255, 255));
        DrawBorderPattern(pDC, area, m_nShown, RGB(0x7F, 0x7F, 0x7F));
    } else {
        DrawBorderPattern(pDC, area, m_nShown, RGB(0, 0, 0));
    }
}

void CXTableBtn::DrawArrow(CDC* pDC)
{
    const int r = m_x + m_cx;
    const bool disabled = (m_dwStyle & XCBTN_DISABLED) != 0;
    const COLORREF ink = disabled ? RGB(0x7F, 0x7F, 0x7F) : RGB(0, 0, 0);
    // Builds a triangle pointing down from its tip: row 1 is 2 pixels wide at y 12, row 4 is 8
    // wide at y 9. When disabled, each row gets white pixels at its right end.
    for (int i = 1; i <= 4; ++i) {
        const int y = m_y + 13 - i;
        pDC->FillSolidRect(r - 8 - i, y, 2 * i, 1, ink);
        if (disabled)
            pDC->FillSolidRect(r - 8 + i, y, 2, 1, RGB(255, 255, 255));
    }
    if (disabled) {
        pDC->SetPixelV(r - 8, m_y + 13, RGB(255, 255, 255));
        pDC->SetPixelV(r - 7, m_y + 13, RGB(255, 255, 255));
    }
}

UINT CXTableBtn::OnLButtonUp(CPoint pt)
{
    const CRect r = GetRect();
    // Only the arrow part of an enabled button opens the popup; other clicks go to the base. The
    // pressed state is cleared here because the base is not called on this path.
    if (pt.x >= r.right - ArrowWidth && pt.x <= r.right && pt.y >= r.top && pt.y <= r.bottom &&
        !(m_dwStyle & XCBTN_DISABLED)) {
        m_dwStyle &= ~XCBTN_PRESSED;
        OpenPopup();
        return 0;
    }
    return CXCStdBtn::OnLButtonUp(pt);
}

void CXTableBtn::OnUpdate()
{
    if (m_nShown != CXTablePopupWnd::LastPattern() && m_pBar != nullptr && m_pBar->GetSafeHwnd()) {
        const CRect r = GetRect();
        // No background erase is needed, since Draw fills the whole button itself.
        m_pBar->InvalidateRect(&r, FALSE);
    }
}

void CXTableBtn::OpenPopup()
{
    CWnd* owner = m_pPopupOwner ? m_pPopupOwner : AfxGetMainWnd();
    auto* popup = new CXTablePopupWnd(m_nCommand);
    CXTablePopupWnd::Current() = popup;
    // The popup goes under the button's lower left corner, converted to screen coordinates by the
    // bar or, without a bar window, by the owner.
    CPoint corner(m_x, m_y + m_cy);
    if (m_pBar != nullptr && m_pBar->GetSafeHwnd())
        m_pBar->ClientToScreen(&corner);
    else if (owner && owner->GetSafeHwnd())
        owner->ClientToScreen(&corner);
    if (!popup->CreatePopup(corner.x, corner.y, owner, 0)) {
        CXTablePopupWnd::Current() = nullptr;
        delete popup;
        return;
    }
    popup->Invalidate();
}
