// CQVChildWnd: the MDI child frame of a document window. It shows the menu object of the
// template that made it (so a menu the template rebuilds after a language change is the one
// shown from then on) and keeps, with CQVOleIPFrame, the record of the frame and document that
// were active last.
#pragma once

#include "platform/mfcui/MdiChildWnd.h"
#include "platform/mfcui/Menu.h"

class CQVDoc;
class CXMenu;

class CQVChildWnd : public CMDIChildWnd {
    DECLARE_DYNCREATE(CQVChildWnd)
public:
    CQVChildWnd();
    ~CQVChildWnd() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) override;
    using CMDIChildWnd::OnUpdateFrameMenu;
    void OnUpdateFrameMenu(BOOL bActive, CWnd* pActiveWnd, HMENU hMenuAlt) override;
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;

    HMENU& SharedMenu() { return m_hMenuShared; }
    HMENU& SharedPMenu() { return m_pTemplateMenu->m_hMenu; }
    CMenu* GetTemplateMenu() const { return m_pTemplateMenu; }
    void SetMenuHelper(CXMenu* pMenu) { m_pMenuHelper = pMenu; }

    static CFrameWnd* GetLastActiveFrame() { return s_pLastActiveFrame; }
    static CQVDoc* GetLastActiveDoc() { return s_pLastActiveDoc; }
    // Last-active tracking of both frame classes (WM_MDIACTIVATE with the activated window).
    static void TrackActivation(CFrameWnd* pReceiver, CWnd* pActivateWnd);
    static void ForgetFrame(CFrameWnd* pFrame);

protected:
    afx_msg LRESULT OnWinIniChange(WPARAM wParam, LPARAM lParam);
    afx_msg void OnInitMenu(CMenu* pMenu);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    afx_msg void OnHelpFinder();
    DECLARE_MESSAGE_MAP()

    CXMenu* m_pMenuHelper = nullptr;   // not owned
    CMenu* m_pTemplateMenu = nullptr;  // the template's menu object, not owned

    static CFrameWnd* s_pLastActiveFrame;
    static CQVDoc* s_pLastActiveDoc;
};
