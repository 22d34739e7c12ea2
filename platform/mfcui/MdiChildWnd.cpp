#include "platform/mfcui/MdiChildWnd.h"

#include "platform/mfc/Document.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/MultiDocTemplate.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Mdi.h"
#include "platform/user/UserResource.h"

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_MDIACTIVATE()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() : m_hMenuShared(nullptr) {}

CMDIChildWnd::~CMDIChildWnd()
{
    m_hAccelTable = nullptr; // the template's
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CHILD;
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
    return TRUE;
}

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    m_bSelfDelete = TRUE;
    if (pParentWnd == nullptr) {
        CWinThread* pThread = AfxGetThread();
        CWnd* pMain = pThread != nullptr ? pThread->m_pMainWnd : nullptr;
        if (pMain != nullptr && pMain->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
            pParentWnd = static_cast<CMDIFrameWnd*>(pMain);
    }
    if (pParentWnd == nullptr || pParentWnd->m_hWndMDIClient == nullptr) {
        PostNcDestroy();
        return FALSE;
    }
    pParentWnd->RecalcLayout();

    const bool byDefault = rect.left == CW_USEDEFAULT;
    CREATESTRUCT cs{};
    cs.lpszClass = lpszClassName ? lpszClassName : AfxRegisterWndClass(CS_DBLCLKS);
    cs.lpszName = lpszWindowName;
    cs.style = LONG(dwStyle);
    cs.x = byDefault ? CW_USEDEFAULT : rect.left;
    cs.y = byDefault ? CW_USEDEFAULT : rect.top;
    cs.cx = byDefault ? CW_USEDEFAULT : rect.right - rect.left;
    cs.cy = byDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
    cs.hwndParent = pParentWnd->m_hWnd;
    cs.lpCreateParams = pContext;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    MDICREATESTRUCTW mcs{cs.lpszClass, cs.lpszName, nullptr, cs.x, cs.y, cs.cx, cs.cy,
                         DWORD(cs.style) & ~DWORD(WS_MAXIMIZE | WS_VISIBLE), reinterpret_cast<LPARAM>(pContext)};
    // The client creates the window; this object takes it at its first message.
    AfxHookWindowCreate(this);
    HWND hWnd = reinterpret_cast<HWND>(
        ::SendMessageW(pParentWnd->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    if (!AfxUnhookWindowCreate())
        PostNcDestroy(); // no window ever came: nothing else deletes the frame
    if (hWnd == nullptr)
        return FALSE;
    if (DWORD(cs.style) & WS_VISIBLE) {
        ::BringWindowToTop(hWnd);
        if (cs.style & WS_MINIMIZE)
            ShowWindow(SW_SHOWMINIMIZED);
        else if (cs.style & WS_MAXIMIZE)
            ShowWindow(SW_SHOWMAXIMIZED);
        else
            ShowWindow(SW_SHOWNORMAL);
        pParentWnd->MDIActivate(this);
        ::SendMessageW(pParentWnd->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    }
    return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    m_strTitle.Empty();
    CString full;
    if (full.LoadString(nIDResource))
        AfxExtractSubString(m_strTitle, full, 0);
    if (pContext != nullptr && pContext->m_pNewDocTemplate != nullptr &&
        pContext->m_pNewDocTemplate->IsKindOf(RUNTIME_CLASS(CMultiDocTemplate))) {
        auto* pTemplate = static_cast<CMultiDocTemplate*>(pContext->m_pNewDocTemplate);
        m_hMenuShared = pTemplate->m_hMenuShared;
        m_hAccelTable = pTemplate->m_hAccelTable;
    }
    CMDIFrameWnd* pParent = pParentWnd != nullptr && pParentWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))
                                ? static_cast<CMDIFrameWnd*>(pParentWnd)
                                : nullptr;
    CString title = m_strTitle;
    return Create(GetIconWndClass(dwDefaultStyle, nIDResource), title, dwDefaultStyle, rectDefault, pParent, pContext);
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    auto* mcs = static_cast<MDICREATESTRUCTW*>(lpCreateStruct->lpCreateParams);
    auto* pContext = mcs != nullptr ? reinterpret_cast<CCreateContext*>(mcs->lParam) : nullptr;
    return OnCreateHelper(lpCreateStruct, pContext);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = ::DefMDIChildProcW(m_hWnd, message, wParam, lParam);
    // The active window maximized or restored: its caption joins or leaves the main frame's.
    if (message == WM_SIZE && (wParam == SIZE_MAXIMIZED || wParam == SIZE_RESTORED))
        if (CMDIFrameWnd* pFrame = GetMDIFrame(); pFrame != nullptr && pFrame->MDIGetActive() == this)
            pFrame->OnUpdateFrameTitle(TRUE);
    return result;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    HWND client = ::GetParent(m_hWnd);
    CWnd* pWnd = FromHandlePermanent(client ? ::GetParent(client) : nullptr);
    return pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(pWnd) : nullptr;
}

void CMDIChildWnd::MDIDestroy() { ::SendMessageW(::GetParent(m_hWnd), WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0); }
void CMDIChildWnd::MDIActivate() { ::SendMessageW(::GetParent(m_hWnd), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0); }
void CMDIChildWnd::MDIMaximize() { ::SendMessageW(::GetParent(m_hWnd), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0); }
void CMDIChildWnd::MDIRestore() { ::SendMessageW(::GetParent(m_hWnd), WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0); }

BOOL CMDIChildWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
        return FALSE;
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (pFrame == nullptr)
        return CFrameWnd::DestroyWindow();
    // The main frame's title waits until the child is gone.
    HWND hWndFrame = pFrame->m_hWnd;
    LONG style = ::GetWindowLongW(hWndFrame, GWL_STYLE);
    ::SetWindowLongW(hWndFrame, GWL_STYLE, style & ~LONG(FWS_ADDTOTITLE));
    MDIDestroy();
    if (::IsWindow(hWndFrame)) {
        ::SetWindowLongW(hWndFrame, GWL_STYLE, style);
        pFrame->OnUpdateFrameTitle(TRUE);
    }
    return TRUE;
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (pFrame == nullptr) {
        CFrameWnd::ActivateFrame(nCmdShow);
        return;
    }
    if (nCmdShow == -1) {
        BOOL bMaximized = FALSE;
        pFrame->MDIGetActive(&bMaximized);
        DWORD style = GetStyle();
        if (bMaximized || (style & WS_MAXIMIZE))
            nCmdShow = SW_SHOWMAXIMIZED;
        else if (style & WS_MINIMIZE)
            nCmdShow = SW_SHOWMINIMIZED;
    }
    CFrameWnd::ActivateFrame(nCmdShow);
    if (GetStyle() & WS_VISIBLE)
        pFrame->MDIActivate(this);
    ::SendMessageW(pFrame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // The window's own caption first: a maximized one is part of the main frame's.
    CDocument* pDocument = (GetStyle() & FWS_ADDTOTITLE) ? GetActiveDocument() : nullptr;
    if (bAddToTitle && pDocument != nullptr) {
        CString text = pDocument->GetTitle();
        if (m_nWindow > 0) {
            CString number;
            number.Format(u":%d", m_nWindow);
            text += number;
        }
        CString old;
        GetWindowText(old);
        if (old != text)
            SetWindowText(text);
    }
    if (CMDIFrameWnd* pFrame = GetMDIFrame())
        pFrame->OnUpdateFrameTitle(bAddToTitle);
}

void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActive, CWnd* pActiveWnd, HMENU hMenuAlt)
{
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (pFrame == nullptr)
        return;
    if (hMenuAlt == nullptr && bActive)
        if (CDocument* pDoc = GetActiveDocument())
            hMenuAlt = pDoc->GetDefaultMenu();
    if (hMenuAlt == nullptr)
        hMenuAlt = m_hMenuShared;
    if (hMenuAlt != nullptr && bActive)
        pFrame->MDISetMenu(hMenuAlt, pFrame->GetWindowMenuPopup(hMenuAlt));
    else if (hMenuAlt != nullptr && !bActive && pActiveWnd == nullptr)
        pFrame->MDISetMenu(pFrame->m_hMenuDefault, nullptr); // the last child goes
    else
        ::SendMessageW(pFrame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
}

LRESULT CMDIChildWnd::OnMDIActivateMsg(WPARAM wParam, LPARAM lParam)
{
    HWND hActivate = reinterpret_cast<HWND>(lParam);
    OnMDIActivate(hActivate == m_hWnd, FromHandlePermanent(hActivate),
                  FromHandlePermanent(reinterpret_cast<HWND>(wParam)));
    return 0;
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*)
{
    // The frame's active view hears that its frame came or went; both views are itself.
    if (CView* pView = GetActiveView(); pView != nullptr && pView->m_hWnd != nullptr)
        pView->OnActivateView(bActivate, pView, pView);
    OnUpdateFrameTitle(bActivate || pActivateWnd != nullptr);
    OnUpdateFrameMenu(bActivate, pActivateWnd, nullptr);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg)
{
    // A child has no menu: its accelerators send their commands to the main frame.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        HACCEL hAccel = GetDefaultAccelerator();
        CMDIFrameWnd* pFrame = GetMDIFrame();
        return hAccel != nullptr && pFrame != nullptr && ::TranslateAcceleratorW(pFrame->m_hWnd, hAccel, pMsg);
    }
    return FALSE;
}
