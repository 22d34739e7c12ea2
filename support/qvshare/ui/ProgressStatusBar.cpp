#include "support/qvshare/ui/ProgressStatusBar.h"

#include "platform/mfcui/Dc.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CXStatusBarZoomPane, CXTPStatusBarPane)
IMPLEMENT_DYNAMIC(CXProgressStatusBar, CXTPStatusBar)


namespace {
constexpr int kButton = 14;

CString Percent(int n)
{
    CString s;
    s.Format(u"%d%%", n);
    return s;
}
} // namespace

CXStatusBarZoomPane::CXStatusBarZoomPane(int nMin, int nMax, int nPos, BOOL bPercentText)
    : m_nMin(std::min(nMin, nMax)), m_nMax(std::max(nMin, nMax)), m_nPos(std::clamp(nPos, m_nMin, m_nMax)),
      m_bPercentText(bPercentText)
{
    SetWidth(130);
    if (m_bPercentText)
        SetText(Percent(m_nPos).GetString());
}

void CXStatusBarZoomPane::UpdatePositionByZoom(int nPercent)
{
    int pos = std::clamp(nPercent, m_nMin, m_nMax);
    if (pos == m_nPos)
        return;
    m_nPos = pos;
    if (m_bPercentText)
        SetText(Percent(m_nPos).GetString());
    Redraw();
}

CString CXStatusBarZoomPane::GetPartTooltip(int nPart) const
{
    auto it = m_tips.find(nPart);
    return it != m_tips.end() ? it->second : CString();
}

int CXStatusBarZoomPane::PosAt(int x) const
{
    const CRect rc = GetRect();
    const int track = std::max(1, rc.Width() - 2 * kButton);
    return std::clamp(m_nMin + (x - rc.left - kButton) * (m_nMax - m_nMin) / track, m_nMin, m_nMax);
}

BOOL CXStatusBarZoomPane::OnLButtonDown(CPoint point)
{
    const CRect rc = GetRect();
    m_bDragging = point.x >= rc.left + kButton && point.x < rc.right - kButton;
    OnClick(point.x);
    return TRUE;
}

void CXStatusBarZoomPane::OnMouseMove(CPoint point)
{
    if (m_bDragging && PosAt(point.x) != m_nPos)
        OnClick(point.x);
}

void CXStatusBarZoomPane::OnLButtonUp(CPoint) { m_bDragging = false; }

int CXStatusBarZoomPane::OnClick(int x)
{
    CRect rc = GetRect();
    if (x < rc.left + kButton)
        UpdatePositionByZoom(m_nPos - 10);
    else if (x >= rc.right - kButton)
        UpdatePositionByZoom(m_nPos + 10);
    else
        UpdatePositionByZoom(PosAt(x));
    if (CXTPStatusBar* bar = GetStatusBar(); bar != nullptr && bar->GetOwner() != nullptr)
        bar->GetOwner()->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(GetID()), 0), 0);
    return m_nPos;
}

void CXStatusBarZoomPane::OnDraw(CDC* pDC, CRect rc)
{
    CXTPPaintManager* pm = XTPPaintManager();
    COLORREF line = pm->GetXtremeColor(XPCOLOR_TOOLBAR_TEXT);
    int cy = rc.CenterPoint().y;
    pDC->FillSolidRect(rc.left + 3, cy, kButton - 6, 1, line);                        // minus
    pDC->FillSolidRect(rc.right - kButton + 3, cy, kButton - 6, 1, line);             // plus
    pDC->FillSolidRect(rc.right - kButton / 2, cy - (kButton - 6) / 2, 1, kButton - 6, line);
    CRect track(rc.left + kButton, cy, rc.right - kButton, cy + 1);
    pDC->FillSolidRect(&track, pm->GetXtremeColor(XPCOLOR_SEPARATOR));
    int span = std::max(1, m_nMax - m_nMin);
    int x = track.left + (m_nPos - m_nMin) * track.Width() / span;
    pDC->FillSolidRect(x - 2, cy - 5, 5, 11, line);
}

CXProgressStatusBar::CXProgressStatusBar() = default;
CXProgressStatusBar::~CXProgressStatusBar() = default;

void CXProgressStatusBar::BeginProgress(LPCTSTR lpszText, int nRange)
{
    if (m_nProgressDepth++ > 0)
        return;
    m_strSavedText = GetPaneText(0);
    m_nProgressRange = std::max(1, nRange);
    m_nProgressPos = 0;
    SetPaneText(0, lpszText);
    Invalidate(FALSE);
}

void CXProgressStatusBar::SetProgressRange(int nRange)
{
    if (m_nProgressDepth == 1)
        m_nProgressRange = std::max(1, nRange);
}

void CXProgressStatusBar::SetProgressPos(int nPos)
{
    if (m_nProgressDepth != 1)
        return;
    m_nProgressPos = std::clamp(nPos, 0, m_nProgressRange);
    Invalidate(FALSE);
}

void CXProgressStatusBar::EndProgress()
{
    if (m_nProgressDepth == 0 || --m_nProgressDepth > 0)
        return;
    SetPaneText(0, m_strSavedText.GetString());
    m_nProgressPos = 0;
    Invalidate(FALSE);
}

CXStatusBarZoomPane* CXProgressStatusBar::AddZoomPane(UINT nID, int nMin, int nMax)
{
    m_nZoomPercentID = nID;
    CXTPStatusBarPane* percent = AddIndicator(nID);
    percent->SetText(Percent(100).GetString());
    percent->SetBestFit(TRUE);
    percent->SetButton(TRUE);
    m_pZoomPane = static_cast<CXStatusBarZoomPane*>(AddIndicator(new CXStatusBarZoomPane(nMin, nMax, 100), nID + 1));
    return m_pZoomPane;
}

void CXProgressStatusBar::SetZoom(int nPercent)
{
    if (m_pZoomPane != nullptr)
        m_pZoomPane->UpdatePositionByZoom(nPercent);
    if (CXTPStatusBarPane* percent = FindPane(m_nZoomPercentID))
        percent->SetText(Percent(nPercent).GetString());
}

void CXProgressStatusBar::DoPaint(CDC* pDC)
{
    CXTPStatusBar::DoPaint(pDC);
    if (m_nProgressDepth == 0 || GetPaneCount() == 0)
        return;
    // The progress bar in the first pane, after its text.
    CRect rc = GetPane(0)->GetRect();
    rc.DeflateRect(2, 4);
    rc.left = std::min(rc.right, rc.left + rc.Width() / 2);
    CXTPPaintManager* pm = XTPPaintManager();
    pDC->FillSolidRect(&rc, pm->GetXtremeColor(XPCOLOR_BASE));
    CRect done = rc;
    done.right = rc.left + int(static_cast<long long>(rc.Width()) * m_nProgressPos / m_nProgressRange);
    pDC->FillSolidRect(&done, pm->GetXtremeColor(XPCOLOR_HIGHLIGHT_BORDER));
}
