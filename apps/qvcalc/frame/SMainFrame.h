// CSMainFrame: the spreadsheet's main window, the framework's MDI frame under the program's
// resource 11452.
#pragma once

#include "libs/qvcore/frame/QVMDIFrame.h"

class CSMainFrame : public CQVMDIFrame {
    DECLARE_DYNCREATE(CSMainFrame)
public:
    static constexpr UINT ResourceId = 11452;
    // WS_OVERLAPPEDWINDOW with FWS_ADDTOTITLE.
    static constexpr DWORD FrameStyle = 0x00CF8000;

    CSMainFrame();
    ~CSMainFrame() override;

protected:
    // Stores the window placement (even when the user then cancels the close).
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()
};

// The main window when it is the spreadsheet's main frame, else null.
CSMainFrame* GetSMainFrame();
