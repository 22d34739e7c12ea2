#include "support/qvtool/commandbars/FrameWnd.h"

#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ToolBar.h"

IMPLEMENT_DYNCREATE(CXTPFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CXTPMDIFrameWnd, CMDIFrameWnd)
IMPLEMENT_DYNCREATE(CXTPIPFrameWnd, COleIPFrameWnd)

CXTPFrameWnd::CXTPFrameWnd() = default;
CXTPFrameWnd::~CXTPFrameWnd() = default;
CXTPMDIFrameWnd::CXTPMDIFrameWnd() = default;
CXTPMDIFrameWnd::~CXTPMDIFrameWnd() = default;
CXTPIPFrameWnd::CXTPIPFrameWnd() = default;
CXTPIPFrameWnd::~CXTPIPFrameWnd() = default;

void CXTPIPFrameWnd::ShowOwnedControlBars(BOOL bShow)
{
    if (m_bShowBarsWithActivation)
        qvtool::ShowCommandBarsOf(m_pCommandBars, bShow, m_hiddenBars);
}

void CXTPIPFrameWnd::OnShowControlBars(CFrameWnd* pFrameWnd, BOOL bShow)
{
    // The command bars sit in the container's frame, not in its document window.
    if (pFrameWnd != nullptr && pFrameWnd == m_pMainFrame)
        ShowOwnedControlBars(bShow);
}

namespace qvtool {

CRuntimeClass* DefaultCommandBarsClass() { return RUNTIME_CLASS(CXTPCommandBars); }

BOOL InitCommandBarsFor(CFrameWnd* pFrame, CXTPCommandBars*& pCommandBars, CRuntimeClass* pCommandBarsClass)
{
    if (pFrame == nullptr || pFrame->m_hWnd == nullptr || pCommandBarsClass == nullptr ||
        !pCommandBarsClass->IsDerivedFrom(RUNTIME_CLASS(CXTPCommandBars)))
        return FALSE;
    auto* bars = static_cast<CXTPCommandBars*>(pCommandBarsClass->CreateObject());
    if (bars == nullptr)
        return FALSE;
    DeleteCommandBars(pCommandBars);
    pCommandBars = bars;
    bars->SetSite(pFrame);
    return TRUE;
}

void DeleteCommandBars(CXTPCommandBars*& pCommandBars)
{
    CXTPCommandBars* bars = pCommandBars;
    pCommandBars = nullptr;
    delete bars;
}

BOOL PreTranslateForCommandBars(CXTPCommandBars* pCommandBars, MSG* pMsg)
{
    return pCommandBars != nullptr && pCommandBars->PreTranslateFrameMessage(pMsg);
}

BOOL HasMenuBar(CXTPCommandBars* pCommandBars) { return pCommandBars != nullptr && pCommandBars->GetMenuBar() != nullptr; }

BOOL TakesFrameMenu(CXTPCommandBars* pCommandBars)
{
    if (HasMenuBar(pCommandBars))
        return TRUE;
    if (pCommandBars != nullptr)
        for (int i = 0; i < pCommandBars->GetCount(); ++i)
            if (CXTPToolBar* bar = pCommandBars->GetAt(i); bar != nullptr && bar->GetType() == xtpBarTypeRibbon)
                return TRUE;
    return FALSE;
}

void ShowCommandBarsOf(CXTPCommandBars* pCommandBars, BOOL bShow, std::vector<CXTPToolBar*>& hidden)
{
    if (pCommandBars == nullptr) {
        hidden.clear();
        return;
    }
    if (!bShow) {
        for (int i = 0; i < pCommandBars->GetCount(); ++i)
            if (CXTPToolBar* bar = pCommandBars->GetAt(i); bar != nullptr && bar->IsVisible()) {
                bar->SetVisible(FALSE);
                hidden.push_back(bar);
            }
    } else {
        // Only bars the command bars still hold: one removed meanwhile is gone.
        for (CXTPToolBar* bar : hidden)
            for (int i = 0; i < pCommandBars->GetCount(); ++i)
                if (pCommandBars->GetAt(i) == bar)
                    bar->SetVisible(TRUE);
        hidden.clear();
    }
    pCommandBars->RecalcFrameLayout();
}

void LoadCommandBarsOf(CXTPCommandBars* pCommandBars, LPCTSTR lpszProfileName)
{
    if (pCommandBars != nullptr)
        pCommandBars->LoadCommandBars(lpszProfileName);
}

void SaveCommandBarsOf(CXTPCommandBars* pCommandBars, LPCTSTR lpszProfileName)
{
    if (pCommandBars != nullptr)
        pCommandBars->SaveCommandBars(lpszProfileName);
}

} // namespace qvtool
