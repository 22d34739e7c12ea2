#include "libs/qvcore/frame/QVChildWnd.h"

#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/frame/QVMultiDocTemplate.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/MultiDocTemplate.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/mfcui/View.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "support/qvshare/ui/Windows.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/keys/ShortcutManager.h"

IMPLEMENT_DYNCREATE(CQVChildWnd, CMDIChildWnd)

CFrameWnd* CQVChildWnd::s_pLastActiveFrame = nullptr;
CQVDoc* CQVChildWnd::s_pLastActiveDoc = nullptr;

BEGIN_MESSAGE_MAP(CQVChildWnd, CMDIChildWnd)
    ON_WM_MDIACTIVATE()
    ON_MESSAGE(WM_WININICHANGE, &CQVChildWnd::OnWinIniChange)
    ON_WM_INITMENU()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_MENUCHAR()
    ON_COMMAND(57670, &CQVChildWnd::OnHelpFinder)
END_MESSAGE_MAP()

CQVChildWnd::CQVChildWnd() = default;

CQVChildWnd::~CQVChildWnd() { ForgetFrame(this); }

void CQVChildWnd::TrackActivation(CFrameWnd* pReceiver, CWnd* pActivateWnd)
{
    if (pActivateWnd)
        s_pLastActiveFrame = pReceiver;
    if (s_pLastActiveFrame)
        s_pLastActiveDoc = dynamic_cast<CQVDoc*>(s_pLastActiveFrame->GetActiveDocument());
}

void CQVChildWnd::ForgetFrame(CFrameWnd* pFrame)
{
    if (s_pLastActiveFrame == pFrame) {
        s_pLastActiveFrame = nullptr;
        s_pLastActiveDoc = nullptr;
    }
}

BOOL CQVChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    if (pContext && pContext->m_pNewDocTemplate) {
        if (auto* qt = dynamic_cast<CQVMultiDocTemplate*>(pContext->m_pNewDocTemplate))
            m_pTemplateMenu = qt->GetMenu();
        if (auto* mt = dynamic_cast<CMultiDocTemplate*>(pContext->m_pNewDocTemplate)) {
            m_hAccelTable = mt->m_hAccelTable;
            if (!m_pTemplateMenu)
                m_hMenuShared = mt->m_hMenuShared;
        }
    }
    CString title;
    title.LoadString(nIDResource);
    const int lf = title.Find(u'\n');
    if (lf >= 0)
        title = title.Left(lf);
    m_strTitle = title;
    const DWORD style = dwDefaultStyle | WS_CHILD;
    LPCTSTR cls = GetIconWndClass(style, nIDResource);
    return Create(cls, title, style, rectDefault, dynamic_cast<CMDIFrameWnd*>(pParentWnd), pContext);
}

BOOL CQVChildWnd::PreTranslateMessage(MSG* pMsg)
{
    if (CXTPCommandBars* bars = CQVApp::GetCommandBars())
        if (CXTPShortcutManager* keys = bars->GetShortcutManager())
            if (keys->TranslateAccelerator(pMsg))
                return TRUE;
    return CMDIChildWnd::PreTranslateMessage(pMsg);
}

void CQVChildWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState)
{
    CMDIChildWnd::OnSetPreviewMode(bPreview, pState);
    if (auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()); main && main != this)
        main->OnSetPreviewMode(bPreview, pState);
}

void CQVChildWnd::OnUpdateFrameMenu(BOOL bActive, CWnd* pActiveWnd, HMENU hMenuAlt)
{
    CMDIFrameWnd* main = GetMDIFrame();
    if (!main)
        return;
    HMENU menu = hMenuAlt;
    if (!menu && bActive)
        if (CDocument* doc = GetActiveDocument())
            menu = doc->GetDefaultMenu();
    if (!menu)
        menu = m_pTemplateMenu ? m_pTemplateMenu->GetSafeHmenu() : m_hMenuShared;
    // A frame whose ribbon or menu bar stands for its menu keeps showing none: the window list
    // still goes into the menu's Window popup.
    CQVMDIFrame* qvMain = dynamic_cast<CQVMDIFrame*>(main);
    const bool keepsNoMenu = qvMain && qvtool::TakesFrameMenu(qvMain->GetCommandBars());
    if (menu && bActive)
        ::SendMessageW(main->m_hWndMDIClient, WM_MDISETMENU, keepsNoMenu ? 0 : WPARAM(menu),
                       LPARAM(main->GetWindowMenuPopup(menu)));
    else if (menu && !bActive && !pActiveWnd && !keepsNoMenu)
        ::SendMessageW(main->m_hWndMDIClient, WM_MDISETMENU, WPARAM(main->m_hMenuDefault), 0);
    else
        ::SendMessageW(main->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
}

void CQVChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    TrackActivation(this, pActivateWnd);
    CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
}

LRESULT CQVChildWnd::OnWinIniChange(WPARAM, LPARAM)
{
    ::GetSystemMenu(m_hWnd, TRUE);
    ::GetSystemMenu(m_hWnd, FALSE);
    return 0;
}

void CQVChildWnd::OnInitMenu(CMenu* pMenu)
{
    if (m_pMenuHelper) {
        bool inPlace = false;
        if (CView* view = GetActiveView())
            if (auto* ole = dynamic_cast<COleDocument*>(view->GetDocument()))
                for (POSITION pos = ole->GetStartPosition(); pos;)
                    if (CDocItem* item = ole->GetNextItem(pos); item && item->IsInPlaceActiveIn(view->GetParentFrame()))
                        inPlace = true;
        if (!inPlace)
            m_pMenuHelper->RemapMenu(pMenu);
    }
    CMDIChildWnd::OnInitMenu(pMenu);
}

void CQVChildWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (m_pMenuHelper && m_pMenuHelper->DrawItem(lpDrawItemStruct))
        return;
    CMDIChildWnd::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

void CQVChildWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (m_pMenuHelper && m_pMenuHelper->MeasureItem(lpMeasureItemStruct))
        return;
    CMDIChildWnd::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

LRESULT CQVChildWnd::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu)
{
    LRESULT result = CMDIChildWnd::OnMenuChar(nChar, nFlags, pMenu);
    if (m_pMenuHelper && !(nFlags & MF_SYSMENU) && HIWORD(result) != 2)
        if (LRESULT found = m_pMenuHelper->FindKeyboardShortcut(nChar, nFlags, pMenu))
            result = found;
    return result;
}

void CQVChildWnd::OnHelpFinder()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelpW(0, HELP_FINDER);
}
