// CFrameWnd: the window around views. It routes a command to its active view, itself and the
// application; CCreateContext carries what a frame needs to make its views.
#pragma once

#include "platform/mfcui/Wnd.h"

class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;

// Ids of the frame's standard child windows.
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_PANE_LAST 0xE9FF

// Passed through CreateEx's lpParam (CREATESTRUCT::lpCreateParams) to the frame and its views.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    CView* GetActiveView() const { return m_pViewActive; }
    // The view stays owned by its window; null clears the active view.
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    CView* m_pViewActive;
};
