#include "platform/mfcui/ScrollView.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/ScrollBar.h"
#include "platform/mfcui/Splitter.h"
#include "platform/user/Display.h"
#include "platform/user/ScrollBar.h"

#include <algorithm>
#include <climits>
#include <cstdint>

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_MESSAGE(WM_HSCROLL, &CScrollView::OnHScrollMessage)
    ON_MESSAGE(WM_VSCROLL, &CScrollView::OnVScrollMessage)
    ON_MESSAGE(WM_MOUSEWHEEL, &CScrollView::OnMouseWheelMessage)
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
    int nOldMapMode = m_nMapMode;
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
        if (nOldMapMode != m_nMapMode)
            Invalidate(TRUE);
    }
}

void CScrollView::SetScaleToFitSize(SIZE sizeTotal)
{
    m_nMapMode = MM_SCALETOFIT;
    m_totalLog = sizeTotal;
    if (m_hWnd != nullptr) {
        SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        SetScrollInfo(SB_HORZ, &si, TRUE);
        SetScrollInfo(SB_VERT, &si, TRUE);
        EnableScrollBarCtrl(SB_BOTH, FALSE);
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
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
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
    if (m_hWnd == nullptr || !const_cast<CScrollView*>(this)->GetScrollInfo(nBar, &si, SIF_RANGE | SIF_PAGE))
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
    SetScrollPos(SB_HORZ, ptDev.x, TRUE);
    SetScrollPos(SB_VERT, ptDev.y, TRUE);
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
    sizeSb = BarRoom();
    DWORD style = GetStyle();
    if (style & WS_VSCROLL)
        size.cx += sizeSb.cx;
    if (style & WS_HSCROLL)
        size.cy += sizeSb.cy;
    return size.cx > sizeSb.cx && size.cy > sizeSb.cy;
}

CSize CScrollView::BarRoom() const
{
    return CSize(GetScrollBarCtrl(SB_VERT) != nullptr ? 0 : ::GetSystemMetrics(SM_CXVSCROLL),
                 GetScrollBarCtrl(SB_HORZ) != nullptr ? 0 : ::GetSystemMetrics(SM_CYHSCROLL));
}

void CScrollView::GetScrollBarSizes(CSize& sizeSb)
{
    DWORD style = GetStyle();
    sizeSb.cx = (style & WS_VSCROLL) ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
    sizeSb.cy = (style & WS_HSCROLL) ? ::GetSystemMetrics(SM_CYHSCROLL) : 0;
}

void CScrollView::GetScrollBarState(CSize sizeClient, CSize& needSb, CSize& sizeRange, CPoint& ptMove,
                                    BOOL bInsideClient)
{
    const CSize sizeSb = BarRoom();
    // A bar takes room from the other direction, which may then need its bar too.
    bool needH = m_totalDev.cx > sizeClient.cx;
    bool needV = m_totalDev.cy > sizeClient.cy;
    if (bInsideClient) {
        if (needH && !needV)
            needV = m_totalDev.cy > sizeClient.cy - sizeSb.cy;
        if (needV && !needH)
            needH = m_totalDev.cx > sizeClient.cx - sizeSb.cx;
        if (needV)
            sizeClient.cx -= sizeSb.cx;
        if (needH)
            sizeClient.cy -= sizeSb.cy;
    }
    needSb = CSize(needH ? 1 : 0, needV ? 1 : 0);
    sizeRange = CSize(std::max(0, int(m_totalDev.cx - sizeClient.cx)), std::max(0, int(m_totalDev.cy - sizeClient.cy)));
    CPoint pos = GetDeviceScrollPosition();
    ptMove = CPoint(std::min(int(pos.x), int(sizeRange.cx)) - pos.x, std::min(int(pos.y), int(sizeRange.cy)) - pos.y);
}

void CScrollView::UpdateBars()
{
    if (m_bInsideUpdate || m_hWnd == nullptr || m_nMapMode == MM_SCALETOFIT)
        return;
    m_bInsideUpdate = TRUE;
    CSize client, sizeSb;
    CSize needSb(0, 0), range(0, 0);
    CPoint move(0, 0);
    if (GetTrueClientSize(client, sizeSb)) {
        GetScrollBarState(client, needSb, range, move, TRUE);
    }
    if (needSb.cy)
        client.cx -= sizeSb.cx;
    if (needSb.cx)
        client.cy -= sizeSb.cy;

    CPoint orig = GetDeviceScrollPosition();
    CPoint pos(needSb.cx ? orig.x + move.x : 0, needSb.cy ? orig.y + move.y : 0);
    SCROLLINFO h{sizeof(h), SIF_RANGE | SIF_PAGE | SIF_POS, 0, needSb.cx ? m_totalDev.cx - 1 : 0,
                 needSb.cx ? UINT(client.cx) : 0, pos.x, 0};
    SCROLLINFO v{sizeof(v), SIF_RANGE | SIF_PAGE | SIF_POS, 0, needSb.cy ? m_totalDev.cy - 1 : 0,
                 needSb.cy ? UINT(client.cy) : 0, pos.y, 0};
    SetScrollInfo(SB_HORZ, &h, TRUE);
    SetScrollInfo(SB_VERT, &v, TRUE);
    // A shared control stays in place, enabled while it has something to scroll; the window's
    // own bar came or went with its range.
    if (GetScrollBarCtrl(SB_HORZ) != nullptr)
        EnableScrollBarCtrl(SB_HORZ, needSb.cx != 0);
    if (GetScrollBarCtrl(SB_VERT) != nullptr)
        EnableScrollBarCtrl(SB_VERT, needSb.cy != 0);
    CPoint now = GetDeviceScrollPosition();
    if (now.x != orig.x || now.y != orig.y)
        ::ScrollWindow(m_hWnd, orig.x - now.x, orig.y - now.y, nullptr, nullptr);
    m_bInsideUpdate = FALSE;
}

void CScrollView::FillOutsideRect(CDC* pDC, CBrush* pBrush)
{
    if (pDC == nullptr || pBrush == nullptr || m_hWnd == nullptr)
        return;
    CRect rect;
    GetClientRect(&rect);
    CRect side(m_totalDev.cx, 0, rect.right, rect.bottom);
    if (!side.IsRectEmpty())
        pDC->FillRect(&side, pBrush);
    CRect below(0, m_totalDev.cy, std::min(int(m_totalDev.cx), int(rect.right)), rect.bottom);
    if (!below.IsRectEmpty())
        pDC->FillRect(&below, pBrush);
}

void CScrollView::ResizeParentToFit(BOOL bShrinkOnly)
{
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame == nullptr || m_hWnd == nullptr)
        return;
    CSize client, sizeSb;
    GetTrueClientSize(client, sizeSb);
    CRect frame;
    pFrame->GetWindowRect(&frame);
    CSize grow(m_totalDev.cx - client.cx, m_totalDev.cy - client.cy);
    if (bShrinkOnly) {
        grow.cx = std::min(0, int(grow.cx));
        grow.cy = std::min(0, int(grow.cy));
    }
    ::SetWindowPos(pFrame->m_hWnd, nullptr, 0, 0, frame.Width() + grow.cx, frame.Height() + grow.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CScrollView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (nFlags & (MK_SHIFT | MK_CONTROL))
        return FALSE;
    for (HWND h = ::GetParent(m_hWnd); h != nullptr; h = ::GetParent(h)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(h);
        if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
            return FALSE; // the splitter scrolls its panes together
        if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            break;
    }
    return DoMouseWheel(nFlags, zDelta, pt);
}

BOOL CScrollView::DoMouseWheel(UINT, short zDelta, CPoint)
{
    const bool vert = qvmfc::HasScrollBar(this, SB_VERT) != FALSE, horz = qvmfc::HasScrollBar(this, SB_HORZ) != FALSE;
    if (!vert && !horz)
        return FALSE;
    UINT lines = 3;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    int page = vert ? m_pageDev.cy : m_pageDev.cx;
    int line = vert ? m_lineDev.cy : m_lineDev.cx;
    int step;
    if (lines == WHEEL_PAGESCROLL) {
        step = zDelta > 0 ? -page : page;
    } else {
        step = int(int64_t(-zDelta) * int(lines) / WHEEL_DELTA) * line;
        step = std::clamp(step, -page, page);
    }
    BOOL moved = OnScrollBy(vert ? CSize(0, step) : CSize(step, 0), TRUE);
    if (moved)
        UpdateWindow();
    return moved;
}

LRESULT CScrollView::OnMouseWheelMessage(WPARAM wParam, LPARAM lParam)
{
    CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam), pt))
        return 0;
    return Default();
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
    // Disabled or absent bars do not scroll.
    if (!qvmfc::HasScrollBar(this, SB_VERT))
        sizeScroll.cy = 0;
    if (!qvmfc::HasScrollBar(this, SB_HORZ))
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
    // Only the bar that stands for the view's own: null for the window's bar.
    if (pScrollBar == GetScrollBarCtrl(SB_HORZ))
        OnScroll(MAKEWORD(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar == GetScrollBarCtrl(SB_VERT))
        OnScroll(MAKEWORD(0xFF, nSBCode), nPos);
}

namespace {
// The thumb position of a drag, in full 32 bits (the message carries only 16).
UINT ThumbPos(CWnd& wnd, int nBar, UINT code, UINT nPos)
{
    if (code != SB_THUMBTRACK && code != SB_THUMBPOSITION)
        return nPos;
    SCROLLINFO si{sizeof(si), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    // The bar's track position when the message carries its low word (a message not from a
    // drag keeps its own position).
    if (!wnd.GetScrollInfo(nBar, &si, SIF_TRACKPOS) || (UINT(si.nTrackPos) & 0xFFFF) != (nPos & 0xFFFF))
        return nPos;
    return UINT(si.nTrackPos);
}
} // namespace

LRESULT CScrollView::OnHScrollMessage(WPARAM wParam, LPARAM lParam)
{
    CWnd* pBar = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    if (lParam != 0 && pBar == nullptr)
        return 0; // a control without an object: not ours to scroll
    UINT code = LOWORD(wParam);
    OnHScroll(code, ThumbPos(*this, SB_HORZ, code, HIWORD(wParam)),
              reinterpret_cast<CScrollBar*>(pBar));
    return 0;
}

LRESULT CScrollView::OnVScrollMessage(WPARAM wParam, LPARAM lParam)
{
    CWnd* pBar = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    if (lParam != 0 && pBar == nullptr)
        return 0; // a control without an object: not ours to scroll
    UINT code = LOWORD(wParam);
    OnVScroll(code, ThumbPos(*this, SB_VERT, code, HIWORD(wParam)),
              reinterpret_cast<CScrollBar*>(pBar));
    return 0;
}
