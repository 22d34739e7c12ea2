// Pages of the view: their rectangles in document units and in client pixels, the zoom presets
// and the page counter that follows a drag of the vertical thumb.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/view/PageCounter.h"
#include "apps/qvwrite/view/RulerBar.h"

#include "platform/user/WinUser.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>

namespace {

int RoundToInt(double v) { return int(std::floor(v + 0.5)); }

// The zoom mode of each preset command, from 38834.
constexpr SHORT kPresetModes[] = {0, 3, 1};

} // namespace

RECT CWView::GetPageRect(int page) const
{
    if (!m_pDoc || !m_pDoc->GetMainBody())
        return RECT{0, 0, 0, 0};
    PageFormat f = PageFormatOfPage(*m_pDoc, std::clamp(page, 0, std::max(m_nPageCount - 1, 0)));
    return RECT{0, 0, f.Width(), f.Height()};
}

RECT CWView::GetPageDeviceRect(int page) const
{
    const double ux = double(m_fZoom) * 1000.0 / (m_nDpiX * 10 / 2.54);
    const double uy = double(m_fZoom) * 1000.0 / (m_nDpiY * 10 / 2.54);
    const CPoint scroll = m_hWnd ? GetDeviceScrollPosition() : CPoint(0, 0);
    const int dx = m_nPageLeft - RoundToInt(ux * scroll.x);
    const int dy = GetPageOffset(page) - (m_hWnd ? GetScrollY() : 0);
    RECT r = GetPageRect(page);
    return RECT{RoundToInt((r.left + dx) / ux), RoundToInt((r.top + dy) / uy), RoundToInt((r.right + dx) / ux),
                RoundToInt((r.bottom + dy) / uy)};
}

void CWView::OnZoomPreset(UINT nID)
{
    if (nID < 38834 || nID > 38836)
        return;
    m_nZoomMode = kPresetModes[nID - 38834];
    // ApplyZoom makes the mode the one new windows take.
    ApplyZoom(TRUE);
    UpdateScrollSizes();
    Invalidate(TRUE);
}

void CWView::OnUpdateZoomPreset(CCmdUI* pCmdUI)
{
    const UINT id = pCmdUI->m_nID;
    pCmdUI->SetCheck(id >= 38834 && id <= 38836 && m_nZoomMode == kPresetModes[id - 38834]);
}

void CWView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    MakeFrameCurrentView();
    if (CWHRulerBar* ruler = HasVisibleSplitPane() ? GetHRuler() : nullptr) {
        ruler->Invalidate(TRUE);
        ruler->UpdateWindow();
    }
    CQVScrollView::OnHScroll(nSBCode, nPos, pScrollBar);
    RepositionInPlaceItem();
    UpdateCaret(FALSE);
}

int CWView::PageNearestTo(int y) const
{
    int best = 0;
    LONGLONG bestDistance = -1;
    for (int i = 0; m_pDoc && i < m_nPageCount; ++i) {
        const int top = GetPageOffset(i);
        const LONGLONG distance = std::llabs(LONGLONG(top) + PageFormat(PageFormatOfPage(*m_pDoc, i)).Height() / 2 - y);
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        } else if (top > y) {
            break;
        }
    }
    return best;
}

void CWView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    MakeFrameCurrentView();
    CQVScrollView::OnVScroll(nSBCode, nPos, pScrollBar);
    if (nSBCode == SB_THUMBTRACK) {
        if (!m_pPageCounter && m_hWnd)
            m_pPageCounter = new CScrollViewPageCounter(this);
        // The page nearest to the window's middle as the thumb stands.
        CRect client;
        GetClientRect(&client);
        const int middle = FromDevice(BarToPixels(int(nPos)), FALSE) + FromDevice(client.Height(), FALSE) / 2;
        m_pPageCounter->ShowPage(PageNearestTo(middle) + 1);
    } else if (nSBCode == SB_ENDSCROLL) {
        if (m_pPageCounter && m_pPageCounter->m_hWnd)
            m_pPageCounter->ShowWindow(SW_HIDE);
        CScrollViewPageCounter::EndDrag();
    }
    if (CWVRulerBar* ruler = HasVisibleVSplitPane() ? GetVRuler() : nullptr) {
        ruler->Layout();
        ruler->Invalidate(TRUE);
        ruler->UpdateWindow();
    }
    RepositionInPlaceItem();
}
