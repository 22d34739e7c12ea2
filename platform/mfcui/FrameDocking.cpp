// CFrameWnd's docking members: the dock bars along the sides and the floating frames.
#include "platform/mfcui/FrameWnd.h"

#include "platform/mfcui/ControlBar.h"
#include "platform/mfcui/DockBar.h"
#include "platform/mfcui/DockContext.h"
#include "platform/mfcui/MiniDockFrameWnd.h"

namespace {
struct DockSide {
    DWORD align;
    UINT id;
};
// The order sides are tried in when a bar allows several.
constexpr DockSide kSides[] = {{CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP},
                               {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM},
                               {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT},
                               {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT}};
} // namespace

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    for (const DockSide& side : kSides) {
        if (!(dwDockStyle & side.align) || GetControlBar(side.id) != nullptr)
            continue;
        CObject* pObject = m_pDockBarClass != nullptr ? m_pDockBarClass->CreateObject() : nullptr;
        auto* pDock = pObject != nullptr ? static_cast<CDockBar*>(pObject) : new CDockBar;
        if (!pDock->Create(this, WS_CHILD | WS_VISIBLE | side.align, side.id))
            delete pDock; // a failed create leaves no window to delete it
    }
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect)
{
    CDockBar* pDockBar = nullptr;
    if (nDockBarID != 0) {
        pDockBar = static_cast<CDockBar*>(GetControlBar(nDockBarID));
    } else {
        for (const DockSide& side : kSides)
            if ((pBar->GetDockingStyle() & side.align) && (pDockBar = static_cast<CDockBar*>(GetControlBar(side.id))))
                break;
    }
    if (pDockBar != nullptr && pDockBar->IsKindOf(RUNTIME_CLASS(CDockBar)))
        DockControlBar(pBar, pDockBar, lpRect);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect)
{
    if (pDockBar == nullptr)
        return;
    CRect rect;
    if (lpRect != nullptr) {
        rect = *lpRect;
        pDockBar->ScreenToClient(&rect);
    }
    pDockBar->DockControlBar(pBar, lpRect != nullptr ? &rect : nullptr);
}

CMiniDockFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD dwStyle)
{
    CObject* pObject = m_pFloatingFrameClass != nullptr ? m_pFloatingFrameClass->CreateObject() : nullptr;
    auto* pFrame = pObject != nullptr ? static_cast<CMiniDockFrameWnd*>(pObject) : new CMiniDockFrameWnd;
    if (!pFrame->Create(this, dwStyle)) {
        delete pFrame;
        return nullptr;
    }
    return pFrame;
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle)
{
    if (pBar->m_pDockBar != nullptr && pBar->m_pDockBar->m_bFloating && pBar->m_pDockBar->GetDockedCount() == 1) {
        pBar->m_pDockBar->GetParent()->SetWindowPos(nullptr, point.x, point.y, 0, 0,
                                                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    CMiniDockFrameWnd* pFrame = CreateFloatingFrame(dwStyle);
    if (pFrame == nullptr)
        return;
    if (pBar->m_pDockContext != nullptr && pBar->m_pDockBar != nullptr && !pBar->m_pDockBar->m_bFloating)
        pBar->m_pDockContext->m_uMRUDockID = UINT(pBar->m_pDockBar->GetDlgCtrlID());
    pFrame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pFrame->m_pDockBar->DockControlBar(pBar);
    pFrame->RecalcLayout();
    if (pBar->IsVisible())
        pFrame->ShowWindow(SW_SHOWNA);
    RecalcLayout();
}

void CFrameWnd::ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect)
{
    if (pDockBar == nullptr) {
        DockControlBar(pBar, UINT(0), nullptr);
        return;
    }
    DockControlBar(pBar, pDockBar, lpRect);
}

DWORD CFrameWnd::CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar)
{
    for (const DockSide& side : kSides) {
        if (!(dwDockStyle & side.align))
            continue;
        CControlBar* pBar = GetControlBar(side.id);
        if (pBar == nullptr || !pBar->IsKindOf(RUNTIME_CLASS(CDockBar)))
            continue;
        CRect dock;
        pBar->GetWindowRect(&dock);
        // An empty side still takes bars dropped on its edge.
        if (dock.Width() == 0)
            dock.InflateRect(1, 0);
        if (dock.Height() == 0)
            dock.InflateRect(0, 1);
        CRect overlap;
        if (overlap.IntersectRect(&dock, &rect)) {
            if (ppDockBar != nullptr)
                *ppDockBar = static_cast<CDockBar*>(pBar);
            return side.align;
        }
    }
    return 0;
}
