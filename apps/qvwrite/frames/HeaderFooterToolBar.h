// CWXTPHeaderFooterToolBar: the header and footer tool bar (14014) of the classic bars, a
// toolkit tool bar of its own class so that the toolkit makes it again by class.
#pragma once

#include "support/qvtool/commandbars/ToolBar.h"

class CWXTPHeaderFooterToolBar : public CXTPToolBar {
    DECLARE_DYNCREATE(CWXTPHeaderFooterToolBar)
public:
    CWXTPHeaderFooterToolBar();
    ~CWXTPHeaderFooterToolBar() override;

protected:
    // Hiding the bar while the caret is outside the headers and footers leaves their editing.
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()
};
