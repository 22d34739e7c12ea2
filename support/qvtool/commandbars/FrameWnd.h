// Frames that host command bars: CXTPCommandBarsSiteBase adds the command bars to any MFC
// frame class (the shortcut manager sees key messages first, the bars go with the window),
// CXTPFrameWndBase adds LoadFrame; CXTPFrameWnd and CXTPMDIFrameWnd are the SDI and MDI frames,
// CXTPIPFrameWnd the frame of in-place editing, whose bars are shown in the container's frame
// while the object is active there and hidden when it leaves.
#pragma once

#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/OleServer.h"
#include "support/qvtool/XTPDefines.h"

#include <vector>

namespace qvtool {
// Makes the command bars of a frame (deleting earlier ones); FALSE when the class is not
// CXTPCommandBars or the frame has no window.
BOOL InitCommandBarsFor(CFrameWnd* pFrame, CXTPCommandBars*& pCommandBars, CRuntimeClass* pCommandBarsClass);
void DeleteCommandBars(CXTPCommandBars*& pCommandBars);
BOOL PreTranslateForCommandBars(CXTPCommandBars* pCommandBars, MSG* pMsg);
BOOL HasMenuBar(CXTPCommandBars* pCommandBars);
// TRUE when a menu bar or a ribbon among the command bars stands for the frame's own menu,
// which then stays off the frame.
BOOL TakesFrameMenu(CXTPCommandBars* pCommandBars);
// Shows or hides the tool bars of the command bars, as a container shows an object's bars.
void ShowCommandBarsOf(CXTPCommandBars* pCommandBars, BOOL bShow, std::vector<CXTPToolBar*>& hidden);
void LoadCommandBarsOf(CXTPCommandBars* pCommandBars, LPCTSTR lpszProfileName);
void SaveCommandBarsOf(CXTPCommandBars* pCommandBars, LPCTSTR lpszProfileName);
CRuntimeClass* DefaultCommandBarsClass();
} // namespace qvtool

template <class TBase>
class CXTPCommandBarsSiteBase : public TBase {
public:
    CXTPCommandBarsSiteBase() = default;
    ~CXTPCommandBarsSiteBase() override { qvtool::DeleteCommandBars(m_pCommandBars); }

    // The frame's command bars of the class (CXTPCommandBars or one derived from it).
    virtual BOOL InitCommandBars(CRuntimeClass* pCommandBarsClass = nullptr)
    {
        return qvtool::InitCommandBarsFor(this, m_pCommandBars,
                                          pCommandBarsClass != nullptr ? pCommandBarsClass
                                                                       : qvtool::DefaultCommandBarsClass());
    }
    CXTPCommandBars* GetCommandBars() const { return m_pCommandBars; }
    void LoadCommandBars(LPCTSTR lpszProfileName) { qvtool::LoadCommandBarsOf(m_pCommandBars, lpszProfileName); }
    void SaveCommandBars(LPCTSTR lpszProfileName) { qvtool::SaveCommandBarsOf(m_pCommandBars, lpszProfileName); }

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (qvtool::PreTranslateForCommandBars(m_pCommandBars, pMsg))
            return TRUE;
        return TBase::PreTranslateMessage(pMsg);
    }
    // With a menu bar or a ribbon among the command bars the frame's own menu stays hidden.
    void OnUpdateFrameMenu(HMENU hMenuAlt) override
    {
        if (!qvtool::TakesFrameMenu(m_pCommandBars))
            TBase::OnUpdateFrameMenu(hMenuAlt);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        LRESULT result = TBase::WindowProc(message, wParam, lParam);
        if (message == WM_DESTROY)
            qvtool::DeleteCommandBars(m_pCommandBars);
        return result;
    }

    CXTPCommandBars* m_pCommandBars = nullptr;
};

template <class TBase>
class CXTPFrameWndBase : public CXTPCommandBarsSiteBase<TBase> {
public:
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override
    {
        return TBase::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
    }
};

class CXTPFrameWnd : public CXTPFrameWndBase<CFrameWnd> {
    DECLARE_DYNCREATE(CXTPFrameWnd)
public:
    CXTPFrameWnd();
    ~CXTPFrameWnd() override;
};

class CXTPMDIFrameWnd : public CXTPFrameWndBase<CMDIFrameWnd> {
    DECLARE_DYNCREATE(CXTPMDIFrameWnd)
public:
    CXTPMDIFrameWnd();
    ~CXTPMDIFrameWnd() override;
};

class CXTPIPFrameWnd : public CXTPFrameWndBase<COleIPFrameWnd> {
    DECLARE_DYNCREATE(CXTPIPFrameWnd)
public:
    CXTPIPFrameWnd();
    ~CXTPIPFrameWnd() override;

    // The bars that were visible when the object left the container come back when it is
    // active there again; bars the user hid stay hidden. Nothing happens without command bars
    // or while m_bShowBarsWithActivation is off.
    void ShowOwnedControlBars(BOOL bShow);
    // The server document shows and hides the bars with its activation in the container.
    void OnShowControlBars(CFrameWnd* pFrameWnd, BOOL bShow) override;
    // Whether the bars follow the object's activation (off: they stay as the program left them).
    BOOL m_bShowBarsWithActivation = FALSE;

private:
    std::vector<CXTPToolBar*> m_hiddenBars; // hidden by deactivation, shown again on activation
};
