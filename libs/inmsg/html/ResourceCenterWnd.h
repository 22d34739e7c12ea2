// The resource centre: a large captionless HTML window over the program, moved by dragging its
// page (the page asks through StartRCMoveWindow).
#pragma once

#include "libs/inmsg/html/MCXHTMLDialog.h"

class CResourceCenterWnd : public WDIMsgUXDlg {
public:
    // 0 for width or height gives 770 or 650.
    CResourceCenterWnd(WMCXCoreMap* coreMap, HWND parentWindow, CMessagingSystem* messagingSystem, int width,
                       int height, HINSTANCE resourceModule);
    ~CResourceCenterWnd() override;

    BOOL OnInitDialog() override;
    bool AdjustWizardSize() override;
    void SetPageURL(const WCHAR* url) override;
    // The window follows the mouse until the left button is released.
    void StartMove();
    bool IsDragging() const { return m_dragging; }
    int GetResult() const;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void EndDrag();

    int m_width;
    int m_height;
    CPoint m_dragOrigin;
    bool m_dragging = false;
    HCURSOR m_previousCursor = nullptr;
};
