// CMiniDockFrameWnd: the small popup frame a floating control bar lives in, through the
// frame's floating dock bar (AFX_IDW_DOCKBAR_FLOAT). The frame fits itself to that dock bar.
#pragma once

#include "platform/mfcui/FrameWnd.h"

class CMiniDockFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniDockFrameWnd)
public:
    CMiniDockFrameWnd();
    ~CMiniDockFrameWnd() override;

    using CFrameWnd::Create;
    // A tool window owned by pParent; its dock bar is of the parent frame's dock bar class
    // and takes dwBarStyle. FALSE when either window cannot be made.
    virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
    // Sizes the frame around the dock bar's rows.
    void RecalcLayout(BOOL bNotify = TRUE) override;

    CDockBar* m_pDockBar = nullptr; // deleted with its window
};
