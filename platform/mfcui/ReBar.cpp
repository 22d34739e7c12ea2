/*
 * Keeps a list of band records, one for each child window, and answers the band messages from that
 * list. AddBar measures a child and sends RB_INSERTBAND to the bar's own window, so WindowProc is
 * where m_bands changes, and CalcFixedLayout later adds up the stored minimum heights. The bar's
 * window must therefore exist before AddBar is called.
 */
#include "platform/mfcui/ReBar.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CReBar, CControlBar)

CReBar::CReBar() { SetBorders(0, 0, 0, 0); }

CReBar::~CReBar() = default;

BOOL CReBar::Create(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID)
{
    m_dwStyle = dwStyle & CBRS_ALL;
    // Of the caller's window styles only WS_VISIBLE is passed on; the CBRS_* bits stay in
    // m_dwStyle.
    const DWORD wndStyle = (dwStyle & WS_VISIBLE) | WS_CHILD | WS_CLIPCHILDREN;
    return CWnd::CreateEx(0, AfxRegisterWndClass(0), nullptr, wndStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CReBar::AddBar(CWnd* pBar, LPCTSTR, CBitmap*, DWORD dwStyle)
{
    if (pBar == nullptr || pBar->m_hWnd == nullptr)
        return FALSE;
    REBARBANDINFOW band{};
    band.cbSize = 100;
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE;
    band.fStyle = dwStyle;
    band.hwndChild = pBar->m_hWnd;
    // A child that is not a control bar keeps a minimum size of 0 and adds no height until
    // RB_SETBANDINFO gives it one.
    if (pBar->IsKindOf(RUNTIME_CLASS(CControlBar))) {
        const CSize size = static_cast<CControlBar*>(pBar)->CalcFixedLayout(FALSE, TRUE);
        band.cxMinChild = UINT(std::max(0, int(size.cx)));
        band.cyMinChild = UINT(std::max(0, int(size.cy)));
    }
    return BOOL(SendMessage(RB_INSERTBAND, WPARAM(-1), reinterpret_cast<LPARAM>(&band)));
}

CSize CReBar::CalcFixedLayout(BOOL bStretch, BOOL)
{
    // Bands count as stacked rows: minimum heights of 22 and 26 give 48.
    int height = 0;
    for (INT_PTR i = 0; i < m_bands.GetSize(); ++i)
        height += int(m_bands[i].cyMinChild);
    return CSize(bStretch ? 32767 : 0, height);
}

LRESULT CReBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* band = reinterpret_cast<REBARBANDINFOW*>(lParam);
    switch (message) {
    case RB_GETBANDCOUNT:
        return m_bands.GetSize();
    case RB_INSERTBAND: {
        if (band == nullptr)
            return FALSE;
        // A negative or too large index appends. With 3 bands, 1 inserts before the second, while
        // -1 and 7 both insert at 3.
        const INT_PTR at = INT_PTR(int(wParam)) < 0 || INT_PTR(wParam) > m_bands.GetSize() ? m_bands.GetSize()
                                                                                         : INT_PTR(wParam);
        m_bands.InsertAt(at, *band);
        return TRUE;
    }
    case RB_GETBANDINFO:
    case RB_SETBANDINFO: {
        if (band == nullptr || INT_PTR(wParam) >= m_bands.GetSize())
            return FALSE;
        REBARBANDINFOW& stored = m_bands[INT_PTR(wParam)];
        if (message == RB_GETBANDINFO) {
            // The whole record is copied out whatever the mask asks for, then the caller's own
            // mask is put back.
            const UINT mask = band->fMask;
            *band = stored;
            band->fMask = mask;
            return TRUE;
        }
        if (band->fMask & RBBIM_CHILD)
            stored.hwndChild = band->hwndChild;
        if (band->fMask & RBBIM_CHILDSIZE) {
            stored.cxMinChild = band->cxMinChild;
            stored.cyMinChild = band->cyMinChild;
        }
        if (band->fMask & RBBIM_STYLE)
            stored.fStyle = band->fStyle;
        return TRUE;
    }
    default:
        return CControlBar::WindowProc(message, wParam, lParam);
    }
}
