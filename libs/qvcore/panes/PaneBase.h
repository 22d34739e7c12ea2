// Task panes: child windows shown one at a time in the frame's task-pane area, named by their
// caption, told of application changes through PaneNotify records; most draw their content
// with a themed task panel.
#pragma once

#include "libs/qvcore/frame/OrvantaTaskPanelBase.h"
#include "platform/mfcui/Wnd.h"

class CXTPMDIFrameWnd;

// What the main frame passes (message 2038) to the panes: a code and a number or a pointer.
struct PaneNotify {
    int code;
    void* param;
};

// The application's notification codes.
enum PaneNotifyCode {
    PaneNotifyRecentFiles = 1,   // the recent-file list
    PaneNotifyRecentFolders = 2, // the recent-folder list
    PaneNotifyTheme = 3,         // the paint theme
    PaneNotifyStyle = 4,         // 0
    PaneNotifySpelling = 5,      // pointer to the language id, or null
    PaneNotifySaveFormats = 6,
};

class COrvantaPaneBase : public CWnd {
public:
    static constexpr int cnstMaxNameSize = 255;

    // The window text (the pane's caption); empty without a window.
    virtual CString getName();
    virtual void notify(CXTPMDIFrameWnd* frame, int code, void* param) = 0;
    virtual void onActivate() = 0;
    virtual void onDeactivate() = 0;

protected:
    DECLARE_MESSAGE_MAP()
};
