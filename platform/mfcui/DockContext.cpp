#include "platform/mfcui/DockContext.h"

#include "platform/mfcui/ControlBar.h"
#include "platform/mfcui/DockBar.h"
#include "platform/mfcui/FrameWnd.h"

CDockContext::CDockContext(CControlBar* pBar) : m_pBar(pBar), m_pDockSite(pBar->m_pDockSite) {}

CDockContext::~CDockContext()
{
    if (m_pBar != nullptr && m_pBar->m_pDockBar != nullptr) {
        CDockBar* pDockBar = m_pBar->m_pDockBar;
        pDockBar->CDockBar::RemoveControlBar(m_pBar);
        m_pBar->m_pDockBar = nullptr;
    }
}

void CDockContext::StartDrag(CPoint) {}

void CDockContext::StartResize(int, CPoint) {}

void CDockContext::ToggleDocking()
{
    if (m_pDockSite == nullptr)
        return;
    if (m_pBar->IsFloating()) {
        CDockBar* pDockBar = m_uMRUDockID != 0 ? static_cast<CDockBar*>(m_pDockSite->GetControlBar(m_uMRUDockID))
                                               : nullptr;
        m_pDockSite->ReDockControlBar(m_pBar, pDockBar);
        m_pDockSite->RecalcLayout();
        return;
    }
    CPoint pt = m_ptMRUFloatPos;
    if (pt.x < 0 || pt.y < 0) {
        CRect rect;
        m_pBar->GetWindowRect(&rect);
        pt = rect.TopLeft();
    }
    m_pDockSite->FloatControlBar(m_pBar, pt, m_dwMRUFloatStyle != 0 ? m_dwMRUFloatStyle : CBRS_ALIGN_TOP);
}
