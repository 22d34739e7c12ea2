#include "support/qvtool/statusbar/StatusBarSliderPane.h"

#include "platform/mfcui/Dc.h"
#include "platform/win/WinBase.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>
#include <utility>

IMPLEMENT_DYNAMIC(CXTPStatusBarSliderPane, CXTPStatusBarPane)

namespace {
constexpr int kButton = 14; // each end's button, in pixels
constexpr int kLine = 10;   // a button's step
} // namespace

CXTPStatusBarSliderPane::CXTPStatusBarSliderPane() { SetWidth(130); }
CXTPStatusBarSliderPane::~CXTPStatusBarSliderPane() = default;

void CXTPStatusBarSliderPane::SetRange(int nMin, int nMax)
{
    m_nMin = std::min(nMin, nMax);
    m_nMax = std::max(nMin, nMax);
    SetPos(m_nPos);
    Redraw();
}

void CXTPStatusBarSliderPane::SetPos(int nPos)
{
    const int pos = std::clamp(nPos, m_nMin, m_nMax);
    if (pos == m_nPos)
        return;
    m_nPos = pos;
    Redraw();
}

int CXTPStatusBarSliderPane::PosAt(CPoint point) const
{
    const CRect rc = GetRect();
    const int track = std::max(1, rc.Width() - 2 * kButton - 1);
    return std::clamp(m_nMin + MulDiv(point.x - rc.left - kButton, m_nMax - m_nMin, track), m_nMin, m_nMax);
}

void CXTPStatusBarSliderPane::Notify(int code)
{
    CXTPStatusBar* bar = GetStatusBar();
    CWnd* owner = bar != nullptr ? bar->GetOwner() : nullptr;
    if (owner == nullptr || owner->m_hWnd == nullptr)
        return;
    NMXTPSCROLL notify{};
    notify.hdr.hwndFrom = bar->m_hWnd;
    notify.hdr.idFrom = GetID();
    notify.hdr.code = XTP_SBN_SCROLL;
    notify.pSender = this;
    notify.nSBCode = code;
    notify.nPos = m_nPos;
    owner->SendMessage(WM_NOTIFY, WPARAM(GetID()), reinterpret_cast<LPARAM>(&notify));
}

BOOL CXTPStatusBarSliderPane::OnClick(CPoint point)
{
    const CRect rc = GetRect();
    if (!rc.PtInRect(point))
        return FALSE;
    int code = SB_THUMBPOSITION;
    if (point.x < rc.left + kButton) {
        code = SB_LINELEFT;
        SetPos(m_nPos - kLine);
    } else if (point.x >= rc.right - kButton) {
        code = SB_LINERIGHT;
        SetPos(m_nPos + kLine);
    } else {
        SetPos(PosAt(point));
    }
    Notify(code);
    return TRUE;
}

BOOL CXTPStatusBarSliderPane::OnLButtonDown(CPoint point)
{
    const CRect rc = GetRect();
    // A button steps at once; the track and the thumb take the drag.
    m_bDragging = point.x >= rc.left + kButton && point.x < rc.right - kButton;
    if (!m_bDragging)
        return OnClick(point);
    SetPos(PosAt(point));
    Notify(SB_THUMBTRACK);
    return TRUE;
}

void CXTPStatusBarSliderPane::OnMouseMove(CPoint point)
{
    if (!m_bDragging || PosAt(point) == m_nPos)
        return;
    SetPos(PosAt(point));
    Notify(SB_THUMBTRACK);
}

void CXTPStatusBarSliderPane::OnLButtonUp(CPoint)
{
    if (std::exchange(m_bDragging, false))
        Notify(SB_THUMBPOSITION);
}

void CXTPStatusBarSliderPane::OnDraw(CDC* pDC, CRect rc)
{
    CXTPPaintManager* pm = XTPPaintManager();
    const COLORREF line = pm->GetXtremeColor(XPCOLOR_TOOLBAR_TEXT);
    const int cy = rc.CenterPoint().y;
    pDC->FillSolidRect(rc.left + 3, cy, kButton - 6, 1, line);            // minus
    pDC->FillSolidRect(rc.right - kButton + 3, cy, kButton - 6, 1, line); // plus
    pDC->FillSolidRect(rc.right - kButton / 2, cy - (kButton - 6) / 2, 1, kButton - 6, line);
    const CRect track(rc.left + kButton, cy, rc.right - kButton, cy + 1);
    pDC->FillSolidRect(&track, pm->GetXtremeColor(XPCOLOR_SEPARATOR));
    const int span = std::max(1, m_nMax - m_nMin);
    const int x = track.left + MulDiv(m_nPos - m_nMin, std::max(0, track.Width() - 1), span);
    pDC->FillSolidRect(x - 2, cy - 5, 5, 11, line);
}
