/*
 * Builds the macro editor's child window as a static two-column splitter and tells the rest of the
 * program when an editor window gains or loses activation. OnCreateClient makes both panes, and
 * the pane getters and SetActivePane depend on that splitter. The frames share two file-wide
 * variables: an activity flag that OnMDIActivate updates, and a status bar that is created on the
 * main window and then reused.
 */
#include "libs/qvmcommon/editor/SyntaxEditFrame.h"

#include "libs/qvmcommon/editor/ModulesTreeView.h"
#include "libs/qvmcommon/editor/SyntaxEditDoc.h"
#include "libs/qvmcommon/editor/SyntaxEditView.h"
#include "libs/qvmcommon/ui/ClassBrowser.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/StatusBar.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

IMPLEMENT_DYNCREATE(CMFSyntaxEditFrame, CMDIChildWnd)

namespace {
bool g_editorActive = false;
CStatusBar* g_statusBar = nullptr;
} // namespace

BEGIN_MESSAGE_MAP(CMFSyntaxEditFrame, CMDIChildWnd)
    ON_COMMAND(1498, &CMFSyntaxEditFrame::OnClassBrowser)
END_MESSAGE_MAP()

CMFSyntaxEditFrame::CMFSyntaxEditFrame() = default;
CMFSyntaxEditFrame::~CMFSyntaxEditFrame() = default;

CMFModulesTreeView* CMFSyntaxEditFrame::GetTreeView() const
{
    // The splitter has no window until OnCreateClient has run, and GetPane may not be asked before
    // that, hence the handle test.
    return m_splitter.GetSafeHwnd() ? dynamic_cast<CMFModulesTreeView*>(m_splitter.GetPane(0, 0)) : nullptr;
}

CMFSyntaxEditView* CMFSyntaxEditFrame::GetTextView() const
{
    return m_splitter.GetSafeHwnd() ? dynamic_cast<CMFSyntaxEditView*>(m_splitter.GetPane(0, 1)) : nullptr;
}

void CMFSyntaxEditFrame::SetActivePane(int pane)
{
    if (!m_splitter.GetSafeHwnd())
        return;
    int row = 0, col = 0;
    m_splitter.GetActivePane(&row, &col);
    // A pane that is already active is left alone, so the focus is not set again.
    if (col != pane)
        m_splitter.SetActivePane(0, pane);
}

bool CMFSyntaxEditFrame::IsMacroEditorActive() { return g_editorActive; }

CStatusBar* CMFSyntaxEditFrame::GetSharedStatusBar() { return g_statusBar; }

BOOL CMFSyntaxEditFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (!m_splitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return FALSE;
    if (!m_splitter.CreateView(0, 0, RUNTIME_CLASS(CMFModulesTreeView), CSize(50, 300), pContext) ||
        !m_splitter.CreateView(0, 1, RUNTIME_CLASS(CMFSyntaxEditView), CSize(350, 300), pContext))
        return FALSE;
    // The ideal width of 100 replaces the 50 given at creation, and 50 becomes the minimum. The
    // splitter applies this only at RecalcLayout, so that call has to follow.
    m_splitter.SetColumnInfo(0, 100, 50);
    m_splitter.SetActivePane(0, 1);
    m_splitter.RecalcLayout();
    CWnd* main = AfxGetMainWnd();
    // A bar whose window still exists is reused by later frames. If the window is gone, the same
    // object gets a new one. Without a main window the bar is skipped and the editor still opens.
    if (main && (!g_statusBar || !g_statusBar->GetSafeHwnd())) {
        if (!g_statusBar)
            g_statusBar = new CStatusBar;
        static const UINT indicators[] = {0, 1552, 1553};
        if (g_statusBar->Create(main, 0x50008200, GetMFSyntaxEditStatusBarID()))
            g_statusBar->SetIndicators(indicators, 3);
    }
    return TRUE;
}

void CMFSyntaxEditFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    // When the user goes from editor A to editor B, A is told first and clears the flag, then B
    // sees A as the deactivated window and sets it, so it ends true.
    g_editorActive = pDeactivateWnd != this;
    CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    static const UINT message = RegisterWindowMessageW(u"MDI_ACTIVATE_CMFSyntaxEditFrame");
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(message, WPARAM(bActivate), 0);
}

void CMFSyntaxEditFrame::ActivateFrame(int nCmdShow) { CMDIChildWnd::ActivateFrame(nCmdShow); }

void CMFSyntaxEditFrame::OnClassBrowser() { ShowClassBrowser(AfxGetMainWnd()); }
