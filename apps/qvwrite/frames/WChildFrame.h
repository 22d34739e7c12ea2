// CWChildFrame: the frame of one document window of the word processor.
#pragma once

#include "libs/qvcore/frame/QVChildWnd.h"

class CWChildFrame : public CQVChildWnd {
    DECLARE_DYNCREATE(CWChildFrame)
public:
    CWChildFrame();
    ~CWChildFrame() override;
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
