// CRectTracker: a rectangle shown with lines, hatching and resize handles, which the user
// moves or resizes with the mouse. Coordinates are the window's client pixels.
#pragma once

#include "platform/mfc/Geometry.h"
#include "platform/win/WinDef.h"

class CDC;
class CWnd;

class CRectTracker {
public:
    enum StyleFlags {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    enum TrackerHit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CRectTracker();
    CRectTracker(LPCRECT lpSrcRect, UINT nStyle);
    CRectTracker(const CRectTracker&) = default;
    CRectTracker& operator=(const CRectTracker&) = default;

    UINT m_nStyle;
    CRect m_rect;     // may be inverted (right < left) while tracking allows it
    CSize m_sizeMin;  // smallest size a resize leaves
    int m_nHandleSize;

    // Draws the tracker in MM_TEXT device units (the DC's state is kept).
    void Draw(CDC* pDC) const;
    // The rectangle with its border and outside handles.
    void GetTrueRect(LPRECT lpTrueRect) const;
    // WM_SETCURSOR: the cursor of the handle under the mouse; FALSE when the mouse is not on
    // the tracker or nHitTest is not HTCLIENT.
    BOOL SetCursor(CWnd* pWnd, UINT nHitTest) const;
    // A press at point on a handle or inside: follows the mouse (its own message loop) until the
    // button goes up (TRUE when m_rect changed), Escape or a right click (m_rect restored,
    // FALSE). FALSE at once when the point misses or the mouse is captured already.
    BOOL Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert = FALSE, CWnd* pWndClipTo = nullptr);
    // Stretches a new rectangle from point, as Track does with the bottom-right handle.
    BOOL TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert = TRUE);
    // hitNothing, a handle or hitMiddle.
    int HitTest(CPoint point) const;
    // The handle's meaning once the rectangle is normalised (an inverted rectangle swaps them).
    int NormalizeHit(int nHandle) const;

    virtual void DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd);
    // Called while tracking with the moved rectangle; keeps m_sizeMin.
    virtual void AdjustRect(int nHandle, LPRECT lpRect);
    virtual void OnChangedRect(const CRect& rectOld);
    // Bit n set: handle n is shown (the middle ones only when the rectangle has room).
    virtual UINT GetHandleMask() const;
    virtual ~CRectTracker();
    virtual int GetHandleSize(LPCRECT lpRect = nullptr) const;

    void GetHandleRect(int nHandle, CRect* pHandleRect) const;

protected:
    BOOL m_bAllowInvert;
    CRect m_rectLast;
    CSize m_sizeLast;
    BOOL m_bErase;
    BOOL m_bFinalErase;

    void Construct();
    int HitTestHandles(CPoint point) const;
    // The fields of m_rect a handle moves (null for an axis it leaves) and its current point.
    void GetModifyPointers(int nHandle, int** ppx, int** ppy, int* px, int* py);
    // pCancelled (optional) says whether Escape, a right click or the end of input ended it.
    BOOL TrackHandle(int nHandle, CWnd* pWnd, CPoint point, CWnd* pWndClipTo, BOOL* pCancelled = nullptr);
};
