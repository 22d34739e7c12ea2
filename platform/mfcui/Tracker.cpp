/*
 * Draws a rectangle with optional outline, hatching and resize handles, finds which part of it a
 * point hits, and runs a modal mouse loop that moves or resizes it. Track and TrackRubberBand
 * choose a handle and pass it to TrackHandle, which gets pointers to the edges of m_rect that the
 * handle moves and writes mouse positions through them. AdjustRect then enforces the minimum size,
 * and DrawTrackerRect replaces the drag frame. The frame drawn last is kept in m_rectLast and
 * m_sizeLast, while m_bErase and m_bFinalErase tell DrawTrackerRect which phase the drag is in.
 * Since m_rect may be inverted, drawing and hit testing work on normalised copies.
 */
#include "platform/mfcui/Tracker.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/TestInput.h"

#include <algorithm>
#include <cstdlib>

namespace {

// In pixels. Construct doubles it for the minimum size, so the default tracker shrinks no further
// than 8 by 8.
constexpr int kDefaultHandleSize = 4;

// What dragging one handle does. The edges are given as accessor functions, not pointers, because
// the table is shared while each tracker has its own m_rect.
struct HandleInfo {
    int* (*x)(CRect&); // the field the handle moves on x, null when it stays
    int* (*y)(CRect&);
    int invertX; // the handle it becomes when the rectangle flips horizontally
    int invertY;
};

// RECT fields are LONG, and the cast gives the int pointers the tracking code writes through. It
// relies on both types having the same width.
int* Left(CRect& r) { return reinterpret_cast<int*>(&r.left); }
int* Top(CRect& r) { return reinterpret_cast<int*>(&r.top); }
int* Right(CRect& r) { return reinterpret_cast<int*>(&r.right); }
int* Bottom(CRect& r) { return reinterpret_cast<int*>(&r.bottom); }

// Indexed by TrackerHit values 0 to 7, so the rows must stay in the order of that enum. hitMiddle
// (8) and hitNothing (-1) have no row and have to be dealt with before the lookup.
const HandleInfo kHandles[8] = {
    {Left, Top, CRectTracker::hitTopRight, CRectTracker::hitBottomLeft},         // top left
    {Right, Top, CRectTracker::hitTopLeft, CRectTracker::hitBottomRight},        // top right
    {Right, Bottom, CRectTracker::hitBottomLeft, CRectTracker::hitTopRight},     // bottom right
    {Left, Bottom, CRectTracker::hitBottomRight, CRectTracker::hitTopLeft},      // bottom left
    {nullptr, Top, CRectTracker::hitTop, CRectTracker::hitBottom},               // top
    {Right, nullptr, CRectTracker::hitLeft, CRectTracker::hitRight},             // right
    {nullptr, Bottom, CRectTracker::hitBottom, CRectTracker::hitTop},            // bottom
    {Left, nullptr, CRectTracker::hitRight, CRectTracker::hitLeft},              // left
};

// Created on first use, then shared by all trackers for the life of the process. Callers select it
// but must not delete it.
HBRUSH HatchBrush()
{
    static HBRUSH brush = ::CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
    return brush;
}

// Shared and kept like the hatch brush. Width 0 means one pixel, and GDI draws PS_DOT as dots only
// at that thickness.
HPEN DottedPen()
{
    static HPEN pen = ::CreatePen(PS_DOT, 0, RGB(0, 0, 0));
    return pen;
}

} // namespace

CRectTracker::CRectTracker() { Construct(); }

// A null rectangle leaves m_rect as its own constructor made it. The style is stored after
// Construct, which would otherwise reset it to 0.
CRectTracker::CRectTracker(LPCRECT lpSrcRect, UINT nStyle)
{
    Construct();
    if (lpSrcRect != nullptr)
        m_rect = *lpSrcRect;
    m_nStyle = nStyle;
}

CRectTracker::~CRectTracker() = default;

void CRectTracker::Construct()
{
    m_nStyle = 0;
    m_nHandleSize = kDefaultHandleSize;
    // Two handles each way, so inside handles at opposite corners just meet. It is worked out
    // once: a later change of m_nHandleSize leaves the minimum as it was.
    m_sizeMin = CSize(m_nHandleSize * 2, m_nHandleSize * 2);
    m_bAllowInvert = FALSE;
    m_bErase = FALSE;
    m_bFinalErase = FALSE;
}

// Measures lpRect, or m_rect when it is null. Unless the handles lie outside, two of them must fit
// along the shorter side: for 6 by 20 with size 4, 8 exceeds 6 and the result is 3. The absolute
// sizes make an inverted rectangle give the same answer.
int CRectTracker::GetHandleSize(LPCRECT lpRect) const
{
    CRect rect(lpRect != nullptr ? *lpRect : RECT(m_rect));
    int size = m_nHandleSize;
    if (!(m_nStyle & resizeOutside)) {
        // Inside handles must fit in the rectangle.
        int sizeMax = std::min(std::abs(rect.Width()), std::abs(rect.Height()));
        if (size * 2 > sizeMax)
            size = sizeMax / 2;
    }
    return size;
}

// Bits follow TrackerHit: 0x50 is top and bottom, which need width, and 0xA0 is right and left,
// which need height. With size 4 a side must exceed 16 pixels: 17 - 12 = 5 passes, 16 - 12 = 4
// does not. The configured handle size counts here, not the shrunken one.
UINT CRectTracker::GetHandleMask() const
{
    UINT mask = 0x0F; // the corners always
    int size = m_nHandleSize * 3;
    if (std::abs(m_rect.Width()) - size > 4)
        mask |= 0x50;
    if (std::abs(m_rect.Height()) - size > 4)
        mask |= 0xA0;
    return mask;
}

// Outside handles share one pixel with the rectangle, hence the size less 1. With size 4, outside
// handles and a line, the inflation is 3 + 1 = 4, so 100 by 50 becomes 108 by 58.
void CRectTracker::GetTrueRect(LPRECT lpTrueRect) const
{
    CRect rect = m_rect;
    rect.NormalizeRect();
    int inflate = 0;
    if (m_nStyle & (resizeOutside | hatchedBorder))
        inflate += GetHandleSize() - 1;
    if (m_nStyle & (solidLine | dottedLine))
        ++inflate;
    rect.InflateRect(inflate, inflate);
    *lpTrueRect = rect;
}

// Values without a table row pass through unchanged. Each axis is swapped separately, so with both
// inverted hitTopLeft becomes hitTopRight and then hitBottomRight. Applying the mapping twice
// gives the first handle back.
int CRectTracker::NormalizeHit(int nHandle) const
{
    if (nHandle < hitTopLeft || nHandle > hitLeft)
        return nHandle;
    if (m_rect.Width() < 0)
        nHandle = kHandles[nHandle].invertX;
    if (m_rect.Height() < 0)
        nHandle = kHandles[nHandle].invertY;
    return nHandle;
}

// The outset for outside handles has to agree with GetTrueRect, because HitTestHandles rejects
// points beyond that rectangle before it looks at handles. For (0,0,100,50) with outside handles
// of 4 and no line, r is (-3,-3,103,53), the top-left handle spans -3 to 1 and the top one starts
// at -3 + (106 - 4) / 2 = 48.
void CRectTracker::GetHandleRect(int nHandle, CRect* pHandleRect) const
{
    if (pHandleRect == nullptr)
        return;
    CRect r = m_rect;
    r.NormalizeRect();
    if (m_nStyle & (solidLine | dottedLine))
        r.InflateRect(1, 1);
    // Handle n of the rectangle as the caller sees it sits where the normalised one has it.
    nHandle = NormalizeHit(nHandle);
    int size = GetHandleSize();
    if (m_nStyle & resizeOutside)
        r.InflateRect(size - 1, size - 1);
    int x, y;
    switch (nHandle) {
    case hitTopLeft:
    case hitBottomLeft:
    case hitLeft:
        x = r.left;
        break;
    case hitTopRight:
    case hitBottomRight:
    case hitRight:
        x = r.right - size;
        break;
    default:
        x = r.left + (r.Width() - size) / 2;
        break;
    }
    switch (nHandle) {
    case hitTopLeft:
    case hitTopRight:
    case hitTop:
        y = r.top;
        break;
    case hitBottomLeft:
    case hitBottomRight:
    case hitBottom:
        y = r.bottom - size;
        break;
    default:
        y = r.top + (r.Height() - size) / 2;
        break;
    }
    pHandleRect->SetRect(x, y, x + size, y + size);
}

// Narrows down in steps: outside the true rectangle is a miss, then the shown handles are tried,
// then the interior. What is left is hitMiddle, which Track treats as a move.
int CRectTracker::HitTestHandles(CPoint point) const
{
    CRect rect;
    GetTrueRect(&rect);
    if (!rect.PtInRect(point))
        return hitNothing;
    if (m_nStyle & (resizeInside | resizeOutside)) {
        UINT mask = GetHandleMask();
        // Corners have the lowest numbers, so where handles overlap the corner wins over a side
        // handle.
        for (int i = 0; i < 8; ++i) {
            if ((mask & (1u << i)) == 0)
                continue;
            GetHandleRect(i, &rect);
            if (rect.PtInRect(point))
                return i;
        }
    }
    // Between outside handles is no hit unless a hatched border is there to grab.
    if ((m_nStyle & hatchedBorder) == 0) {
        CRect inner = m_rect;
        inner.NormalizeRect();
        if (m_nStyle & (dottedLine | solidLine))
            inner.InflateRect(1, 1);
        if (!inner.PtInRect(point))
            return hitNothing;
    }
    return hitMiddle;
}

// Without resize styles any point of the true rectangle, line and hatched border included, counts
// as the middle. Track and SetCursor skip this method and call HitTestHandles directly.
int CRectTracker::HitTest(CPoint point) const
{
    CRect rectTrue;
    GetTrueRect(&rectTrue);
    if (!rectTrue.PtInRect(point))
        return hitNothing;
    if (m_nStyle & (resizeInside | resizeOutside))
        return HitTestHandles(point);
    return hitMiddle;
}

// TRUE means the cursor has been set and default handling should not replace it. The position is
// asked of the system because WM_SETCURSOR carries none.
BOOL CRectTracker::SetCursor(CWnd* pWnd, UINT nHitTest) const
{
    if (nHitTest != HTCLIENT || pWnd == nullptr)
        return FALSE;
    CPoint point;
    ::GetCursorPos(&point);
    ::ScreenToClient(pWnd->m_hWnd, &point);
    int nHandle = HitTestHandles(point);
    if (nHandle < 0)
        return FALSE;
    // The arrow has to match where the handle appears. With left and right swapped, hitTopLeft is
    // drawn at the top right and needs the other diagonal.
    nHandle = NormalizeHit(nHandle);
    LPCWSTR id;
    switch (nHandle) {
    case hitTopLeft:
    case hitBottomRight:
        id = IDC_SIZENWSE;
        break;
    case hitTopRight:
    case hitBottomLeft:
        id = IDC_SIZENESW;
        break;
    case hitTop:
    case hitBottom:
        id = IDC_SIZENS;
        break;
    case hitLeft:
    case hitRight:
        id = IDC_SIZEWE;
        break;
    default: // the middle, or the hatched border between handles: a move
        id = IDC_SIZEALL;
        break;
    }
    ::SetCursor(::LoadCursorW(nullptr, id));
    return TRUE;
}

// Works in device pixels whatever mapping the caller had. When SaveDC fails nothing is drawn,
// since RestoreDC at the end would then have no state of this method to return to.
void CRectTracker::Draw(CDC* pDC) const
{
    if (pDC == nullptr || pDC->SaveDC() == 0)
        return;
    pDC->SetMapMode(MM_TEXT);
    pDC->SetViewportOrg(0, 0);
    pDC->SetWindowOrg(0, 0);
    CRect rect = m_rect;
    rect.NormalizeRect();

    if (m_nStyle & (dottedLine | solidLine)) {
        // With both line styles set, the dotted one wins.
        pDC->SelectObject(m_nStyle & dottedLine ? HGDIOBJ(DottedPen()) : ::GetStockObject(BLACK_PEN));
        pDC->SelectStockObject(NULL_BRUSH);
        pDC->SetROP2(R2_COPYPEN);
        CRect line = rect;
        line.InflateRect(1, 1); // the line is outside the rectangle
        pDC->Rectangle(&line);
    }
    if (m_nStyle & hatchInside) {
        pDC->SelectStockObject(NULL_PEN);
        pDC->SelectObject(HGDIOBJ(HatchBrush()));
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetROP2(R2_MASKNOTPEN);
        pDC->Rectangle(rect.left + 1, rect.top + 1, rect.right, rect.bottom);
    }
    if (m_nStyle & hatchedBorder) {
        pDC->SelectObject(HGDIOBJ(HatchBrush()));
        // Opaque mode fills the gaps between the hatch lines too, so the border hides what lies
        // under it.
        pDC->SetBkMode(OPAQUE);
        CRect t;
        GetTrueRect(&t);
        // Four strips make the frame: top and bottom take the full outer width, and the sides just
        // the inner height, so the corners are not painted twice.
        pDC->PatBlt(t.left, t.top, t.Width(), rect.top - t.top, PATCOPY);
        pDC->PatBlt(t.left, rect.bottom, t.Width(), t.bottom - rect.bottom, PATCOPY);
        pDC->PatBlt(t.left, rect.top, rect.left - t.left, rect.Height(), PATCOPY);
        pDC->PatBlt(rect.right, rect.top, t.right - rect.right, rect.Height(), PATCOPY);
    }
    // Handles come last, so they cover the line and the hatching.
    if (m_nStyle & (resizeInside | resizeOutside)) {
        UINT mask = GetHandleMask();
        for (int i = 0; i < 8; ++i) {
            if (mask & (1u << i)) {
                CRect handle;
                GetHandleRect(i, &handle);
                pDC->FillSolidRect(&handle, RGB(0, 0, 0));
            }
        }
    }
    // This also deselects the shared pen and brush, which outlive the DC.
    pDC->RestoreDC(-1);
}

// Points ppx and ppy into m_rect itself, so writes through them move the edges at once. For an
// axis the handle leaves alone the pointer is null and the position reported is the middle of that
// side. nHandle must be a handle or hitMiddle, as it indexes the table without a check.
void CRectTracker::GetModifyPointers(int nHandle, int** ppx, int** ppy, int* px, int* py)
{
    if (nHandle == hitMiddle)
        nHandle = hitTopLeft; // a move drags the top-left corner
    const HandleInfo& info = kHandles[nHandle];
    *ppx = info.x ? info.x(m_rect) : nullptr;
    *ppy = info.y ? info.y(m_rect) : nullptr;
    if (px != nullptr)
        *px = *ppx ? **ppx : m_rect.left + std::abs(m_rect.Width()) / 2;
    if (py != nullptr)
        *py = *ppy ? **ppy : m_rect.top + std::abs(m_rect.Height()) / 2;
}

// Works on m_rect, not on the unnamed argument. Take left 10, minimum 8 and the right handle
// dragged to 13: the width 3 is too small and right becomes 18. Dragged to 7 with inverting
// allowed, dir is -1 and right becomes 2; without inverting it is 18 again.
void CRectTracker::AdjustRect(int nHandle, LPRECT)
{
    if (nHandle == hitMiddle)
        return;
    int *px, *py;
    GetModifyPointers(nHandle, &px, &py, nullptr, nullptr);
    // The moved edge keeps at least the minimum size from the opposite one, on the side it is
    // on (which may flip when inverting is allowed).
    int width = m_rect.Width();
    // Without inverting the sign is kept, so an edge dragged past its opposite counts as below the
    // minimum and is pushed back.
    int absWidth = m_bAllowInvert ? std::abs(width) : width;
    if (px != nullptr && absWidth < m_sizeMin.cx) {
        // The sign of the width, or 1 for a zero width. When inverting is off, both operands are
        // the same number and the result is 1.
        int dir = absWidth != 0 ? width / absWidth : 1;
        // The pointer tells which edge is being dragged; the opposite edge stays where it is.
        if (px == Left(m_rect))
            m_rect.left = m_rect.right - dir * m_sizeMin.cx;
        else
            m_rect.right = m_rect.left + dir * m_sizeMin.cx;
    }
    int height = m_rect.Height();
    int absHeight = m_bAllowInvert ? std::abs(height) : height;
    if (py != nullptr && absHeight < m_sizeMin.cy) {
        int dir = absHeight != 0 ? height / absHeight : 1;
        if (py == Top(m_rect))
            m_rect.top = m_rect.bottom - dir * m_sizeMin.cy;
        else
            m_rect.bottom = m_rect.top + dir * m_sizeMin.cy;
    }
}

// Hook for derived classes. It gets the rectangle before the step, while m_rect already holds the
// new one, and a button release calls it even when nothing changed.
void CRectTracker::OnChangedRect(const CRect&) {}

// Takes part in a two-call protocol. During a drag the call with m_bErase set just records the old
// rectangle, and the next one, with it clear, lets DrawDragRect swap the old frame for the new.
// With m_bFinalErase set, the new frame has zero thickness, so the old one goes and nothing
// replaces it.
void CRectTracker::DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd)
{
    CRect rect = *lpRect;
    rect.NormalizeRect();
    // With a clip window, pDC belongs to that window, so the corners move into its client
    // coordinates first.
    if (pWndClipTo != nullptr && pWnd != nullptr) {
        ::MapWindowPoints(pWnd->m_hWnd, pWndClipTo->m_hWnd, reinterpret_cast<LPPOINT>(&rect), 2);
    }
    CSize size(0, 0);
    if (!m_bFinalErase) {
        if (m_nStyle & hatchedBorder) {
            // Handles shrunk to 0 or 1 pixel would leave no frame to see, hence at least 1.
            size.cx = size.cy = std::max(1, GetHandleSize(&rect) - 1);
            rect.InflateRect(size);
        } else {
            size = CSize(1, 1);
        }
    }
    if (m_bFinalErase || !m_bErase)
        pDC->DrawDragRect(&rect, size, &m_rectLast, m_sizeLast);
    m_rectLast = rect;
    m_sizeLast = size;
}

// A press in the interior gives hitMiddle and starts a move, even when the style has no handles.
// The invert flag must be set before TrackHandle, as AdjustRect reads it at each mouse step.
BOOL CRectTracker::Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert, CWnd* pWndClipTo)
{
    int nHandle = HitTestHandles(point);
    if (nHandle < 0)
        return FALSE;
    m_bAllowInvert = bAllowInvert;
    return TrackHandle(nHandle, pWnd, point, pWndClipTo);
}

// Starts with an empty rectangle at the press point. From (50,50), a move to (52,50) gives right
// and bottom 58 under the default minimum. A click without a move leaves the empty rectangle and
// returns FALSE.
BOOL CRectTracker::TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert)
{
    m_bAllowInvert = bAllowInvert;
    m_rect.SetRect(point.x, point.y, point.x, point.y);
    return TrackHandle(hitBottomRight, pWnd, point, nullptr);
}

BOOL CRectTracker::TrackHandle(int nHandle, CWnd* pWnd, CPoint point, CWnd* pWndClipTo, BOOL* pCancelled)
{
    // Set before the early return, so the caller gets a defined value when tracking never starts.
    if (pCancelled != nullptr)
        *pCancelled = FALSE;
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr || ::GetCapture() != nullptr)
        return FALSE;
    HWND hWnd = pWnd->m_hWnd;
    // For a move, the pointers drag just the top-left corner and AdjustRect does nothing, so the
    // size is kept here to rebuild the other corner.
    int width = m_rect.Width(), height = m_rect.Height();
    ::SetCapture(hWnd);
    ::UpdateWindow(hWnd);
    if (pWndClipTo != nullptr)
        ::UpdateWindow(pWndClipTo->m_hWnd);
    CRect rectSave = m_rect;
    int *px, *py;
    int xDiff, yDiff;
    // The distance from the press point to the dragged edge, kept so the edge does not jump to the
    // mouse. Pressing at 102 on a right edge at 100 gives 2, and a mouse at 110 then puts the edge
    // at 108.
    GetModifyPointers(nHandle, &px, &py, &xDiff, &yDiff);
    xDiff = point.x - xDiff;
    yDiff = point.y - yDiff;

    HWND hDrawWnd = pWndClipTo != nullptr ? pWndClipTo->m_hWnd : hWnd;
    HDC hDrawDC = ::GetDC(hDrawWnd);
    CDC drawDC;
    drawDC.Attach(hDrawDC);
    m_rectLast.SetRectEmpty();
    m_sizeLast = CSize(0, 0);
    BOOL bMoved = FALSE;
    for (;;) {
        MSG msg;
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Headless, input that has not arrived by now never will: give up as on Escape.
            HeadlessLog(u"rectangle tracking cancelled: no more input");
            msg = MSG{hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
        } else if (msg.message == WM_QUIT) {
            ::PostQuitMessage(int(msg.wParam));
            msg = MSG{hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
        }
        // Losing the capture ends the drag without cancelling: the position reached so far stays
        // and pCancelled remains FALSE.
        if (::GetCapture() != hWnd)
            break;
        bool cancel = false;
        switch (msg.message) {
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE: {
            CRect rectOld = m_rect;
            if (px != nullptr)
                *px = GET_X_LPARAM(msg.lParam) - xDiff;
            if (py != nullptr)
                *py = GET_Y_LPARAM(msg.lParam) - yDiff;
            if (nHandle == hitMiddle) {
                m_rect.right = m_rect.left + width;
                m_rect.bottom = m_rect.top + height;
            }
            // Runs before the comparison below, so a mouse step that the minimum size cancels out
            // causes neither a redraw nor OnChangedRect.
            AdjustRect(nHandle, &m_rect);
            m_bFinalErase = msg.message == WM_LBUTTONUP;
            if (!rectOld.EqualRect(&m_rect) || m_bFinalErase) {
                if (bMoved) {
                    m_bErase = TRUE;
                    DrawTrackerRect(&rectOld, pWndClipTo, &drawDC, pWnd);
                }
                OnChangedRect(rectOld);
                // A release does not count as movement. If no mouse move changed the rectangle
                // before it, the press was a click and m_rect is put back below.
                if (msg.message != WM_LBUTTONUP)
                    bMoved = TRUE;
            }
            if (m_bFinalErase)
                goto done;
            if (!rectOld.EqualRect(&m_rect)) {
                m_bErase = FALSE;
                DrawTrackerRect(&m_rect, pWndClipTo, &drawDC, pWnd);
            }
            break;
        }
        // Keys other than Escape are swallowed here while tracking, whereas messages in the
        // default case are dispatched so that painting and timers go on.
        case WM_KEYDOWN:
            cancel = msg.wParam == VK_ESCAPE;
            break;
        case WM_RBUTTONDOWN:
            cancel = true;
            break;
        default:
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            break;
        }
        if (cancel) {
            if (bMoved) {
                // Both flags are needed to remove the frame without drawing another. It has to
                // happen before m_rect is restored.
                m_bErase = m_bFinalErase = TRUE;
                DrawTrackerRect(&m_rect, pWndClipTo, &drawDC, pWnd);
            }
            m_rect = rectSave;
            if (pCancelled != nullptr)
                *pCancelled = TRUE;
            break;
        }
    }
done:
    // Detached first, so drawDC no longer holds the handle when it is released.
    drawDC.Detach();
    ::ReleaseDC(hDrawWnd, hDrawDC);
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    if (!bMoved)
        m_rect = rectSave;
    m_bFinalErase = FALSE;
    m_bErase = FALSE;
    // Dragging away and back to the start gives FALSE, since just the end positions are compared.
    return !rectSave.EqualRect(&m_rect);
}
