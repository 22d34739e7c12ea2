#include "apps/qvwrite/frames/WChildFrame.h"

#include "platform/mfcui/WinApp.h"

IMPLEMENT_DYNCREATE(CWChildFrame, CQVChildWnd)

CWChildFrame::CWChildFrame() = default;
CWChildFrame::~CWChildFrame() = default;

IMPLEMENT_DYNCREATE(CWClipboardFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CWClipboardFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CWClipboardFrame::CWClipboardFrame() { EnableAutomation(); }
CWClipboardFrame::~CWClipboardFrame() = default;

BOOL CWClipboardFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    return Create(nullptr, u"", dwDefaultStyle & ~WS_VISIBLE, rectDefault, pParentWnd, nullptr, 0, pContext);
}

int CWClipboardFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd* main = AfxGetMainWnd())
        ::SetParent(m_hWnd, main->m_hWnd);
    return CFrameWnd::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}
