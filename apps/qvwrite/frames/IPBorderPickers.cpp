/*
 * Implements buttons with two parts: the face applies the current index again, and the arrow opens
 * a grid popup to choose another. The popup holds the mouse capture, draws its cells through the
 * picker's DrawEntry and sends the hovered and final index to the picker as PN_ messages. The
 * picker passes these on to its parent window, and on acceptance also calls its CWPickerTarget.
 * The popup reads the columns, count, index and names once, in its constructor, so they must be
 * set before it opens. It deletes itself when its window is gone.
 */
#include "apps/qvwrite/frames/IPBorderPickers.h"

#include "apps/qvwrite/frames/BorderSamples.h"
#include "support/qvshare/ui/IPColorPopup.h"
#include "apps/qvwrite/frames/PickerTarget.h"
#include "apps/qvwrite/frames/Shading.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/Display.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <string>

// The runtime class information is what lets OnClicked choose the popup class with IsKindOf.
IMPLEMENT_DYNAMIC(CWIPIndexPicker, CButton)
IMPLEMENT_DYNAMIC(CWIPBorderStylePicker, CWIPIndexPicker)
IMPLEMENT_DYNAMIC(CWIPBorderShadePicker, CWIPIndexPicker)

BEGIN_MESSAGE_MAP(CWIPIndexPicker, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &CWIPIndexPicker::OnClicked)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_SETFOCUS()
    ON_MESSAGE(PN_SELCHANGE, &CWIPIndexPicker::OnPopupSelChange)
    ON_MESSAGE(PN_SELENDOK, &CWIPIndexPicker::OnPopupSelEndOK)
    ON_MESSAGE(PN_SELENDCANCEL, &CWIPIndexPicker::OnPopupSelEndCancel)
END_MESSAGE_MAP()

CWIPIndexPicker::CWIPIndexPicker(CWPickerTarget* pTarget, int nColumns) : m_nColumns(std::max(1, nColumns)), m_pTarget(pTarget) {}

CWIPIndexPicker::~CWIPIndexPicker() = default;

BOOL CWIPIndexPicker::LoadToolTipNames(UINT nID) { return m_names.LoadString(nID); }

// The index is not checked here; DrawEntry copes with one outside its entries. It may be set
// before the window exists.
void CWIPIndexPicker::SetCurSel(int nIndex)
{
    m_nCurSel = nIndex;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

// The parent gets the index in wParam and the control ID in lParam, so one handler can serve
// several pickers. SendMessage waits, so the parent has acted when this returns. Without a window
// nothing is sent.
void CWIPIndexPicker::ToParent(UINT message, int nIndex)
{
    if (CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr)
        parent->SendMessage(message, WPARAM(nIndex), LPARAM(GetDlgCtrlID()));
}

void CWIPIndexPicker::PreSubclassWindow()
{
    // Set here so that the button is owner-drawn whether it is created in code or attached to an
    // existing control.
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

// In client coordinates; points to the right of it belong to the arrow. With an edge width of 2
// and a client width of 40 the result is 29, which is where DrawItem puts the divider.
int CWIPIndexPicker::GetArrowBoundary() const
{
    CRect client;
    GetClientRect(&client);
    return client.right - 3 * GetSystemMetrics(SM_CXEDGE) - 5;
}

void CWIPIndexPicker::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_bPressed = TRUE;
    CButton::OnLButtonDown(nFlags, point);
}

void CWIPIndexPicker::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_bPressed = TRUE;
    // Must be set before the base class call, because the button's own handling of the release
    // sends the click that leads to OnClicked.
    m_bArrowHit = point.x > GetArrowBoundary();
    CButton::OnLButtonUp(nFlags, point);
}

void CWIPIndexPicker::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bHot) {
        m_bHot = TRUE;
        // Windows sends WM_MOUSELEAVE once per request, so tracking is asked for again each time
        // the mouse enters. Without it the hot look would stay.
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, GetSafeHwnd(), 0};
        ::TrackMouseEvent(&tme);
        Invalidate(FALSE);
    }
    CButton::OnMouseMove(nFlags, point);
}

void CWIPIndexPicker::OnMouseLeave()
{
    if (!m_bHot)
        return;
    m_bPressed = FALSE;
    m_bHot = FALSE;
    Invalidate(FALSE);
}

// Left empty, so the button control's own focus handling does not run.
void CWIPIndexPicker::OnSetFocus(CWnd*) {}

BOOL CWIPIndexPicker::OnClicked()
{
    if (!m_bArrowHit) {
        m_bPressed = FALSE;
        Invalidate(FALSE);
        // A click on the face takes the same path as a choice in the popup, so the parent and the
        // target hear of it in the same way.
        OnPopupSelEndOK(WPARAM(m_nCurSel), 0);
        // TRUE ends the handling of the reflected click here; the parent gets the PN_ messages and
        // no BN_CLICKED.
        return TRUE;
    }
    m_bPopupOpen = TRUE;
    CRect r;
    GetWindowRect(&r);
    CWIPBorderPopup* popup = nullptr;
    if (IsKindOf(RUNTIME_CLASS(CWIPBorderShadePicker)))
        popup = new CWIPBorderShadePopup(CPoint(r.left, r.bottom), this);
    else
        popup = new CWIPBorderPopup(CPoint(r.left, r.bottom), this);
    if (!popup->GetSafeHwnd())
        delete popup;
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    ToParent(PN_DROPDOWN, m_nCurSel);
    return TRUE;
}

BOOL CWIPIndexPicker::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd()) {
        if (pMsg->wParam == VK_DOWN || pMsg->wParam == VK_F4) {
            OnClicked();
            return TRUE;
        }
        // Up is swallowed without effect, so it does not reach the dialog's arrow key navigation.
        if (pMsg->wParam == VK_UP)
            return TRUE;
    }
    return CButton::PreTranslateMessage(pMsg);
}

LRESULT CWIPIndexPicker::OnPopupSelChange(WPARAM wParam, LPARAM)
{
    // The parent hears of every hovered entry, but the picker's own index follows only when
    // tracking is on.
    if (m_bTrackSelection)
        SetCurSel(int(wParam));
    ToParent(PN_SELCHANGE, int(wParam));
    return 0;
}

LRESULT CWIPIndexPicker::OnPopupSelEndOK(WPARAM wParam, LPARAM)
{
    m_bPopupOpen = FALSE;
    // Stored before the parent is told, so a handler that asks for GetCurSel gets the new index.
    SetCurSel(int(wParam));
    ToParent(PN_CLOSEUP, int(wParam));
    ToParent(PN_SELENDOK, int(wParam));
    ToParent(PN_SELCHANGE, m_nCurSel);
    // The window is tested again because the parent's handlers have just run and may have
    // destroyed it.
    if (m_pTarget && GetSafeHwnd())
        m_pTarget->OnPickerApplied(UINT(GetDlgCtrlID()));
    return 1;
}

// The popup sends the index from before it opened, so storing it undoes whatever tracking changed.
// The target is not called.
LRESULT CWIPIndexPicker::OnPopupSelEndCancel(WPARAM wParam, LPARAM)
{
    m_bPopupOpen = FALSE;
    SetCurSel(int(wParam));
    ToParent(PN_CLOSEUP, int(wParam));
    ToParent(PN_SELENDCANCEL, int(wParam));
    return 0;
}

void CWIPIndexPicker::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC dc;
    dc.Attach(lpDrawItemStruct->hDC);
    SendMessage(WM_ERASEBKGND, WPARAM(dc.GetSafeHdc()), 0);
    UINT state = lpDrawItemStruct->itemState;
    // Keeps the button looking pushed in for as long as its popup is open.
    if (m_bPressed || m_bPopupOpen)
        state |= ODS_SELECTED;
    const bool pressed = (state & ODS_SELECTED) != 0, disabled = (state & ODS_DISABLED) != 0;
    const int cx = GetSystemMetrics(SM_CXEDGE), cy = GetSystemMetrics(SM_CYEDGE);
    CRect r = lpDrawItemStruct->rcItem;
    dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    if (pressed)
        dc.Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    else if (m_bHot)
        dc.Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    if (pressed)
        r.OffsetRect(1, 1);
    if ((state & ODS_FOCUS) && !pressed) {
        CRect f = r;
        f.right -= 1;
        dc.DrawFocusRect(&f);
    }
    r.DeflateRect(cx, cy);
    r.right -= 1;
    // Places the arrow from the right edge inwards. For an unpressed 40 x 22 item with edges of 2,
    // r.right is 37 here, so ax is 32 and ay 10; the arrow is 4 pixels wide at y 10 and 2 at y 11.
    // The divider falls at 29 and the content ends at 24.
    const int ax = r.right - cx / 2 - 4, ay = r.top + (r.Height() - 2) / 2;
    const COLORREF ink = disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
    for (int row = 0; row < 2; ++row)
        dc.FillSolidRect(ax + row, ay + row, 4 - 2 * row, 1, ink);
    const int divider = ax - cx - 1;
    if (pressed || m_bHot) {
        CRect line(divider, r.top, divider + 2, r.bottom);
        dc.DrawEdge(&line, EDGE_ETCHED, BF_LEFT);
    }
    r.right = divider - 2 * cx - 1;
    if (!disabled)
        DrawEntry(&dc, r, m_nCurSel, FALSE);
    // The DC belongs to the system; left attached, it would be deleted by the CDC destructor.
    dc.Detach();
}

CWIPBorderStylePicker::CWIPBorderStylePicker(CWPickerTarget* pTarget, int nColumns) : CWIPIndexPicker(pTarget, nColumns) {}

CWIPBorderStylePicker::~CWIPBorderStylePicker() = default;

// Icons beyond MaxEntries get no cell: 11 icons still give 9 entries.
int CWIPBorderStylePicker::GetEntryCount() const { return std::min(int(m_icons.size()), MaxEntries); }

void CWIPBorderStylePicker::DrawEntry(CDC* pDC, const CRect& area, int nIndex, BOOL bInPopup) const
{
    if (nIndex < 0 || nIndex >= int(m_icons.size()))
        return;
    // The toolbar images are 16 x 16: their place is the area's centre less (8, 8) on the face
    // and (8, 7) in a popup cell.
    const CPoint centre = area.CenterPoint();
    // In the first popup cell the area is (5, 5, 24, 24) with centre (14, 14), which gives an
    // image of (6, 7, 22, 23).
    const CRect image(centre.x - 8, centre.y - (bInPopup ? 7 : 8), centre.x + 8, centre.y + (bInPopup ? 9 : 8));
    // The column count decides the meaning of an index: a line style in one column, otherwise a
    // border pattern. Patterns 0 to 4 are the index itself; later entries draw pattern 9.
    if (m_nColumns == 1)
        DrawLineStyleSample(pDC, CRect(image.left - 4, image.top, image.right + 4, image.bottom), nIndex, RGB(0, 0, 0));
    else
        DrawBorderPattern(pDC, CRect(image.left - 3, image.top - 3, image.right + 3, image.bottom + 3), nIndex < 5 ? nIndex : 9);
}

CWIPBorderShadePicker::CWIPBorderShadePicker(CWPickerTarget* pTarget) : CWIPIndexPicker(pTarget, 4) {}

CWIPBorderShadePicker::~CWIPBorderShadePicker() = default;

int CWIPBorderShadePicker::GetEntryCount() const { return kShadingPresetCount; }

void CWIPBorderShadePicker::DrawEntry(CDC* pDC, const CRect& area, int nIndex, BOOL) const
{
    CRect frame = area;
    frame.DeflateRect(2, 2);
    CPen pen(PS_SOLID, 1, RGB(0xA0, 0xA0, 0xA0));
    CPen* oldPen = pDC->SelectObject(&pen);
    // The null brush makes Rectangle draw only the outline and leave the inside as it was.
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    pDC->Rectangle(&frame);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);
    // Tested after the frame is drawn, so an index without a preset shows an empty frame.
    if (nIndex < 0 || nIndex >= kShadingPresetCount)
        return;
    CRect sample = area;
    sample.DeflateRect(3, 3);
    DrawShading(sample, ShadingPresets()[nIndex], pDC);
}

BEGIN_MESSAGE_MAP(CWIPBorderPopup, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CWIPBorderPopup::CWIPBorderPopup(CPoint p, CWIPIndexPicker* pPicker)
    : m_pPicker(pPicker), m_nColumns(pPicker->GetColumns()), m_nCount(pPicker->GetEntryCount())
{
    m_nMargin = GetSystemMetrics(SM_CXEDGE) + 1;
    if (m_nCell < 2 * m_nMargin + 7)
        m_nCell = 2 * m_nMargin + 7;
    // Rounds up: 19 entries in 4 columns make 5 rows. The picker's constructor keeps the column
    // count at 1 or more, so the division is defined.
    m_nRows = (m_nCount + m_nColumns - 1) / m_nColumns;
    m_nInitial = m_nResult = m_nCurrent = pPicker->GetCurSel();

    LPCTSTR cls = AfxRegisterWndClass(CS_SAVEBITS | CS_CLASSDC | CS_HREDRAW | CS_VREDRAW, nullptr,
                                      reinterpret_cast<HBRUSH>(COLOR_MENU + 1), nullptr);
    // Painting of the top-level window is held back while the popup is made, then its title bar is
    // set to look active, so opening the popup does not make it flicker.
    CWnd* top = pPicker->GetTopLevelParent();
    if (top)
        top->SetRedraw(FALSE);
    const BOOL made = cls && CreateEx(0, cls, u"", WS_POPUP | WS_VISIBLE, p.x, p.y, 10, 10, pPicker->GetSafeHwnd(), nullptr);
    if (top) {
        if (made)
            top->SendMessage(WM_NCACTIVATE, TRUE, 0);
        top->SetRedraw(TRUE);
    }
    if (!made)
        return;
    // In screen coordinates, and kept because OnLButtonUp tests against it. With margin 3 and cell
    // 23, 5 rows of 4 make 98 x 121 pixels.
    m_windowRect.SetRect(p.x, p.y, p.x + 2 * m_nMargin + m_nCell * m_nColumns, p.y + 2 * m_nMargin + m_nCell * m_nRows);
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (m_windowRect.right > work.right)
        m_windowRect.OffsetRect(work.right - m_windowRect.right, 0);
    // Comes after the shift for the right edge, so the left columns stay on screen if both cannot.
    if (m_windowRect.left < 0)
        m_windowRect.OffsetRect(-m_windowRect.left, 0);
    if (m_windowRect.bottom > work.bottom) {
        CRect picker;
        pPicker->GetWindowRect(&picker);
        // Flips the popup above the picker. With a picker from y 700 to 722 and a height of 121,
        // the top moves from 722 to 579 and the bottom meets the picker's top at 700.
        m_windowRect.OffsetRect(0, -(m_windowRect.Height() + picker.Height()));
    }
    MoveWindow(&m_windowRect, TRUE);
    if (m_toolTip.Create(this)) {
        // The added comma ends the last name like the others, so one search serves them all.
        const std::u16string names = std::u16string(LPCTSTR(pPicker->GetToolTipNames())) + u",";
        size_t start = 0;
        for (int i = 0; i < m_nCount; ++i) {
            const size_t comma = names.find(u',', start);
            if (comma == std::u16string::npos)
                break;
            const std::u16string name = names.substr(start, comma - start);
            start = comma + 1;
            // An empty name still uses up its entry, so later names keep their cells: "a,,c" gives
            // tips to entries 0 and 2.
            if (name.empty())
                continue;
            CRect cell = GetCellRect(i);
            m_toolTip.AddTool(this, name.c_str(), &cell, UINT_PTR(i + 1));
        }
    }
    // With the capture, the popup also gets mouse messages from outside its window, which is how a
    // click elsewhere can cancel it.
    SetCapture();
}

CWIPBorderPopup::~CWIPBorderPopup() = default;

CWIPBorderShadePopup::~CWIPBorderShadePopup() = default;

COLORREF CWIPBorderPopup::CurrentFill()
{
    const COLORREF menu = GetSysColor(COLOR_MENU), high = GetSysColor(COLOR_HIGHLIGHT);
    // The weights add up to 255 and the divisor is 256, so the result fits a byte: 240 and 120
    // give 216, and 255 with 255 gives 254.
    auto blend = [](int m, int h) { return (m * 207 + h * 48) / 256; };
    return RGB(blend(GetRValue(menu), GetRValue(high)), blend(GetGValue(menu), GetGValue(high)),
               blend(GetBValue(menu), GetBValue(high)));
}

CRect CWIPBorderPopup::GetCellRect(int i) const
{
    // The empty rectangle is what lets DrawCell be called with -1 when no cell is hot.
    if (i < 0 || i >= m_nCount)
        return CRect();
    const int x = (i % m_nColumns) * m_nCell + m_nMargin, y = (i / m_nColumns) * m_nCell + m_nMargin;
    return CRect(x, y, x + m_nCell, y + m_nCell);
}

void CWIPBorderPopup::DrawCell(CDC* pDC, int i)
{
    CRect cell = GetCellRect(i);
    if (cell.IsRectEmpty())
        return;
    // The hovered look takes precedence over the look of the current entry. The whole cell is
    // filled in each case, so one cell can be redrawn alone.
    const bool hot = i == m_nHot, current = i == m_nCurrent && !hot;
    if (hot || current) {
        pDC->FillSolidRect(&cell, hot ? GetSysColor(COLOR_HIGHLIGHT) : CurrentFill());
        if (hot)
            pDC->Draw3dRect(&cell, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        else
            pDC->Draw3dRect(&cell, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    } else {
        pDC->FillSolidRect(&cell, GetSysColor(COLOR_MENU));
    }
    cell.DeflateRect(2, 2);
    m_pPicker->DrawEntry(pDC, cell, i, TRUE);
}

void CWIPBorderPopup::OnPaint()
{
    CPaintDC dc(this);
    for (int i = 0; i < m_nCount; ++i)
        DrawCell(&dc, i);
    CRect client;
    GetClientRect(&client);
    dc.DrawEdge(&client, EDGE_RAISED, BF_RECT);
}

void CWIPBorderPopup::OnMouseMove(UINT nFlags, CPoint point)
{
    // Truncating toward zero, as the grid's arithmetic always did: a point less than a cell into
    // the left or top margin counts as column or row 0.
    const int column = (point.x - m_nMargin) / m_nCell, row = (point.y - m_nMargin) / m_nCell;
    int index = column + row * m_nColumns;
    // The column needs its own test, because past the right edge the sum names a cell in the next
    // row: with 4 columns, column 4 of row 0 gives index 4.
    if (column >= m_nColumns || index < 0 || index >= m_nCount)
        index = -1;
    if (index != m_nHot) {
        const int old = m_nHot;
        // Changed before drawing, so that the old cell loses its highlight and the new one gains
        // it.
        m_nHot = index;
        {
            CClientDC dc(this);
            DrawCell(&dc, old);
            DrawCell(&dc, index);
        }
        m_nResult = index;
        // Off the cells the opening index is sent, so a preview in the parent returns to where it
        // began.
        m_pPicker->SendMessage(PN_SELCHANGE, WPARAM(index < 0 ? m_nInitial : index), 0);
    }
    CWnd::OnMouseMove(nFlags, point);
}

void CWIPBorderPopup::OnLButtonUp(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonUp(nFlags, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    if (!m_windowRect.PtInRect(screen)) {
        End(FALSE);
        return;
    }
    // Over the margin no cell is hot: the index from before opening is reported, never -1.
    End(TRUE);
}

void CWIPBorderPopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_RETURN || nChar == VK_SPACE)
        End(TRUE);
    else if (nChar == VK_ESCAPE)
        End(FALSE);
    else
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CWIPBorderPopup::End(BOOL bOk)
{
    if (m_bEnded)
        return;
    // Set before the message goes out, so a second call during it does nothing and
    // PreTranslateMessage does not take the capture back.
    m_bEnded = TRUE;
    ReleaseCapture();
    if (!bOk || m_nResult < 0)
        m_nResult = m_nInitial;
    m_pPicker->SendMessage(bOk ? PN_SELENDOK : PN_SELENDCANCEL, WPARAM(m_nResult), 0);
    // Destroying the window ends in PostNcDestroy, which deletes this object, so no member may be
    // used afterwards.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CWIPBorderPopup::PreTranslateMessage(MSG* pMsg)
{
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(pMsg);
    // Takes the capture back if another window got it while the popup is still open.
    if (GetSafeHwnd() && !m_bEnded && ::GetCapture() != GetSafeHwnd())
        SetCapture();
    return CWnd::PreTranslateMessage(pMsg);
}

void CWIPBorderPopup::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    // Losing the focus gives up the capture but does not end the popup or report a result.
    ReleaseCapture();
}

// The popup must therefore be made with new, and its pointer is dead once the window is destroyed.
void CWIPBorderPopup::PostNcDestroy() { delete this; }
