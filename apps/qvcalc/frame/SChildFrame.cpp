#include "apps/qvcalc/frame/SChildFrame.h"

#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

IMPLEMENT_DYNCREATE(CSChildFrame, CQVChildWnd)

CSChildFrame::CSChildFrame() = default;
CSChildFrame::~CSChildFrame() = default;

BOOL CSChildFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    return CQVChildWnd::LoadFrame(nIDResource, dwDefaultStyle | WS_MAXIMIZE, pParentWnd, pContext);
}

void CSChildFrame::ActivateFrame(int nCmdShow)
{
    CQVChildWnd::ActivateFrame(nCmdShow == -1 ? SW_SHOWMAXIMIZED : nCmdShow);
}

void CSChildFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    CQVChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    if (CSFrameData* data = CSFrameData::FromWindow(m_hWnd))
        data->OnViewActivate(bActivate);
    if (!bActivate)
        return;
    if (auto* view = dynamic_cast<CSView*>(GetActiveView()))
        if (CSWorkbook* book = view->GetWorkbook())
            book->MakeFormatTablesCurrent();
}

void CSChildFrame::ActivatePaneView(CView* view, CFrameWnd* frame)
{
    if (!view || !frame || !view->m_hWnd || !frame->m_hWnd || !::IsChild(frame->m_hWnd, view->m_hWnd))
        return;
    frame->SetActiveView(view, FALSE);
    CWinApp* app = AfxGetApp();
    if (app && frame == app->m_pMainWnd) {
        frame->ActivateFrame(app->m_nCmdShow);
        app->m_nCmdShow = -1;
    } else {
        frame->ActivateFrame(-1);
    }
    view->SendMessage(WM_SETFOCUS, 0, 0);
}

CView* CSChildFrame::GetFirstPaneView(CFrameWnd* frame)
{
    if (!frame || !frame->m_hWnd)
        return nullptr;
    HWND first = ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST);
    return first ? dynamic_cast<CView*>(CWnd::FromHandlePermanent(first)) : nullptr;
}
