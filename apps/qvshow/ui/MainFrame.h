// CMainFrame: the presentation program's main window, the framework's MDI frame under resource
// 17101; CChildFrame: the frame of one open presentation, always maximised.
#pragma once

#include "libs/qvcore/frame/QVChildWnd.h"
#include "libs/qvcore/frame/QVMDIFrame.h"

class CMainFrame : public CQVMDIFrame {
    DECLARE_DYNCREATE(CMainFrame)
public:
    static constexpr UINT ResourceId = 17101;
    // WS_OVERLAPPEDWINDOW with FWS_ADDTOTITLE.
    static constexpr DWORD FrameStyle = 0x00CF8000;

    CMainFrame();
    ~CMainFrame() override;

    // Keyboard messages for Delete and 'A' pass untranslated (text in edit takes them).
    BOOL PreTranslateMessage(MSG* pMsg) override;
    int DoOpenFile(LPCWSTR path) override;
    // The saved placement and show state, else maximised.
    void ShowMainWindow();

protected:
    // Stores the window placement, then closes.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()
};

class CChildFrame : public CQVChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame();
    ~CChildFrame() override;
    // Always maximised, whatever is asked.
    void ActivateFrame(int nCmdShow = -1) override;
};
