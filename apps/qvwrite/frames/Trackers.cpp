#include "apps/qvwrite/frames/Trackers.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"

#include <cmath>

// ---- CWRectTracker ----

void CWRectTracker::DrawDeviceUnits(CDC* pDC)
{
    if (!pDC)
        return;
    pDC->SaveDC();
    pDC->SetMapMode(MM_TEXT);
    pDC->SetViewportOrg(0, 0);
    pDC->SetWindowOrg(0, 0);
    pDC->SetBkColor(RGB(255, 255, 255));
    pDC->SetTextColor(RGB(0, 0, 0));
    CRectTracker::Draw(pDC);
    pDC->RestoreDC(-1);
}

// ---- CWLimitedTracker ----

HCURSOR CWLimitedTracker::s_cursors[10] = {};

CWLimitedTracker::CWLimitedTracker() { LoadCursors(); }

CWLimitedTracker::CWLimitedTracker(LPCRECT rect, UINT style) : CWRectTracker(rect, style) { LoadCursors(); }

void CWLimitedTracker::LoadCursors()
{
    // The toolkit's tracker cursors when a module carries them, else the system's of the same
    // shape.
    struct Source {
        int resource;
        LPCWSTR system;
    };
    static const Source kSources[10] = {{30983, IDC_SIZENWSE}, {30984, IDC_SIZENESW}, {30983, IDC_SIZENWSE},
                                        {30984, IDC_SIZENESW}, {30985, IDC_SIZENS},   {30986, IDC_SIZEWE},
                                        {30985, IDC_SIZENS},   {30986, IDC_SIZEWE},   {30987, IDC_SIZEALL},
                                        {30988, IDC_SIZEALL}};
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(30987), RT_GROUP_CURSOR);
    const bool own = module && ::FindResourceW(module, MAKEINTRESOURCEW(30987), RT_GROUP_CURSOR);
    for (int i = 0; i < 10; ++i) {
        HCURSOR c = own ? ::LoadCursorW(module, MAKEINTRESOURCEW(kSources[i].resource)) : nullptr;
        s_cursors[i] = c ? c : ::LoadCursorW(nullptr, kSources[i].system);
    }
}

void CWLimitedTracker::OnChangedRect(const CRect& rectOld)
{
    if (m_rect.top < m_nMinY || m_rect.bottom > m_nMaxY) {
        m_rect.top = rectOld.top;
        m_rect.bottom = rectOld.bottom;
    }
    if (m_rect.left < m_nMinX || m_rect.right > m_nMaxX) {
        m_rect.left = rectOld.left;
        m_rect.right = rectOld.right;
    }
}

void CWLimitedTracker::DrawIntoWindow(CWnd* pWnd, CWnd* pWndClipTo)
{
    if (!pWnd || !pWnd->m_hWnd)
        return;
    HWND from = pWndClipTo && pWndClipTo->m_hWnd ? pWndClipTo->m_hWnd : pWnd->m_hWnd;
    HDC hdc = pWndClipTo && pWndClipTo->m_hWnd ? ::GetDCEx(from, nullptr, DCX_CACHE) : ::GetDC(from);
    if (!hdc)
        return;
    CDC dc;
    dc.Attach(hdc);
    CRectTracker::DrawTrackerRect(&m_rect, pWndClipTo, &dc, pWnd);
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const UINT mask = GetHandleMask();
        for (int i = 0; i < 8; ++i)
            if (mask & (1u << i)) {
                CRect handle;
                GetHandleRect(i, &handle);
                dc.FillSolidRect(&handle, RGB(0, 0, 0));
            }
    }
    dc.Detach();
    ::ReleaseDC(from, hdc);
}

int CWLimitedTracker::HitTestBox(CPoint point) const
{
    CRect box = m_rect;
    box.NormalizeRect();
    if (box.PtInRect(point))
        return hitInside;
    CRect trueRect;
    GetTrueRect(&trueRect);
    return trueRect.PtInRect(point) ? hitBorder : int(hitNothing);
}

// ---- CWCalloutTracker ----

void CWCalloutTracker::DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd)
{
    CRectTracker::DrawTrackerRect(lpRect, pWndClipTo, pDC, pWnd);
    if (!pDC)
        return;
    const int oldRop = pDC->SetROP2(R2_NOT);
    pDC->MoveTo(m_ptTip);
    pDC->LineTo(m_ptAnchor); // inverts the last line away
    double best = -1;
    CPoint anchor = m_ptAnchor;
    for (int side = hitTop; side <= hitLeft; ++side) {
        CRect handle;
        GetHandleRect(side, &handle);
        const CPoint centre = handle.CenterPoint();
        const double d = std::hypot(double(centre.x - m_ptTip.x), double(centre.y - m_ptTip.y));
        if (best < 0 || d < best) {
            best = d;
            anchor = centre;
        }
    }
    m_ptAnchor = anchor;
    pDC->MoveTo(m_ptTip);
    pDC->LineTo(m_ptAnchor);
    pDC->SetROP2(oldRop);
}

BOOL CWCalloutTracker::TrackBox(CWnd* pWnd, CPoint point, CWnd* pWndClipTo)
{
    return TrackTrackerHandle(pWnd, this, hitMiddle, pWndClipTo, point);
}

int CWCalloutTracker::BoxHitTest(CPoint point) const
{
    return HitTestBox(point) == hitBorder ? hitBorder : int(hitNothing);
}

// ---- the tracking loop ----

BOOL TrackTrackerHandle(CWnd* pWnd, CWRectTracker* t, int nHandle, CWnd* pWndClipTo, CPoint point)
{
    if (!t || nHandle < 0 || nHandle > 8)
        return FALSE;
    // The toolkit's loop, which calls this tracker's own drawing and limits.
    BOOL cancelled = FALSE;
    const BOOL changed = t->TrackHandle(nHandle, pWnd, point, pWndClipTo, &cancelled);
    t->m_bCancelled = cancelled ? 1 : 0;
    return changed;
}

BOOL TrackTrackerFromPoint(CWRectTracker* tracker, CWnd* pWnd, BOOL allowInvert, CPoint point)
{
    if (!tracker)
        return FALSE;
    const int handle = tracker->HitTestHandles(point);
    if (handle < 0)
        return FALSE;
    tracker->m_bAllowInvert = allowInvert;
    return TrackTrackerHandle(pWnd, tracker, handle, nullptr, point);
}

BOOL SetTrackerCursor(CWnd* pWnd, CWRectTracker* tracker, UINT nHitTest)
{
    if (!tracker || !pWnd)
        return FALSE;
    auto* limited = dynamic_cast<CWLimitedTracker*>(tracker);
    if (!limited || !limited->m_bOwnCursors)
        return tracker->SetCursor(pWnd, nHitTest);
    if (nHitTest != HTCLIENT)
        return FALSE;
    CPoint point;
    ::GetCursorPos(&point);
    ::ScreenToClient(pWnd->m_hWnd, &point);
    if (limited->HitTestBox(point) != CWLimitedTracker::hitBorder)
        return FALSE;
    const int handle = limited->HitTestHandles(point);
    if (handle < 0)
        return FALSE;
    ::SetCursor(CWLimitedTracker::s_cursors[limited->NormalizeHit(handle)]);
    return TRUE;
}
