// CView: a window showing a document; it routes a command to itself, its document and the
// document's template.
#pragma once

#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Wnd.h"

class CDocument;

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
    // A view created with a CCreateContext joins the context's document.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);

    CDocument* m_pDocument;

    DECLARE_MESSAGE_MAP()

    friend struct ViewHostAccess;
    friend struct FrameHostAccess;

protected:
    // A view of SetViewAutoDelete deletes itself here.
    void PostNcDestroy() override;
};

namespace qvmfc {
// Answers a file dialog headlessly from the test script (platform/user's HeadlessScript) by
// its title ("Open" or "Save As"): an OK answer's first value is the file name. Without a
// script entry the dialog is cancelled and one line is logged.
BOOL PromptFileNameHeadless(CString& fileName, BOOL bOpenFileDialog);
} // namespace qvmfc
