#include "apps/qvwrite/frames/WChildFrame.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/frames/WMultiDocTemplate.h"
#include "apps/qvwrite/view/RulerBar.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/ControlBar.h"
#include "platform/mfcui/WinApp.h"

IMPLEMENT_DYNCREATE(CWChildFrame, CQVChildWnd)

BEGIN_MESSAGE_MAP(CWChildFrame, CQVChildWnd)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_COMMAND(CWChildFrame::IdBothRulers, &CWChildFrame::OnBothRulers)
    ON_COMMAND(CWChildFrame::IdHorizontalRuler, &CWChildFrame::OnHorizontalRuler)
    ON_COMMAND(CWChildFrame::IdVerticalRuler, &CWChildFrame::OnVerticalRuler)
    ON_UPDATE_COMMAND_UI(CWChildFrame::IdBothRulers, &CWChildFrame::OnUpdateBothRulers)
    ON_UPDATE_COMMAND_UI(CWChildFrame::IdHorizontalRuler, &CWChildFrame::OnUpdateHorizontalRuler)
    ON_UPDATE_COMMAND_UI(CWChildFrame::IdVerticalRuler, &CWChildFrame::OnUpdateVerticalRuler)
END_MESSAGE_MAP()

namespace {

constexpr DWORD SplitterStyle = 0x50300001; // child, visible, both scroll bars, dynamic split
constexpr DWORD HRulerStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_HIDE_INPLACE;
constexpr DWORD VRulerStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT | CBRS_HIDE_INPLACE;

// The frame opens maximised, and shown when the template's open asks for it.
void MaximisedStyle(DWORD& style)
{
    style |= WS_MAXIMIZE;
    if (CWMultiDocTemplate::s_bMakeVisible)
        style |= WS_VISIBLE;
}

} // namespace

CWChildFrame::CWChildFrame() = default;

// The rulers free themselves when their windows go.
CWChildFrame::~CWChildFrame() = default;

BOOL CWChildFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    DWORD style = DWORD(cs.style);
    MaximisedStyle(style);
    cs.style = LONG(style);
    return CQVChildWnd::PreCreateWindow(cs);
}

int CWChildFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    DWORD style = DWORD(lpCreateStruct->style);
    MaximisedStyle(style);
    lpCreateStruct->style = LONG(style);
    return CQVChildWnd::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

BOOL CWChildFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext)
        m_pDocument = dynamic_cast<CWDocument*>(pContext->m_pCurrentDoc);
    if (!m_splitter.Create(this, 2, 1, CSize(10, 10), pContext, SplitterStyle, AFX_IDW_PANE_FIRST))
        return FALSE;
    const CWOptions& options = CWOptions::Get();
    auto make = [this](CWRulerBar* bar, DWORD style, UINT id, BOOL shown) {
        if (!bar->Create(this, style, id))
            return false;
        ShowControlBar(bar, shown, FALSE);
        return true;
    };
    m_pHRuler = new CWHRulerBar;
    if (!make(m_pHRuler, HRulerStyle, IdHorizontalRuler, options.m_bHorizontalRuler)) {
        delete m_pHRuler;
        m_pHRuler = nullptr;
    }
    m_pVRuler = new CWVRulerBar;
    if (!make(m_pVRuler, VRulerStyle, IdVerticalRuler, options.m_bVerticalRuler)) {
        delete m_pVRuler;
        m_pVRuler = nullptr;
    }
    return TRUE;
}

void CWChildFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    CQVChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    // The style-name boxes refill their lists for the document now in front.
    if (bActivate && pActivateWnd == this && m_pDocument)
        m_pDocument->styleListChanged = 1;
}

BOOL CWChildFrame::OnEraseBkgnd(CDC*) { return TRUE; }

void CWChildFrame::OnBothRulers()
{
    if (!m_pHRuler || !m_pVRuler)
        return;
    CWOptions& options = CWOptions::Get();
    options.m_bHorizontalRuler = options.m_bVerticalRuler = 1;
    ShowControlBar(m_pHRuler, TRUE, FALSE);
    ShowControlBar(m_pVRuler, TRUE, FALSE);
    RefreshRulers();
}

void CWChildFrame::RefreshRulers()
{
    // The view leaves hidden rulers alone: one shown again takes the caret's paragraph.
    if (auto* view = dynamic_cast<CWView*>(GetActiveView()))
        view->UpdateRulers();
}

void CWChildFrame::OnHorizontalRuler()
{
    INT& flag = CWOptions::Get().m_bHorizontalRuler;
    flag = !flag;
    if (m_pHRuler)
        ShowControlBar(m_pHRuler, flag, FALSE);
    RefreshRulers();
}

void CWChildFrame::OnVerticalRuler()
{
    INT& flag = CWOptions::Get().m_bVerticalRuler;
    flag = !flag;
    if (m_pVRuler)
        ShowControlBar(m_pVRuler, flag, FALSE);
    RefreshRulers();
}

void CWChildFrame::OnUpdateBothRulers(CCmdUI* pCmdUI)
{
    if (!m_pVRuler)
        return;
    const CWOptions& options = CWOptions::Get();
    pCmdUI->SetCheck(options.m_bHorizontalRuler && options.m_bVerticalRuler ? 1 : 0);
}

void CWChildFrame::OnUpdateHorizontalRuler(CCmdUI* pCmdUI) { pCmdUI->SetCheck(CWOptions::Get().m_bHorizontalRuler ? 1 : 0); }
void CWChildFrame::OnUpdateVerticalRuler(CCmdUI* pCmdUI) { pCmdUI->SetCheck(CWOptions::Get().m_bVerticalRuler ? 1 : 0); }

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
