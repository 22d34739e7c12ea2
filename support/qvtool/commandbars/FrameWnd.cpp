#include "support/qvtool/commandbars/FrameWnd.h"

#include "support/qvtool/commandbars/CommandBars.h"

IMPLEMENT_DYNCREATE(CXTPFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CXTPMDIFrameWnd, CMDIFrameWnd)

CXTPFrameWnd::CXTPFrameWnd() = default;
CXTPFrameWnd::~CXTPFrameWnd() = default;
CXTPMDIFrameWnd::CXTPMDIFrameWnd() = default;
CXTPMDIFrameWnd::~CXTPMDIFrameWnd() = default;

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
