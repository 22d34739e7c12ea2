#include "platform/mfcui/ScrollBar.h"

#include "platform/user/ScrollBar.h"

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

CScrollBar::CScrollBar() = default;
CScrollBar::~CScrollBar() = default;

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(u"ScrollBar", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CScrollBar::GetScrollPos() const { return m_hWnd ? ::GetScrollPos(m_hWnd, SB_CTL) : 0; }

int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw) { return m_hWnd ? ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw) : 0; }

void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const
{
    if (lpMinPos)
        *lpMinPos = 0;
    if (lpMaxPos)
        *lpMaxPos = 0;
    if (m_hWnd)
        ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos);
}

void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw)
{
    if (m_hWnd)
        ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw);
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    if (!m_hWnd || !lpScrollInfo)
        return FALSE;
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    if (!m_hWnd || !lpScrollInfo)
        return FALSE;
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo, bRedraw);
    return TRUE;
}

int CScrollBar::GetScrollLimit()
{
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(&si, SIF_RANGE | SIF_PAGE))
        return 0;
    const int limit = si.nMax - (si.nPage > 0 ? int(si.nPage) - 1 : 0);
    return limit > si.nMin ? limit : si.nMin;
}

void CScrollBar::PostNcDestroy()
{
    if (m_bAutoDelete)
        delete this;
}

BOOL qvmfc::HasScrollBar(const CWnd* pWnd, int nBar)
{
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr)
        return FALSE;
    if (CScrollBar* pBar = pWnd->GetScrollBarCtrl(nBar))
        return pBar->IsWindowEnabled();
    return (pWnd->GetStyle() & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
}
