// CView and CFrameWnd as far as command routing goes: a frame routes a command to its active
// view, itself and the application; a view to itself, its document and the document's template.
#pragma once

#include "platform/mfcui/Wnd.h"

class CDocument;
class CFrameWnd;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    // The document changed (UpdateAllViews); the default repaints the view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnInitialUpdate();

    CDocument* m_pDocument;

    friend struct ViewHostAccess;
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

namespace qvmfc {
// Answers a file dialog headlessly from the test script (platform/user's HeadlessScript) by
// its title ("Open" or "Save As"): an OK answer's first value is the file name. Without a
// script entry the dialog is cancelled and one line is logged.
BOOL PromptFileNameHeadless(CString& fileName, BOOL bOpenFileDialog);
} // namespace qvmfc
