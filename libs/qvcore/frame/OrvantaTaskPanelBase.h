// COrvantaTaskPanelBase: the base of the programs' task panels; it keeps a brush for them
// (none until a program makes one), destroyed with the panel. Buttons and static texts on the
// panel take the groups' background through it, and the panel takes the command bars' theme.
#pragma once

#include "platform/mfcui/GdiObject.h"
#include "support/qvtool/taskpanel/TaskPanel.h"

class COrvantaTaskPanelBase : public CXTPTaskPanel {
    DECLARE_DYNAMIC(COrvantaTaskPanelBase)
public:
    COrvantaTaskPanelBase();
    ~COrvantaTaskPanelBase() override;

    // The task panel's look for a command-bar paint theme.
    static XTPTaskPanelPaintTheme convertTheme(XTPPaintTheme theme);
    void SetTheme(XTPPaintTheme theme) { CXTPTaskPanel::SetTheme(convertTheme(theme)); }

    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorButton(WPARAM wParam, LPARAM lParam) { return OnCtlColorStatic(wParam, lParam); }

    CBrush m_brush;

protected:
    DECLARE_MESSAGE_MAP()

private:
    HBRUSH GroupBrush();
};
