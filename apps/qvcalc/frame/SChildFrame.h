// CSChildFrame: the frame of one workbook window of the spreadsheet: a splitter of up to 2 x 2
// sheet views. It opens maximised, stores its placement and split with the workbook and, when it
// becomes the active workbook window, makes its workbook's format tables the cell
// engine's current ones and tells the frame's cell entry about the change.
#pragma once

#include "libs/qvcore/frame/QVChildWnd.h"
#include "apps/qvcalc/frame/SSplitterWnd.h"

class CView;
struct CSWindowLayout;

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

    // The splitter (at most 2 x 2, panes no smaller than a default cell and its headers); FALSE
    // fails the frame's creation.
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // The placement, the split and the panes' records. A damaged layout leaves one pane.
    void Serialize(CArchive& ar) override;
    // The split and the panes' records alone (the workbook's storage): after a store the window
    // shows one pane; a load initialises every pane and activates the first.
    static void SerializeSplitLayout(CArchive& ar, CFrameWnd* frame);
    // The window's layout now; the split rebuilt from one (false when it does not fit).
    CSWindowLayout CaptureLayout(bool withPlacement);
    bool ApplyLayout(const CSWindowLayout& layout, bool initialUpdate);
    CSSplitterWnd& GetSplitter() { return m_splitter; }

    // Makes the view (a window of the frame) the frame's active view and activates the frame;
    // nothing for a null view or one of another frame.
    static void ActivatePaneView(CView* view, CFrameWnd* frame);
    // The frame's first sheet window; null when it has none.
    static CView* GetFirstPaneView(CFrameWnd* frame);

private:
    void Unsplit();
    CSSplitterWnd m_splitter;
};
