#include "support/qvtool/commandbars/ControlCustom.h"

#include "platform/mfcui/Wnd.h"
#include "support/qvtool/commandbars/CommandBar.h"

IMPLEMENT_DYNCREATE(CXTPControlCustom, CXTPControl)

CXTPControlCustom::CXTPControlCustom() { m_controlType = xtpControlCustom; }

void CXTPControlCustom::SetControl(CWnd* pWnd)
{
    m_pWnd = pWnd;
    if (m_pWnd != nullptr && m_pWnd->m_hWnd != nullptr && m_size.cx == 0) {
        CRect rc;
        m_pWnd->GetWindowRect(&rc);
        m_size = rc.Size();
    }
}

void CXTPControlCustom::SetBorders(int cxRight, int cyTop, int cxLeft, int cyBottom)
{
    m_rcBorders = CRect(cxLeft, cyTop, cxRight, cyBottom);
}

void CXTPControlCustom::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControl::Copy(pControl, bRecursive);
    if (auto* other = dynamic_cast<CXTPControlCustom*>(pControl)) {
        m_pWnd = other->m_pWnd;
        m_rcBorders = other->m_rcBorders;
        m_size = other->m_size;
    }
}

CSize CXTPControlCustom::GetSize(CDC*)
{
    CSize size = m_size;
    if (m_nWidth > 0)
        size.cx = m_nWidth;
    return CSize(size.cx + m_rcBorders.left + m_rcBorders.right, size.cy + m_rcBorders.top + m_rcBorders.bottom);
}

void CXTPControlCustom::Draw(CDC*) {} // the window draws itself

void CXTPControlCustom::PlaceWindow()
{
    CXTPCommandBar* bar = GetParent();
    if (m_pWnd == nullptr || m_pWnd->m_hWnd == nullptr || bar == nullptr || bar->m_hWnd == nullptr)
        return;
    CRect rc = GetRect();
    rc.DeflateRect(m_rcBorders.left, m_rcBorders.top, m_rcBorders.right, m_rcBorders.bottom);
    if (::GetParent(m_pWnd->m_hWnd) != bar->m_hWnd)
        ::SetParent(m_pWnd->m_hWnd, bar->m_hWnd);
    CRect now;
    m_pWnd->GetWindowRect(&now);
    bar->ScreenToClient(&now);
    if (now != rc)
        m_pWnd->MoveWindow(&rc, FALSE);
    if (!(m_pWnd->GetStyle() & WS_VISIBLE) && IsVisible())
        m_pWnd->ShowWindow(SW_SHOWNA);
}
