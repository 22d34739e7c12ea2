/*
 * Arranges control bars in rows along a frame edge or inside a floating frame, and runs the mouse
 * drags that move them between the two. A dock bar keeps its bars in one array where null entries
 * separate the rows, so placing a bar means choosing where to put it and its nulls. During layout
 * each row's width shares are rescaled first, then its bars are measured and positioned. A drag
 * goes from StartDrag through Track, where each move looks again for a dock bar under the
 * rectangles, to EndDrag, which docks or floats the bar through the frame. The two sides share the
 * remembered dock rectangle, kept in dock bar client coordinates, and the incoming bar that the
 * next layout favours.
 */
#include "apps/qvwrite/frames/XCDockBar.h"

#include "apps/qvwrite/frames/XCControlBar.h"
#include "apps/qvwrite/frames/XCMDIFrameWnd.h"

#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/MiniDockFrameWnd.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

IMPLEMENT_DYNCREATE(CXCDockBar, CDockBar)

BEGIN_MESSAGE_MAP(CXCDockBar, CDockBar)
END_MESSAGE_MAP()

namespace {
float& FractionOf(CControlBar* pBar)
{
    static float none = 1.0F;
    auto* p = dynamic_cast<CXCControlBar*>(pBar);
    return p != nullptr ? p->m_fWidthFraction : none;
}

// Gives 0 for a bar that is not a CXCControlBar, so such a bar counts as neither flat nor wanting
// a row of its own.
DWORD ExStyleOf(CControlBar* pBar)
{
    auto* p = dynamic_cast<CXCControlBar*>(pBar);
    return p != nullptr ? p->m_dwExStyle : 0;
}
} // namespace

CXCDockBar::CXCDockBar() = default;

CXCDockBar::~CXCDockBar() = default;

// Keeps each bar once, however often it is queued. The pointers are compared but not followed, and
// RemoveControlBar takes a bar out when it leaves.
void CXCDockBar::QueueRepaint(CControlBar* pBar)
{
    for (INT_PTR i = 0; i < m_arrRepaint.GetSize(); ++i)
        if (m_arrRepaint[i] == pBar)
            return;
    m_arrRepaint.Add(pBar);
}

// The queue only decides whether to redraw: one entry is enough to repaint the whole dock bar with
// its children, at once. The list is emptied even when there is no window to paint.
void CXCDockBar::FlushRepaints()
{
    if (m_arrRepaint.GetSize() > 0 && m_hWnd != nullptr)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    m_arrRepaint.RemoveAll();
    m_bRepaintPending = FALSE;
}

// The smallest share a bar may have is 18 pixels of the dock bar's length: 900 pixels give 0.02. A
// length of 10 would give 1.8 and is clamped to 1, and without a window or a length the share is
// 0.05.
void CXCDockBar::UpdateMinFraction()
{
    CRect client;
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    const int length = IsHorz() ? client.Width() : client.Height();
    float f = length > 0 ? 18.0F / float(length) : 0.05F;
    m_fMinFraction = std::clamp(f, 0.0F, 1.0F);
}

// Returns the part of the amount the bar could not take, zero or negative, so that the total is
// kept. With a minimum of 0.02, adding -0.15 to a share of 0.10 leaves the bar at 0.02 and returns
// -0.07 for the caller to pass on. With no bar the whole amount comes back.
float CXCDockBar::AddToFraction(float fAmount, CControlBar* pBar)
{
    if (pBar == nullptr)
        return fAmount;
    float& f = FractionOf(pBar);
    f += fAmount;
    if (f < m_fMinFraction) {
        const float shortfall = f - m_fMinFraction;
        f = m_fMinFraction;
        return shortfall;
    }
    return 0.0F;
}

// Returns the number of visible bars in the row starting at nFirst, which CalcFixedLayout needs
// for the length it offers them. Hidden bars keep their shares and are not counted.
int CXCDockBar::NormalizeRow(INT_PTR nFirst, CControlBar* pFavoured)
{
    UpdateMinFraction();
    int count = 0;
    float others = 0.0F, favoured = 0.0F;
    for (INT_PTR i = nFirst; i < m_arrBars.GetSize() && m_arrBars[i] != nullptr; ++i) {
        // In MFC a slot may hold a bare control ID that reserves the place of an absent bar.
        // GetDockedControlBar gives null for it although the slot itself is not null, hence the
        // two separate tests.
        CControlBar* pBar = GetDockedControlBar(i);
        if (pBar == nullptr || !pBar->IsVisible())
            continue;
        ++count;
        (pBar == pFavoured ? favoured : others) += FractionOf(pBar);
    }
    const float sum = others + favoured;
    // Shares of 0.5 and 1.5 add up to 2, so the scale is 0.5 and they become 0.25 and 0.75. If all
    // shares are zero the scale stays 1, which avoids a division by zero, and the minimum lifts
    // them.
    const float scale = sum == 0.0F ? 1.0F : 1.0F / sum;
    float carry = 0.0F;
    // A shortfall is handed on to the following bars, so one left by the last bar needs a second
    // pass to reach the earlier ones. With a minimum of 0.1 and only two bars at 0.95 and 0.05,
    // the first pass raises the second bar to 0.1 and carries -0.05, and the second pass brings
    // the first down to 0.90.
    for (int pass = 0; pass < 2 && (pass == 0 || carry != 0.0F); ++pass) {
        for (INT_PTR i = nFirst; i < m_arrBars.GetSize(); ++i) {
            CControlBar* pBar = GetDockedControlBar(i);
            if (pBar == nullptr || !pBar->IsVisible())
                continue;
            if (pass == 0)
                FractionOf(pBar) *= scale;
            carry = AddToFraction(carry, pBar);
        }
    }
    if (carry != 0.0F) {
        CControlBar* pTarget = pFavoured;
        for (INT_PTR i = nFirst; pTarget == nullptr && i < m_arrBars.GetSize(); ++i)
            pTarget = GetDockedControlBar(i);
        // A shortfall no bar can give stops at the minimum: a negative share would lay the
        // bar out with a negative length.
        if (pTarget != nullptr)
            FractionOf(pTarget) = std::max(FractionOf(pTarget) + carry, m_fMinFraction);
    }
    return count;
}

// Puts the bar into an existing row and returns its final index. A null goes between it and a
// neighbour when either of them has XCBS_OWNROW. In [null, A, null], such a bar inserted at 2
// gives [null, A, null, bar, null] and returns 3.
INT_PTR CXCDockBar::InsertAtIndex(INT_PTR nIndex, CControlBar* pBar)
{
    // Slot 0 is left alone, so the array must already hold an entry: clamp needs a lower bound no
    // greater than the upper one.
    nIndex = std::clamp<INT_PTR>(nIndex, 1, m_arrBars.GetSize());
    m_arrBars.InsertAt(nIndex, pBar);
    auto barAt = [&](INT_PTR i) { return i >= 0 && i < m_arrBars.GetSize() ? GetDockedControlBar(i) : nullptr; };
    const bool own = (ExStyleOf(pBar) & XCBS_OWNROW) != 0;
    // The following neighbour is dealt with first, because a null added after the bar does not
    // move it. The one added before it does, hence the increment.
    CControlBar* pNext = barAt(nIndex + 1);
    if (pNext != nullptr && (own || (ExStyleOf(pNext) & XCBS_OWNROW)))
        m_arrBars.InsertAt(nIndex + 1, static_cast<void*>(nullptr));
    CControlBar* pPrev = barAt(nIndex - 1);
    if (pPrev != nullptr && (own || (ExStyleOf(pPrev) & XCBS_OWNROW))) {
        m_arrBars.InsertAt(nIndex, static_cast<void*>(nullptr));
        ++nIndex;
    }
    return nIndex;
}

// Walks from nIndex to the end of that row and starts a new row there. In [null, A, B, null, C,
// null], index 1 gives [null, A, B, null, bar, null, C, null] and returns 4. The null that ended
// the old row now ends the new one.
INT_PTR CXCDockBar::InsertAsNewRow(INT_PTR nIndex, CControlBar* pBar)
{
    INT_PTR i = std::max<INT_PTR>(nIndex, 0);
    while (i < m_arrBars.GetSize() && GetDockedControlBar(i) != nullptr)
        ++i;
    m_arrBars.InsertAt(i, static_cast<void*>(nullptr));
    m_arrBars.InsertAt(i + 1, pBar);
    return i + 1;
}

// Leading nulls stay in front. [null, A, null] becomes [null, bar, null, A, null] and 1 is
// returned. When no bar follows, no separating null is added.
INT_PTR CXCDockBar::InsertAsFirstRow(CControlBar* pBar)
{
    if (pBar == nullptr)
        return -1;
    INT_PTR i = 0;
    while (i < m_arrBars.GetSize() && m_arrBars[i] == nullptr)
        ++i;
    if (i < m_arrBars.GetSize())
        m_arrBars.InsertAt(i, static_cast<void*>(nullptr));
    m_arrBars.InsertAt(i, pBar);
    return i;
}

// Chooses the row from the point's position across the dock bar, and the place in the row from the
// rectangle's leading edge. Both are in client coordinates, like the window rectangles converted
// below.
void CXCDockBar::InsertBarAt(CControlBar* pBar, const CRect& rect, CPoint point)
{
    QueueRepaint(pBar);
    const bool horz = IsHorz();
    // For a bar lying from 0 to 24 in a horizontal dock bar, a drop at 40 goes on to the next bar,
    // one at 22 opens a new row below, one at 12 joins the row and one at -2 makes a new first
    // row.
    const int p = horz ? point.y : point.x;
    INT_PTR lastVisible = -1;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
        CControlBar* pOther = GetDockedControlBar(i);
        if (pOther == nullptr || pOther == pBar || !pOther->IsVisible())
            continue;
        lastVisible = i;
        CRect r;
        pOther->GetWindowRect(&r);
        ScreenToClient(&r);
        const int top = horz ? r.top : r.left, bottom = horz ? r.bottom : r.right;
        if (bottom < p && bottom + 3 < p)
            continue;
        if (p >= bottom - 3 && p <= bottom + 3) {
            InsertAsNewRow(i, pBar);
            return;
        }
        if (p < top) {
            InsertAsFirstRow(pBar);
            return;
        }
        // This row: before the first bar right of the drop, else after its last bar.
        INT_PTR at = i;
        const int left = horz ? rect.left : rect.top;
        for (; at < m_arrBars.GetSize() && m_arrBars[at] != nullptr; ++at) {
            CControlBar* pRowBar = GetDockedControlBar(at);
            if (pRowBar == nullptr || !pRowBar->IsVisible())
                continue;
            CRect rr;
            pRowBar->GetWindowRect(&rr);
            ScreenToClient(&rr);
            if ((horz ? rr.left : rr.top) > left)
                break;
        }
        InsertAtIndex(at, pBar);
        return;
    }
    (void)lastVisible;
    // A new last row.
    while (m_arrBars.GetSize() > 1 && m_arrBars[m_arrBars.GetSize() - 1] == nullptr)
        m_arrBars.RemoveAt(m_arrBars.GetSize() - 1);
    // Trailing nulls were cut first so that they do not pile up with every drop: [null, A, null,
    // null] shrinks to [null, A] and ends as [null, A, null, bar, null].
    m_arrBars.Add(nullptr);
    m_arrBars.Add(pBar);
    m_arrBars.Add(nullptr);
    m_bRepaintPending = TRUE;
}

// lpRect is in this dock bar's client coordinates, and null asks for a new last row. A bar already
// docked here is left alone when there is no rectangle or when it equals the bar's present one.
void CXCDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect)
{
    const INT_PTR old = FindBar(pBar);
    if (old >= 0 && pBar->m_pDockBar == this) {
        CRect current;
        pBar->GetWindowRect(&current);
        ScreenToClient(&current);
        if (lpRect == nullptr || CRect(*lpRect) == current)
            return;
    }
    if (m_bFloating && (pBar->GetDockingStyle() & CBRS_FLOAT_MULTI))
        m_dwStyle |= CBRS_FLOAT_MULTI;
    // The dock bar takes over the sizing style of the bar it receives, replacing the one left by
    // an earlier bar.
    m_dwStyle = (m_dwStyle & ~(CBRS_SIZE_DYNAMIC | CBRS_SIZE_FIXED)) |
                (pBar->GetBarStyle() & (CBRS_SIZE_DYNAMIC | CBRS_SIZE_FIXED));
    // Without CBRS_FLOAT_MULTI the dock bar carries the title of the bar just docked, cut to 260
    // characters.
    if (!(m_dwStyle & CBRS_FLOAT_MULTI)) {
        CString title;
        pBar->GetWindowText(title);
        SetWindowText(title.Left(260));
    }
    // Moved over before it leaves its old dock bar: a floating frame left empty closes with
    // its children.
    if (pBar->GetParent() != this)
        ::SetParent(pBar->m_hWnd, m_hWnd);
    if (pBar->m_pDockBar != nullptr && pBar->m_pDockBar != this)
        pBar->m_pDockBar->RemoveControlBar(pBar);
    // The old slot must go before the insertion, since inserting first could shift it and make
    // this index remove another entry.
    if (old >= 0)
        m_arrBars.RemoveAt(old);
    if (lpRect != nullptr) {
        CRect rect(*lpRect);
        InsertBarAt(pBar, rect, rect.CenterPoint());
    } else {
        while (m_arrBars.GetSize() > 1 && m_arrBars[m_arrBars.GetSize() - 1] == nullptr)
            m_arrBars.RemoveAt(m_arrBars.GetSize() - 1);
        m_arrBars.Add(nullptr);
        m_arrBars.Add(pBar);
        m_arrBars.Add(nullptr);
    }
    AdoptBar(pBar);
    if (lpRect != nullptr)
        pBar->SetWindowPos(nullptr, lpRect->left, lpRect->top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// The queue is cleaned before the early return, so a bar without a dock context leaves it too,
// though it then keeps its slot. The third argument is ignored and the base is given 1.
BOOL CXCDockBar::RemoveControlBar(CControlBar* pBar, INT_PTR nPosExclude, int)
{
    for (INT_PTR i = 0; i < m_arrRepaint.GetSize(); ++i)
        if (m_arrRepaint[i] == pBar)
            m_arrRepaint.RemoveAt(i--);
    if (pBar->m_pDockContext == nullptr)
        return FALSE;
    return CDockBar::RemoveControlBar(pBar, nPosExclude, 1);
}

// Places the bars row by row and returns the size the dock bar needs. Lengths run along the dock
// bar and thickness across it, so the same steps serve both orientations.
CSize CXCDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CRect avail = m_rectLayout;
    if (avail.IsRectEmpty()) {
        if (CWnd* pParent = GetParent())
            pParent->GetClientRect(&avail);
    }
    const int availLength = bHorz ? avail.Width() : avail.Height();
    const int overlap = 2;
    const bool horzDock = IsHorz();
    int rowOffset = -2, extent = 0, maxLength = 0;
    bool anyVisible = false;
    INT_PTR rowStart = 0;
    while (rowStart < m_arrBars.GetSize()) {
        // A run of nulls counts as one row break, so a bar can be taken out of the array without
        // tidying up its separators.
        while (rowStart < m_arrBars.GetSize() && m_arrBars[rowStart] == nullptr)
            ++rowStart;
        if (rowStart >= m_arrBars.GetSize())
            break;
        const int n = NormalizeRow(rowStart, m_pIncoming);
        std::vector<std::pair<CControlBar*, CSize>> row;
        INT_PTR i = rowStart;
        for (; i < m_arrBars.GetSize() && m_arrBars[i] != nullptr; ++i) {
            CControlBar* pBar = GetDockedControlBar(i);
            if (pBar == nullptr || !pBar->IsVisible())
                continue;
            DWORD mode;
            int length;
            if (m_bFloating) {
                mode = LM_HORZ | LM_MRUWIDTH;
                length = pBar->m_nMRUWidth;
            } else {
                mode = horzDock ? (LM_HORZ | LM_HORZDOCK) : (LM_VERTDOCK | LM_LENGTHY);
                // Takes off 6 pixels for each visible bar beyond the first: 600 pixels and three
                // bars give 588.
                length = availLength - 6 * n + 6;
            }
            // The first call commits the layout for this length and the second measures the
            // result. For a vertical dock bar the second call drops LM_LENGTHY, the flag that
            // marks the length as a height.
            pBar->CalcDynamicLayout(length, mode | LM_COMMIT);
            const DWORD again = m_bFloating ? mode : (horzDock ? mode : LM_VERTDOCK);
            row.emplace_back(pBar, pBar->CalcDynamicLayout(length, again));
        }
        rowStart = i;
        if (row.empty())
            continue;
        anyVisible = true;
        const bool flat = std::all_of(row.begin(), row.end(),
                                      [](const auto& e) { return (ExStyleOf(e.first) & XCBS_FLAT) != 0; });
        // Starts just outside the edge so that outer borders fall out of view. Bars that are not
        // flat overlap the next by 2 pixels: lengths of 100 and 80 lie at -2 to 98 and at 96 to
        // 176.
        int along = flat ? -1 : -2, thick = 0;
        for (auto& [pBar, size] : row) {
            const int barOverlap = (ExStyleOf(pBar) & XCBS_FLAT) ? 0 : overlap;
            int len = horzDock ? size.cx : size.cy;
            // A bar that would run past the end is moved back instead of shortened, but not below
            // 0. With 600 available, a bar of length 100 due at 560 goes to 500.
            if (!m_bFloating && along + len > availLength)
                along = std::max(along - (along + len - availLength), 0);
            CRect rect = horzDock ? CRect(CPoint(along, rowOffset), size) : CRect(CPoint(rowOffset, along), size);
            // Cancels the -2 start, as a floating frame shows the bars' whole borders.
            if (m_bFloating)
                rect = CRect(CPoint(0, 0), size), rect.OffsetRect(horzDock ? along + 2 : rowOffset + 2, horzDock ? rowOffset + 2 : along + 2);
            if (auto* pXC = dynamic_cast<CXCControlBar*>(pBar))
                pXC->m_dwExStyle |= XCBS_DOCKLAID;
            // A query leaves the windows where they are and records no position. The share scaling
            // and the commit call above take place either way.
            if (!m_bLayoutQuery) {
                CRect current;
                pBar->GetWindowRect(&current);
                ScreenToClient(&current);
                if (current != rect) {
                    pBar->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                       SWP_NOZORDER | SWP_NOACTIVATE);
                    QueueRepaint(pBar);
                }
                // ToggleDocking and StartDrag's drop both work with this rectangle, which is
                // relative to the dock bar and not to the screen.
                if (!m_bFloating && pBar->m_pDockContext != nullptr)
                    pBar->m_pDockContext->m_rectMRUDockPos = rect;
            }
            along += len - barOverlap;
            thick = std::max(thick, int(horzDock ? size.cy : size.cx));
        }
        maxLength = std::max(maxLength, along + 2);
        // Rows overlap by 2 pixels as well. Two rows 26 thick start at -2 and 22, so the extent is
        // 48 and the dock bar asks for 50.
        extent = rowOffset + thick;
        rowOffset += thick - overlap;
    }
    // The favour lasts for one layout. Kept longer, the pointer could outlive the bar.
    m_pIncoming = nullptr;
    // With no visible bar the thickness is 0, so an empty docked edge takes no room from the
    // frame.
    const int across = anyVisible ? extent + 2 : 0;
    if (m_bFloating)
        return horzDock ? CSize(maxLength + 2, across + 2) : CSize(across + 2, maxLength + 2);
    if (bHorz)
        return CSize(bStretch ? 32767 : maxLength, across);
    return CSize(across, bStretch ? 32767 : maxLength);
}

CXCDockContext::CXCDockContext(CControlBar* pBar) : CDockContext(pBar) {}

// The bar is removed while m_pDockBar still leads to the dock bar, and the pointer is cleared
// afterwards. Otherwise the dock bar's array would keep an entry for it.
CXCDockContext::~CXCDockContext()
{
    if (m_pBar != nullptr && m_pBar->m_pDockBar != nullptr) {
        m_pBar->m_pDockBar->RemoveControlBar(m_pBar);
        m_pBar->m_pDockBar = nullptr;
    }
}

// Floats a docked bar, or returns a floating one to its last dock bar. The width share is saved on
// the way out and restored on the way back, so the bar regains its part of the row.
void CXCDockContext::ToggleDocking()
{
    if (m_pDockSite == nullptr)
        return;
    auto* pXC = dynamic_cast<CXCControlBar*>(m_pBar);
    if (!m_pBar->IsFloating()) {
        if (pXC != nullptr)
            pXC->m_fPrevWidthFraction = pXC->m_fWidthFraction;
        CPoint pt = m_ptMRUFloatPos;
        // A negative coordinate counts as no saved position, and the bar then floats where it was
        // docked.
        if (pt.x < 0 || pt.y < 0) {
            pt = m_rectMRUDockPos.TopLeft();
            if (CWnd* pParent = m_pBar->GetParent())
                pParent->ClientToScreen(&pt);
        }
        const DWORD style = m_dwMRUFloatStyle != 0 ? m_dwMRUFloatStyle : CBRS_ALIGN_TOP;
        if (auto* pXCFrame = dynamic_cast<CXCMDIFrameWnd*>(m_pDockSite))
            pXCFrame->FloatControlBar(m_pBar, pt, style);
        else
            m_pDockSite->FloatControlBar(m_pBar, pt, style);
        return;
    }
    // A bar that may dock on no side stays floating.
    if (!(m_pBar->GetDockingStyle() & CBRS_ALIGN_ANY))
        return;
    if (pXC != nullptr)
        pXC->m_fWidthFraction = pXC->m_fPrevWidthFraction;
    // Without a remembered dock bar no rectangle is passed either, because it would be relative to
    // nothing.
    auto* pDockBar = m_uMRUDockID != 0 ? dynamic_cast<CDockBar*>(m_pDockSite->GetControlBar(m_uMRUDockID)) : nullptr;
    CRect rect = m_rectMRUDockPos;
    if (pDockBar != nullptr) {
        pDockBar->ClientToScreen(&rect);
        if (m_pBar->GetBarStyle() & CBRS_BORDER_TOP)
            rect.right += 1;
    }
    m_pDockSite->ReDockControlBar(m_pBar, pDockBar, pDockBar != nullptr ? &rect : nullptr);
    m_pDockSite->RecalcLayout();
}

// Prepares four rectangles, the docked and the framed shape for each orientation, then hands over
// to Track, which returns when the drag has ended.
void CXCDockContext::StartDrag(CPoint pt)
{
    if (m_pDockSite == nullptr || m_pBar->m_hWnd == nullptr)
        return;
    m_bDragging = TRUE;
    m_bFlip = m_bForceFrame = FALSE;
    m_ptStart = m_ptLast = pt;
    m_nLastRow = -1;
    CRect rect;
    // A floating bar is dragged by its frame, so the frame's corner is the origin, not that of the
    // bar inside it.
    if (m_pBar->IsFloating())
        m_pBar->m_pDockBar->GetParent()->GetWindowRect(&rect);
    else
        m_pBar->GetWindowRect(&rect);
    const CPoint origin = rect.TopLeft();
    CSize horz, vert, floating;
    const DWORD style = m_pBar->GetBarStyle();
    if (style & CBRS_SIZE_DYNAMIC) {
        horz = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_HORZDOCK);
        vert = m_pBar->CalcDynamicLayout(0, LM_VERTDOCK);
        floating = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
    } else {
        horz = floating = m_pBar->CalcFixedLayout(FALSE, TRUE);
        vert = m_pBar->CalcFixedLayout(FALSE, FALSE);
    }
    m_rectDragHorz = CRect(origin, horz);
    m_rectDragVert = CRect(origin, vert);
    m_rectFrameDragHorz = CRect(origin, floating);
    m_rectFrameDragVert = CRect(origin, vert);
    for (CRect* r : {&m_rectFrameDragHorz, &m_rectFrameDragVert})
        ::AdjustWindowRectEx(r, WS_THICKFRAME | WS_CAPTION, FALSE, WS_EX_TOOLWINDOW);
    // Each rectangle holds the point.
    for (CRect* r : {&m_rectDragHorz, &m_rectDragVert, &m_rectFrameDragHorz, &m_rectFrameDragVert}) {
        // The right edge is exclusive, hence the extra 1: a rectangle from 100 to 200 with the
        // point at 250 moves by 51 to 151 to 251. The shapes differ in size, so the grabbed point
        // may lie outside some of them.
        if (pt.x >= r->right)
            r->OffsetRect(pt.x - r->right + 1, 0);
        if (pt.y >= r->bottom)
            r->OffsetRect(0, pt.y - r->bottom + 1);
    }
    m_dwOverDockStyle = CanDock(&m_pOverDockBar);
    // On success EndDrag has already run inside Track and cleared the flag. Only a cancelled or
    // refused drag is cleared here.
    if (!Track()) {
        m_bDragging = FALSE;
        return;
    }
}

// Tries the horizontal edges first, or the vertical ones when flipped. A side is accepted only if
// both docked shapes find the same one, so the answer does not depend on the shape. Returns 0 when
// the bar should float.
DWORD CXCDockContext::CanDock(CDockBar** ppDockBar)
{
    *ppDockBar = nullptr;
    const DWORD allowed = m_pBar->GetDockingStyle() & CBRS_ALIGN_ANY;
    const DWORD orders[2] = {m_bFlip ? DWORD(CBRS_ORIENT_VERT) : DWORD(CBRS_ORIENT_HORZ),
                             m_bFlip ? DWORD(CBRS_ORIENT_HORZ) : DWORD(CBRS_ORIENT_VERT)};
    for (DWORD orient : orders) {
        if (!(allowed & orient))
            continue;
        CDockBar* pHorz = nullptr;
        CDockBar* pVert = nullptr;
        const DWORD a = m_pDockSite->CanDock(m_rectDragHorz, allowed & orient, &pHorz);
        const DWORD b = m_pDockSite->CanDock(m_rectDragVert, allowed & orient, &pVert);
        if (a != 0 && a == b) {
            *ppDockBar = pHorz;
            return a;
        }
    }
    return 0;
}

// Shifts by the distance from the last point. Track also calls it with that same point when Ctrl
// or Shift changes: nothing moves, but the docking target is worked out again.
void CXCDockContext::Move(CPoint pt)
{
    const CPoint delta = pt - m_ptLast;
    for (CRect* r : {&m_rectDragHorz, &m_rectDragVert, &m_rectFrameDragHorz, &m_rectFrameDragVert})
        r->OffsetRect(delta);
    m_ptLast = pt;
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock(&m_pOverDockBar);
}

// Runs its own message loop while the bar holds the mouse capture. TRUE means the button was
// released and EndDrag has finished; FALSE means the drag was refused or cancelled and the bar
// stays put.
BOOL CXCDockContext::Track()
{
    // A capture held by any window of this thread means that another mouse action is under way.
    if (::GetCapture() != nullptr)
        return FALSE;
    const HWND hBar = m_pBar->m_hWnd;
    ::SetCapture(hBar);
    for (;;) {
        MSG msg;
        // Nothing more can arrive headless: an empty queue ends the drag as Escape does.
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            break;
        // The quit message is posted again so that the outer message loop also receives it and
        // ends.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN)
            break;
        if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
            if (msg.wParam == VK_CONTROL) {
                // Ctrl forces floating for as long as it is held, and Shift below swaps the
                // preferred orientation in the same way.
                m_bForceFrame = msg.message == WM_KEYDOWN;
                Move(m_ptLast);
            } else if (msg.wParam == VK_SHIFT) {
                m_bFlip = msg.message == WM_KEYDOWN;
                Move(m_ptLast);
            }
            continue;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            // The cast to short keeps the sign: left of or above the window the captured mouse
            // gives negative values, and 0xFFFE must be read as -2, not 65534.
            CPoint pt(short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam)));
            ::ClientToScreen(msg.hwnd, &pt);
            Move(pt);
            if (msg.message == WM_LBUTTONUP) {
                EndDrag();
                return TRUE;
            }
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        // A dispatched message may have taken the capture away. Without it the button release
        // could go elsewhere, so the drag ends here.
        if (::GetCapture() != hBar)
            break;
    }
    if (::GetCapture() == hBar)
        ::ReleaseCapture();
    return FALSE;
}

void CXCDockContext::EndDrag()
{
    if (::GetCapture() == m_pBar->m_hWnd)
        ::ReleaseCapture();
    m_bDragging = FALSE;
    const CPoint moved = m_ptLast - m_ptStart;
    // A floating bar must travel more than 4 pixels, both directions added, before it docks: 3 and
    // 1 are too little, 3 and 2 are enough. A click on a frame lying over a dock bar thus does not
    // dock it.
    const bool far = std::abs(moved.x) + std::abs(moved.y) > 4;
    auto* pXCFrame = dynamic_cast<CXCMDIFrameWnd*>(m_pDockSite);
    if (m_dwOverDockStyle != 0 && m_pOverDockBar != nullptr && (!m_pBar->IsFloating() || far)) {
        const bool horzDock = (m_dwOverDockStyle & CBRS_ORIENT_HORZ) != 0;
        CRect rect = horzDock ? m_rectDragHorz : m_rectDragVert;
        const UINT id = UINT(m_pOverDockBar->GetDlgCtrlID());
        // Only the four frame edges are remembered. The dock bar of a floating frame has an ID
        // outside this range, so the last real edge stays on record for ToggleDocking.
        if (id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM) {
            m_uMRUDockID = id;
            m_rectMRUDockPos = rect;
            m_pOverDockBar->ScreenToClient(&m_rectMRUDockPos);
        }
        // Must be set before docking, while IsFloating still tells where the bar came from. The
        // layout started below uses it.
        if (auto* pXCDock = dynamic_cast<CXCDockBar*>(m_pOverDockBar); pXCDock != nullptr && m_pBar->IsFloating())
            pXCDock->m_pIncoming = m_pBar;
        if (pXCFrame != nullptr)
            pXCFrame->DockControlBarEx(m_pBar, m_pOverDockBar, &rect);
        else
            m_pDockSite->DockControlBar(m_pBar, m_pOverDockBar, &rect);
        m_pDockSite->RecalcLayout();
        return;
    }
    const DWORD multi = m_pBar->GetDockingStyle() & CBRS_FLOAT_MULTI;
    // A dynamically sized bar floats horizontally in all cases. For others Shift reverses the
    // present orientation, so a vertical bar floats horizontally when flipped.
    const bool horz = (m_pBar->GetBarStyle() & CBRS_SIZE_DYNAMIC) ||
                      (((m_pBar->GetBarStyle() & CBRS_ORIENT_HORZ) != 0) != (m_bFlip != FALSE));
    m_dwMRUFloatStyle = (horz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT) | multi;
    // Takes the corner of the framed shape, which includes caption and borders, and keeps it as
    // the place where ToggleDocking floats the bar next time.
    m_ptMRUFloatPos = (horz ? m_rectFrameDragHorz : m_rectFrameDragVert).TopLeft();
    if (pXCFrame != nullptr)
        pXCFrame->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
    else
        m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
}
