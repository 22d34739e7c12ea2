// CQVOleIPFrame: the frame shown while a document is edited in place inside a container. Its
// command bars live in the container's frame (stored in the window's user data); its state is
// kept under "IPBars". The resize bar (CQVOleResizeBar with a CQVRectTracker) lets the user
// resize the in-place window and asks the frame to adjust the proposed rectangle.
#pragma once

#include "platform/mfcui/ControlBar.h"
#include "platform/mfcui/OleDropTarget.h"
#include "platform/mfcui/OleServer.h"
#include "platform/mfcui/Tracker.h"
#include "support/qvtool/commandbars/FrameWnd.h"

class CQVOleResizeBar;
class CQVDoc;

class CQVRectTracker : public CRectTracker {
public:
    explicit CQVRectTracker(CQVOleResizeBar* pOwner) : m_pOwner(pOwner) {}
    void AdjustRect(int nHandle, LPRECT lpRect) override;

private:
    CQVOleResizeBar* m_pOwner;
};

class CQVOleResizeBar : public CControlBar {
    DECLARE_DYNAMIC(CQVOleResizeBar)
public:
    CQVOleResizeBar();
    ~CQVOleResizeBar() override;
    using CControlBar::Create; // the window's own form stays callable
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, UINT nID = 59395);
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    CQVRectTracker& GetTracker() { return m_tracker; }

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CQVRectTracker m_tracker;
};

class CQVOleIPFrame : public CXTPIPFrameWnd {
    DECLARE_DYNCREATE(CQVOleIPFrame)
public:
    CQVOleIPFrame();
    ~CQVOleIPFrame() override;

    virtual CFrameWnd* GetFrameWnd() { return this; }
    virtual void OnCreateFieldBars();
    virtual int OnCreateToolbars() { return 0; }
    virtual int OnCreatePrivateBars() { return 0; }
    virtual int OnCreateStatusBar() { return 0; }
    virtual BOOL LoadToolbars();
    virtual void SaveToolbars();
    virtual void AdjustRect(int /*nHandle*/, RECT* /*pRect*/) {}

    BOOL OnCreateControlBars(CFrameWnd* pWndFrame, CFrameWnd* pWndDoc) override;
    void OnMDIActivateFrame(CWnd* pActivateWnd);

    CFrameWnd* GetContainerFrame() const;
    void SetContainerFrame(CFrameWnd* pFrame);
    CQVOleResizeBar& GetResizeBar() { return m_wndResizeBar; }
    COleDropTarget& GetDropTarget() { return m_dropTarget; }
    UINT GetCommandID() const { return m_nCommandID; }

    static CFrameWnd* GetLastActiveFrame();
    static CQVDoc* GetLastActiveDoc();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg LRESULT OnMDIActivateMsg(WPARAM wParam, LPARAM lParam);
    afx_msg void OnNothing() {}
    afx_msg void OnHelpIndexCmd();
    afx_msg void OnHelpUsingCmd();
    afx_msg void OnHelpCmd();
    afx_msg void OnQVContextHelp();
    DECLARE_MESSAGE_MAP()

    CQVOleResizeBar m_wndResizeBar;
    COleDropTarget m_dropTarget;
    UINT m_nCommandID = 45034;
};
