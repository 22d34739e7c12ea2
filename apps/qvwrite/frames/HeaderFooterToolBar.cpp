/*
 * Tells CWView that the header and footer bar is being hidden, before passing each show or hide
 * message on to the toolkit's own handling.
 */
#include "apps/qvwrite/frames/HeaderFooterToolBar.h"

#include "apps/qvwrite/view/WView.h"

IMPLEMENT_DYNCREATE(CWXTPHeaderFooterToolBar, CXTPToolBar)

BEGIN_MESSAGE_MAP(CWXTPHeaderFooterToolBar, CXTPToolBar)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CWXTPHeaderFooterToolBar::CWXTPHeaderFooterToolBar() = default;

CWXTPHeaderFooterToolBar::~CWXTPHeaderFooterToolBar() = default;

void CWXTPHeaderFooterToolBar::OnShowWindow(BOOL bShow, UINT nStatus)
{
    if (!bShow)
        CWView::OnHeaderFooterBarHidden();
    CXTPToolBar::OnShowWindow(bShow, nStatus);
}
