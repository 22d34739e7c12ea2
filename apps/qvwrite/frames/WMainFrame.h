// CWMainFrame: the word processor's main window, the framework's MDI frame under the program's
// resource 14000. It stores its window placement when it closes.
#pragma once

#include "libs/qvcore/frame/QVMDIFrame.h"

class CWMainFrame : public CQVMDIFrame {
    DECLARE_DYNCREATE(CWMainFrame)
public:
    static constexpr UINT ResourceId = 14000;
    // WS_OVERLAPPEDWINDOW with FWS_ADDTOTITLE.
    static constexpr DWORD FrameStyle = 0x00CF8000;

    CWMainFrame();
    ~CWMainFrame() override;

protected:
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()
};

// The main window when it is the word processor's main frame, else null.
CWMainFrame* GetWMainFrame();
