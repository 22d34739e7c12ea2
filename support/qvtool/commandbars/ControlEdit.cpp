#include "support/qvtool/commandbars/ControlEdit.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Wnd.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CXTPControlEdit, CXTPControl)

CXTPControlEdit::CXTPControlEdit()
{
    m_controlType = xtpControlEdit;
    m_nWidth = 100;
}

void CXTPControlEdit::SetEditText(const CString& strText)
{
    if (strText == m_strText)
        return;
    m_strText = strText;
    RedrawParent();
}

BOOL CXTPControlEdit::TypeAndExecute(LPCTSTR lpszText)
{
    if (m_bReadOnly || !m_bEnabled || lpszText == nullptr)
        return FALSE;
    m_strText = lpszText;
    OnExecute();
    return TRUE;
}

LRESULT CXTPControlEdit::Spin(int nDelta)
{
    CWnd* site = GetSite();
    if (!m_bSpin || !m_bEnabled || nDelta == 0 || site == nullptr || site->m_hWnd == nullptr)
        return 0;
    NMXTPUPDOWN nm{};
    CXTPCommandBar* bar = GetParent();
    nm.hdr.hwndFrom = bar != nullptr ? bar->m_hWnd : nullptr;
    nm.hdr.idFrom = UINT_PTR(m_nId);
    nm.hdr.code = nDelta > 0 ? XTP_FN_SPINUP : XTP_FN_SPINDOWN;
    nm.pControl = this;
    nm.iDelta = nDelta;
    return site->SendMessage(WM_NOTIFY, WPARAM(m_nId), reinterpret_cast<LPARAM>(&nm));
}

void CXTPControlEdit::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControl::Copy(pControl, bRecursive);
    if (auto* other = dynamic_cast<CXTPControlEdit*>(pControl)) {
        m_strText = other->m_strText;
        m_bSpin = other->m_bSpin;
        m_bReadOnly = other->m_bReadOnly;
    }
}

CSize CXTPControlEdit::GetSize(CDC*)
{
    int h = qvtool::LineHeight(GetPaintManager()->GetRegularFont()) + 8;
    int caption = 0;
    if (m_buttonStyle == xtpButtonCaption || m_buttonStyle == xtpButtonIconAndCaption)
        caption = qvtool::MeasureText(GetPaintManager()->GetRegularFont(), m_strCaption).cx + 6;
    return CSize(caption + (m_nWidth > 0 ? m_nWidth : 100), std::max(h, 22));
}

void CXTPControlEdit::Draw(CDC* pDC)
{
    CXTPPaintManager* pm = GetPaintManager();
    CRect rc = m_rcControl;
    rc.DeflateRect(1, 2);
    qvtool::FillRect(pDC, rc, m_bEnabled && !m_bReadOnly ? RGB(255, 255, 255) : pm->GetXtremeColor(XPCOLOR_TOOLBAR_FACE));
    qvtool::FrameRect(pDC, rc, pm->GetXtremeColor(XPCOLOR_EDITCTRLBORDER));
    CRect text(rc.left + 3, rc.top, rc.right - (m_bSpin ? 14 : 2), rc.bottom);
    qvtool::DrawText(pDC, m_strText, text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX,
                     pm->GetXtremeColor(m_bEnabled ? XPCOLOR_TOOLBAR_TEXT : XPCOLOR_DISABLED), pm->GetRegularFont());
    if (m_bSpin) {
        CRect up(rc.right - 13, rc.top + 1, rc.right - 1, rc.CenterPoint().y);
        CRect down(rc.right - 13, rc.CenterPoint().y, rc.right - 1, rc.bottom - 1);
        qvtool::FrameRect(pDC, up, pm->GetXtremeColor(XPCOLOR_SEPARATOR));
        qvtool::FrameRect(pDC, down, pm->GetXtremeColor(XPCOLOR_SEPARATOR));
    }
}
