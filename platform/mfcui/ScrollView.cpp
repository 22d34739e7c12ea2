#include "platform/mfcui/ScrollView.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Print.h"
#include "platform/user/ScrollBar.h"

#include <algorithm>
#include <climits>

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_MESSAGE(WM_HSCROLL, &CScrollView::OnHScrollMessage)
    ON_MESSAGE(WM_VSCROLL, &CScrollView::OnVScrollMessage)
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

namespace {
// Logical to device sizes of a mapping mode, on the screen.
CSize ToDevice(int nMapMode, SIZE size)
{
    CSize out(size);
    if (nMapMode == MM_TEXT)
        return out;
    CClientDC dc(nullptr);
    dc.SetMapMode(nMapMode);
    dc.LPtoDP(&out);
    return CSize(std::abs(out.cx), std::abs(out.cy));
}
} // namespace

CScrollView::CScrollView() : m_nMapMode(MM_TEXT), m_bCenter(FALSE), m_bInsideUpdate(FALSE) {}
CScrollView::~CScrollView() = default;

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    if (nMapMode == MM_ISOTROPIC || nMapMode == MM_ANISOTROPIC || nMapMode == MM_SCALETOFIT)
        nMapMode = MM_TEXT; // those need extents: SetScaleToFitSize is the way to scale
    m_nMapMode = nMapMode;
    m_totalLog = CSize(std::max(0, int(sizeTotal.cx)), std::max(0, int(sizeTotal.cy)));
    m_totalDev = ToDevice(m_nMapMode, m_totalLog);
    m_pageDev = ToDevice(m_nMapMode, sizePage);
    m_lineDev = ToDevice(m_nMapMode, sizeLine);
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    if (m_hWnd != nullptr) {
        UpdateBars();
        Invalidate(TRUE);
    }
}

void CScrollView::SetScaleToFitSize(SIZE sizeTotal)
{
    m_nMapMode = MM_SCALETOFIT;
    m_totalLog = sizeTotal;
    if (m_hWnd != nullptr) {
        SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
        ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
        CRect rect;
        GetClientRect(&rect);
        m_totalDev = rect.Size();
        Invalidate(TRUE);
    }
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const
{
    nMapMode = m_nMapMode;
    sizeTotal = m_totalDev;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

CPoint CScrollView::GetDeviceScrollPosition() const
{
    if (m_hWnd == nullptr)
        return CPoint(0, 0);
    return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const
{
    CPoint pt = GetDeviceScrollPosition();
    if (m_nMapMode != MM_TEXT && m_nMapMode != MM_SCALETOFIT) {
        CClientDC dc(nullptr);
        dc.SetMapMode(m_nMapMode);
        dc.DPtoLP(&pt);
    }
    return pt;
}

int CScrollView::GetScrollLimit(int nBar) const
{
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (m_hWnd == nullptr || !::GetScrollInfo(m_hWnd, nBar, &si))
        return 0;
    return std::max(0, si.nMax - std::max(int(si.nPage) - 1, 0));
}

void CScrollView::ScrollToPosition(POINT pt)
{
    CPoint dev(pt);
    if (m_nMapMode != MM_TEXT && m_nMapMode != MM_SCALETOFIT) {
        CClientDC dc(nullptr);
        dc.SetMapMode(m_nMapMode);
        dc.LPtoDP(&dev);
    }
    dev.x = std::clamp(int(dev.x), 0, GetScrollLimit(SB_HORZ));
    dev.y = std::clamp(int(dev.y), 0, GetScrollLimit(SB_VERT));
    ScrollToDevicePosition(dev);
}

void CScrollView::ScrollToDevicePosition(POINT ptDev)
{
    CPoint orig = GetDeviceScrollPosition();
    ::SetScrollPos(m_hWnd, SB_HORZ, ptDev.x, TRUE);
    ::SetScrollPos(m_hWnd, SB_VERT, ptDev.y, TRUE);
    CPoint now = GetDeviceScrollPosition();
    if (now.x != orig.x || now.y != orig.y)
        ::ScrollWindow(m_hWnd, orig.x - now.x, orig.y - now.y, nullptr, nullptr);
}

void CScrollView::CenterOnPoint(CPoint ptCenter)
{
    CRect rect;
    GetClientRect(&rect);
    CSize half(rect.Width() / 2, rect.Height() / 2);
    CPoint dev(ptCenter);
    if (m_nMapMode != MM_TEXT && m_nMapMode != MM_SCALETOFIT) {
        CClientDC dc(nullptr);
        dc.SetMapMode(m_nMapMode);
        dc.LPtoDP(&dev);
    }
    dev -= half;
    dev.x = std::clamp(int(dev.x), 0, GetScrollLimit(SB_HORZ));
    dev.y = std::clamp(int(dev.y), 0, GetScrollLimit(SB_VERT));
    ScrollToDevicePosition(dev);
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (pDC == nullptr)
        return;
    if (m_nMapMode == MM_SCALETOFIT) {
        pDC->SetMapMode(MM_ANISOTROPIC);
        pDC->SetWindowExt(std::max(1, int(m_totalLog.cx)), std::max(1, int(m_totalLog.cy)));
        pDC->SetViewportExt(std::max(1, int(m_totalDev.cx)), std::max(1, int(m_totalDev.cy)));
    } else {
        pDC->SetMapMode(m_nMapMode);
    }
    CPoint ptVpOrg(0, 0);
    if (!pDC->IsPrinting()) {
        ptVpOrg = -GetDeviceScrollPosition();
        if (m_bCenter && m_hWnd != nullptr) {
            CRect rect;
            GetClientRect(&rect);
            if (m_totalDev.cx < rect.Width())
                ptVpOrg.x = (rect.Width() - m_totalDev.cx) / 2;
            if (m_totalDev.cy < rect.Height())
                ptVpOrg.y = (rect.Height() - m_totalDev.cy) / 2;
        }
    }
    pDC->SetViewportOrg(ptVpOrg);
    CView::OnPrepareDC(pDC, pInfo);
}

BOOL CScrollView::GetTrueClientSize(CSize& size, CSize& sizeSb)
{
    CRect rect;
    GetClientRect(&rect);
    size = rect.Size();
    sizeSb = CSize(::GetSystemMetrics(SM_CXVSCROLL), ::GetSystemMetrics(SM_CYHSCROLL));
    DWORD style = GetStyle();
    if (style & WS_VSCROLL)
        size.cx += sizeSb.cx;
    if (style & WS_HSCROLL)
        size.cy += sizeSb.cy;
    return size.cx > sizeSb.cx && size.cy > sizeSb.cy;
}

void CScrollView::UpdateBars()
{
    if (m_bInsideUpdate || m_hWnd == nullptr || m_nMapMode == MM_SCALETOFIT)
        return;
    m_bInsideUpdate = TRUE;
    CSize client, sizeSb;
    BOOL room = GetTrueClientSize(client, sizeSb);
    bool needH = false, needV = false;
    if (room) {
        // A bar takes room from the other direction, which may then need its bar too.
        needH = m_totalDev.cx > client.cx;
        needV = m_totalDev.cy > client.cy;
        if (needH && !needV)
            needV = m_totalDev.cy > client.cy - sizeSb.cy;
        if (needV && !needH)
            needH = m_totalDev.cx > client.cx - sizeSb.cx;
    }
    if (needV)
        client.cx -= sizeSb.cx;
    if (needH)
        client.cy -= sizeSb.cy;

    CPoint orig = GetDeviceScrollPosition();
    CPoint pos(needH ? std::clamp(int(orig.x), 0, std::max(0, int(m_totalDev.cx - client.cx))) : 0,
               needV ? std::clamp(int(orig.y), 0, std::max(0, int(m_totalDev.cy - client.cy))) : 0);
    SCROLLINFO h{sizeof(h), SIF_RANGE | SIF_PAGE | SIF_POS, 0, needH ? m_totalDev.cx - 1 : 0,
                 needH ? UINT(client.cx) : 0, pos.x, 0};
    SCROLLINFO v{sizeof(v), SIF_RANGE | SIF_PAGE | SIF_POS, 0, needV ? m_totalDev.cy - 1 : 0,
                 needV ? UINT(client.cy) : 0, pos.y, 0};
    ::SetScrollInfo(m_hWnd, SB_HORZ, &h, TRUE);
    ::SetScrollInfo(m_hWnd, SB_VERT, &v, TRUE);
    CPoint now = GetDeviceScrollPosition();
    if (now.x != orig.x || now.y != orig.y)
        ::ScrollWindow(m_hWnd, orig.x - now.x, orig.y - now.y, nullptr, nullptr);
    m_bInsideUpdate = FALSE;
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (m_nMapMode == MM_SCALETOFIT) {
        m_totalDev = CSize(cx, cy);
        Invalidate(TRUE);
    } else {
        UpdateBars();
    }
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    auto step = [](BYTE code, int pos, UINT thumb, int line, int page) {
        switch (code) {
        case SB_TOP:
            return 0;
        case SB_BOTTOM:
            return INT_MAX / 2;
        case SB_LINEUP:
            return pos - line;
        case SB_LINEDOWN:
            return pos + line;
        case SB_PAGEUP:
            return pos - page;
        case SB_PAGEDOWN:
            return pos + page;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            return int(thumb);
        default:
            return pos;
        }
    };
    CPoint orig = GetDeviceScrollPosition();
    int x = step(LOBYTE(nScrollCode), orig.x, nPos, m_lineDev.cx, m_pageDev.cx);
    int y = step(HIBYTE(nScrollCode), orig.y, nPos, m_lineDev.cy, m_pageDev.cy);
    BOOL moved = OnScrollBy(CSize(x - orig.x, y - orig.y), bDoScroll);
    if (moved && bDoScroll)
        UpdateWindow();
    return moved;
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    DWORD style = GetStyle();
    if (!(style & WS_VSCROLL))
        sizeScroll.cy = 0;
    if (!(style & WS_HSCROLL))
        sizeScroll.cx = 0;
    CPoint orig = GetDeviceScrollPosition();
    int x = std::clamp(int(orig.x + sizeScroll.cx), 0, GetScrollLimit(SB_HORZ));
    int y = std::clamp(int(orig.y + sizeScroll.cy), 0, GetScrollLimit(SB_VERT));
    if (x == orig.x && y == orig.y)
        return FALSE;
    if (bDoScroll)
        ScrollToDevicePosition(CPoint(x, y));
    return TRUE;
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar == nullptr)
        OnScroll(MAKEWORD(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar == nullptr)
        OnScroll(MAKEWORD(0xFF, nSBCode), nPos);
}

namespace {
// The thumb position of a drag, in full 32 bits (the message carries only 16).
UINT ThumbPos(HWND hWnd, int nBar, UINT code, UINT nPos)
{
    if (code != SB_THUMBTRACK && code != SB_THUMBPOSITION)
        return nPos;
    SCROLLINFO si{sizeof(si), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    return ::GetScrollInfo(hWnd, nBar, &si) ? UINT(si.nTrackPos) : nPos;
}
} // namespace

LRESULT CScrollView::OnHScrollMessage(WPARAM wParam, LPARAM lParam)
{
    CWnd* pBar = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    if (lParam != 0 && pBar == nullptr)
        return 0; // a control without an object: not ours to scroll
    UINT code = LOWORD(wParam);
    OnHScroll(code, ThumbPos(m_hWnd, SB_HORZ, code, HIWORD(wParam)),
              reinterpret_cast<CScrollBar*>(pBar));
    return 0;
}

LRESULT CScrollView::OnVScrollMessage(WPARAM wParam, LPARAM lParam)
{
    CWnd* pBar = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    if (lParam != 0 && pBar == nullptr)
        return 0; // a control without an object: not ours to scroll
    UINT code = LOWORD(wParam);
    OnVScroll(code, ThumbPos(m_hWnd, SB_VERT, code, HIWORD(wParam)),
              reinterpret_cast<CScrollBar*>(pBar));
    return 0;
}
