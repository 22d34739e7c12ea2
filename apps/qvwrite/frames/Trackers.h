// Rubber-band trackers of the word processor's frames, objects and callouts: CWRectTracker
// (drawing in device units, a cancelled flag), CWLimitedTracker (the rectangle stays inside
// limits; handles drawn by the tracker itself; optional resize cursors of its own) and
// CWCalloutTracker (a limited tracker that also draws the line from a callout's pointer tip to
// the nearest side of the box). Coordinates are client pixels of the view window.
#pragma once

#include "platform/mfcui/Tracker.h"
#include "platform/user/UserTypes.h"

#include <climits>

class CWRectTracker : public CRectTracker {
public:
    using CRectTracker::CRectTracker;
    // Draws with the DC in MM_TEXT at zero origins, white background and black text.
    virtual void DrawDeviceUnits(CDC* pDC);

    int m_bCancelled = 0;

    friend BOOL TrackTrackerHandle(CWnd* pWnd, CWRectTracker* tracker, int handle, CWnd* pWndClipTo, CPoint point);
    friend BOOL TrackTrackerFromPoint(CWRectTracker* tracker, CWnd* pWnd, BOOL allowInvert, CPoint point);
    friend BOOL SetTrackerCursor(CWnd* pWnd, CWRectTracker* tracker, UINT nHitTest);
};

class CWLimitedTracker : public CWRectTracker {
public:
    static constexpr int hitBorder = 9;
    static constexpr int hitInside = 10;

    CWLimitedTracker();
    CWLimitedTracker(LPCRECT rect, UINT style);

    // Keeps the rectangle inside the limits, axis by axis.
    void OnChangedRect(const CRect& rectOld) override;
    // The rubber band of the present rectangle and, with resize handles, the handles filled
    // black, drawn through a DC of the clip window (else of the window).
    virtual void DrawIntoWindow(CWnd* pWnd, CWnd* pWndClipTo);
    // hitInside inside the box, hitBorder on the band around it, hitNothing elsewhere.
    virtual int HitTestBox(CPoint point) const;

    // The cursors of the normalised handle codes 0 to 9, shared by every limited tracker and
    // loaded again by each one's construction.
    static HCURSOR s_cursors[10];

    int m_nMinX = INT_MIN;
    int m_nMinY = INT_MIN;
    int m_nMaxX = INT_MAX;
    int m_nMaxY = INT_MAX;
    int m_bOwnCursors = 0;

private:
    static void LoadCursors();
};

class CWCalloutTracker : public CWLimitedTracker {
public:
    using CWLimitedTracker::CWLimitedTracker;

    // The band, then the pointer line moved from the last anchor to the nearest side handle.
    void DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd) override;
    // Moves the whole box from the point.
    virtual BOOL TrackBox(CWnd* pWnd, CPoint point, CWnd* pWndClipTo);
    // hitBorder on the band around the box, else hitNothing (inside the box too).
    virtual int BoxHitTest(CPoint point) const;

    CPoint m_ptTip;
    CPoint m_ptAnchor;
};

// The tracking loop: the handle (0 to 8) follows the mouse until the button goes up; Escape or
// a right click restores the start rectangle and sets the cancelled flag. TRUE when the
// rectangle differs from the one at the start; FALSE at once when a window has the capture.
BOOL TrackTrackerHandle(CWnd* pWnd, CWRectTracker* tracker, int handle, CWnd* pWndClipTo, CPoint point);
// The handle under the point tracked without a clip window; FALSE when there is none.
BOOL TrackTrackerFromPoint(CWRectTracker* tracker, CWnd* pWnd, BOOL allowInvert, CPoint point);
// WM_SETCURSOR: the toolkit's cursors, or a limited tracker's own ones when it asks for them.
BOOL SetTrackerCursor(CWnd* pWnd, CWRectTracker* tracker, UINT nHitTest);
