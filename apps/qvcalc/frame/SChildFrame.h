// CSChildFrame: the frame of one workbook window of the spreadsheet. It opens maximised and,
// when it becomes the active workbook window, makes its workbook's format tables the cell
// engine's current ones and tells the frame's cell entry about the change.
#pragma once

#include "libs/qvcore/frame/QVChildWnd.h"

class CView;

class CSChildFrame : public CQVChildWnd {
    DECLARE_DYNCREATE(CSChildFrame)
public:
    CSChildFrame();
    ~CSChildFrame() override;

    // The framework's load with WS_MAXIMIZE added.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    // The default show command (-1) shows the window maximised.
    void ActivateFrame(int nCmdShow = -1) override;
    // Deactivation leaves the format tables as they are.
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;

    // Makes the view (a window of the frame) the frame's active view and activates the frame;
    // nothing for a null view or one of another frame.
    static void ActivatePaneView(CView* view, CFrameWnd* frame);
    // The frame's first sheet window; null when it has none.
    static CView* GetFirstPaneView(CFrameWnd* frame);
};
