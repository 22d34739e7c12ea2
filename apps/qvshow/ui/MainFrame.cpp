#include "apps/qvshow/ui/MainFrame.h"

#include "support/qvtool/misc/WindowPos.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

IMPLEMENT_DYNCREATE(CMainFrame, CQVMDIFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CQVMDIFrame)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : CQVMDIFrame(ResourceId) {}
CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
        (pMsg->wParam == 46 || pMsg->wParam == 65 || pMsg->wParam == 97))
        return FALSE;
    return CQVMDIFrame::PreTranslateMessage(pMsg);
}

int CMainFrame::DoOpenFile(LPCWSTR path)
{
    if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(path);
    return 1;
}

void CMainFrame::OnClose()
{
    CXTPWindowPos position;
    position.SaveWindowPos(this);
    CQVMDIFrame::OnClose();
}

void CMainFrame::ShowMainWindow()
{
    CXTPWindowPos position;
    if (position.LoadWindowPos(this)) {
        ShowWindow(position.showCmd == SW_SHOWMINIMIZED ? SW_SHOWNORMAL : int(position.showCmd));
        return;
    }
    if (CWinApp* app = AfxGetApp())
        app->m_nCmdShow = SW_SHOWMAXIMIZED;
    ShowWindow(SW_SHOWMAXIMIZED);
}

IMPLEMENT_DYNCREATE(CChildFrame, CQVChildWnd)

CChildFrame::CChildFrame() = default;
CChildFrame::~CChildFrame() = default;

void CChildFrame::ActivateFrame(int) { CQVChildWnd::ActivateFrame(SW_MAXIMIZE); }
