// CMDIChildWnd: the frame of one document window inside a CMDIFrameWnd. It shares its
// template's menu and accelerators, shows the document's title (":n" when the document has
// several windows) and, when activated, puts its menu on the main frame.
#pragma once

#include "platform/mfcui/FrameWnd.h"

class CMDIFrameWnd;

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    HMENU m_hMenuShared; // the template's menu, not owned

    using CFrameWnd::Create;
    // Created hidden through the MDI client of pParentWnd (null: the main window), then shown
    // and activated when dwStyle has WS_VISIBLE. FALSE (and the frame deleted) on failure.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                        CMDIFrameWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    // Title from string nIDResource, menu and accelerators from the context's template.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL DestroyWindow() override;

    CMDIFrameWnd* GetMDIFrame() const;
    void MDIDestroy();
    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();

    // Shows the frame (-1: maximised when the active child is) and activates it.
    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    using CFrameWnd::OnUpdateFrameMenu;
    // Activating puts the document's or the shared menu on the main frame; the last child
    // going puts back the main frame's own menu.
    virtual void OnUpdateFrameMenu(BOOL bActive, CWnd* pActiveWnd, HMENU hMenuAlt);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // WM_MDIACTIVATE: retitles the frames and updates the main frame's menu.
    virtual void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    afx_msg LRESULT OnMDIActivateMsg(WPARAM wParam, LPARAM lParam);
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);

protected:
    DECLARE_MESSAGE_MAP()
};

#define ON_WM_MDIACTIVATE()                                                                    \
    {WM_MDIACTIVATE, 0, 0, 0, AfxSig_lwl,                                                     \
     AfxMsgFnCast(static_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(&ThisClass::OnMDIActivateMsg))},
