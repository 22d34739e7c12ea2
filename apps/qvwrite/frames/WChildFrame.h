// CWChildFrame: the frame of one document window of the word processor: a splitter of up to two
// panes of the view with a horizontal and a vertical ruler, opened maximised.
#pragma once

#include "apps/qvwrite/frames/WSplitterWnd.h"
#include "libs/qvcore/frame/QVChildWnd.h"

class CWDocument;
class CWHRulerBar;
class CWVRulerBar;

class CWChildFrame : public CQVChildWnd {
    DECLARE_DYNCREATE(CWChildFrame)
public:
    static constexpr UINT IdBothRulers = 38619, IdHorizontalRuler = 38618, IdVerticalRuler = 38621;

    CWChildFrame();
    ~CWChildFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;

    CWSplitterWnd m_splitter;
    CWHRulerBar* m_pHRuler = nullptr;
    CWVRulerBar* m_pVRuler = nullptr;
    CWDocument* m_pDocument = nullptr;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnBothRulers();
    afx_msg void OnHorizontalRuler();
    afx_msg void OnVerticalRuler();
    afx_msg void OnUpdateBothRulers(CCmdUI* pCmdUI);
    afx_msg void OnUpdateHorizontalRuler(CCmdUI* pCmdUI);
    afx_msg void OnUpdateVerticalRuler(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void RefreshRulers();
};

// CWClipboardFrame: the invisible frame of the clipboard document, a child of the main window.
class CWClipboardFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CWClipboardFrame)
public:
    CWClipboardFrame();
    ~CWClipboardFrame() override;
    // A frame without menu or accelerators: it is never shown.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW, CWnd* pParentWnd = nullptr,
                   CCreateContext* pContext = nullptr) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()
};
