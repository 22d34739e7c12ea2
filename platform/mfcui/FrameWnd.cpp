#include "platform/mfcui/FrameWnd.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/ControlBar.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/StatusBar.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Display.h"
#include "platform/user/Menu.h"
#include "platform/user/UserResource.h"

#include <algorithm>
#include <set>
#include <vector>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_NCDESTROY()
    ON_WM_SETFOCUS()
    ON_WM_INITMENUPOPUP()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, &CFrameWnd::OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, &CFrameWnd::OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, &CFrameWnd::OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, &CFrameWnd::OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, &CFrameWnd::OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_KANA, &CFrameWnd::OnUpdateKeyIndicator)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

namespace {

// Frames alive on this thread, so that a frame that deleted itself during a failed creation is
// never touched again, and views that go are forgotten as active views.
thread_local std::vector<CFrameWnd*> t_frames;
thread_local std::set<CView*> t_autoDeleteViews;

bool FrameAlive(const CFrameWnd* pFrame) { return std::find(t_frames.begin(), t_frames.end(), pFrame) != t_frames.end(); }

// Menu items updated through CCmdUI: enabled, checked and relabelled by position.
class CMenuItemCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        ::EnableMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
    }
    void SetCheck(int nCheck) override
    {
        ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR lpszText) override
    {
        UINT state = ::GetMenuState(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION);
        ::ModifyMenuW(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)),
                      m_nID, lpszText ? lpszText : u"");
    }
};

void SetWindowTextIfChanged(HWND hWnd, const CString& text)
{
    WCHAR old[512];
    int n = ::GetWindowTextW(hWnd, old, 512);
    if (n >= 511 || CString(old, n) != text)
        ::SetWindowTextW(hWnd, text);
}

HWND FindDescendant(HWND hWnd, int nID)
{
    for (HWND child = ::GetWindow(hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == nID)
            return child;
        if (HWND found = FindDescendant(child, nID))
            return found;
    }
    return nullptr;
}

} // namespace

// What the document layer asks of views and frames.
struct FrameHostAccess {
    static void Update(CView* view, CView* sender, LPARAM hint, CObject* pHint) { view->OnUpdate(sender, hint, pHint); }
    static void SetDocument(CView* view, CDocument* doc) { view->m_pDocument = doc; }

    // Distinct frames of the document's views, in view order (visible views only when asked).
    static std::vector<CFrameWnd*> FramesOf(CDocument* doc, bool visibleOnly)
    {
        std::vector<CFrameWnd*> frames;
        for (POSITION pos = doc->GetFirstViewPosition(); pos != nullptr;) {
            CView* view = doc->GetNextView(pos);
            if (view->m_hWnd == nullptr || (visibleOnly && !::IsWindowVisible(view->m_hWnd)))
                continue;
            CFrameWnd* frame = view->GetParentFrame();
            if (frame != nullptr && std::find(frames.begin(), frames.end(), frame) == frames.end())
                frames.push_back(frame);
        }
        return frames;
    }

    static void UpdateFrameCounts(CDocument* doc)
    {
        std::vector<CFrameWnd*> frames = FramesOf(doc, true);
        for (size_t i = 0; i < frames.size(); ++i) {
            frames[i]->m_nWindow = frames.size() > 1 ? int(i + 1) : 0;
            frames[i]->OnUpdateFrameTitle(TRUE);
        }
    }

    static void CloseFrames(CDocument* doc)
    {
        while (!doc->m_viewList.IsEmpty()) {
            auto* view = static_cast<CView*>(doc->m_viewList.GetHead());
            if (CFrameWnd* frame = view->GetParentFrame()) {
                doc->PreCloseFrame(frame);
                frame->DestroyWindow();
            }
            // A view without a frame, or one that outlives its window, lets go here.
            if (!doc->m_viewList.IsEmpty() && doc->m_viewList.GetHead() == view)
                doc->RemoveView(view);
        }
    }

    static CFrameWnd* CreateNewFrame(CDocTemplate* tmpl, CDocument* doc, CFrameWnd* other)
    {
        if (tmpl->m_pFrameClass == nullptr)
            return nullptr;
        CObject* object = tmpl->m_pFrameClass->CreateObject();
        if (object == nullptr || !object->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
            delete object;
            return nullptr;
        }
        auto* frame = static_cast<CFrameWnd*>(object);
        CCreateContext context;
        context.m_pCurrentFrame = other;
        context.m_pCurrentDoc = doc;
        context.m_pNewViewClass = tmpl->m_pViewClass;
        context.m_pNewDocTemplate = tmpl;
        if (!frame->LoadFrame(tmpl->m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
            if (FrameAlive(frame)) // a failed load deletes the frame; this covers one that never started
                delete frame;
            return nullptr;
        }
        return frame;
    }
};

namespace {
const qvmfc::DocumentHost kDocumentHost = {
    &FrameHostAccess::Update,
    &FrameHostAccess::SetDocument,
    &FrameHostAccess::UpdateFrameCounts,
    &FrameHostAccess::CloseFrames,
    [](LPCTSTR path) {
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(path);
    },
    [](CString& name, UINT, DWORD, BOOL bOpen, CDocTemplate* pTemplate) -> BOOL {
        // On a display the user answers in the file dialog; headless, the script does.
        if (UserDisplayAvailable())
            return qvmfc::PromptFileNameWithDialog(name, bOpen, pTemplate);
        return qvmfc::PromptFileNameHeadless(name, bOpen);
    },
};

const qvmfc::FrameHost kFrameHost = {
    &FrameHostAccess::CreateNewFrame,
    [](CFrameWnd* frame, CDocument* doc, BOOL bMakeVisible) { frame->InitialUpdateFrame(doc, bMakeVisible); },
    [](CDocument* doc) -> BOOL { return FrameHostAccess::FramesOf(doc, false).size() > 1; },
};
} // namespace

namespace qvmfc {
void InstallFrameHosts()
{
    SetDocumentHost(&kDocumentHost);
    SetFrameHost(&kFrameHost);
}

void SetViewAutoDelete(CView* pView)
{
    if (pView != nullptr)
        t_autoDeleteViews.insert(pView);
}

void DestroyFrameAndDocument(CDocTemplate* pTemplate, CFrameWnd* pFrame, CDocument* pDoc)
{
    pFrame->DestroyWindow();
    for (POSITION pos = pTemplate->GetFirstDocPosition(); pos != nullptr;)
        if (pTemplate->GetNextDoc(pos) == pDoc) {
            delete pDoc;
            return;
        }
}
} // namespace qvmfc

void CView::PostNcDestroy()
{
    for (CFrameWnd* frame : t_frames)
        if (frame->GetActiveView() == this)
            frame->SetActiveView(nullptr, FALSE);
    if (t_autoDeleteViews.erase(this) != 0)
        delete this;
}

// ---- CFrameWnd ----

CFrameWnd::CFrameWnd()
    : m_bAutoMenuEnable(TRUE), m_hMenuDefault(nullptr), m_hAccelTable(nullptr), m_nIDHelp(0), m_nWindow(-1),
      m_nIdleFlags(0), m_rectBorder(0, 0, 0, 0), m_pViewActive(nullptr), m_nIDLastMessage(0),
      m_bInRecalcLayout(FALSE), m_bSelfDelete(FALSE)
{
    qvmfc::InstallFrameHosts();
    t_frames.push_back(this);
}

CFrameWnd::~CFrameWnd()
{
    t_frames.erase(std::remove(t_frames.begin(), t_frames.end(), this), t_frames.end());
    // Bars that outlive the frame object must not reach back into it.
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos != nullptr;)
        static_cast<CControlBar*>(m_listControlBars.GetNext(pos))->m_pDockSite = nullptr;
    m_listControlBars.RemoveAll();
    if (m_hWnd != nullptr && ::GetMenu(m_hWnd) == m_hMenuDefault)
        ::SetMenu(m_hWnd, nullptr);
    if (m_hMenuDefault != nullptr)
        ::DestroyMenu(m_hMenuDefault);
    if (m_hAccelTable != nullptr)
        ::DestroyAcceleratorTable(m_hAccelTable);
}

void CFrameWnd::PostNcDestroy()
{
    if (m_bSelfDelete)
        delete this;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    m_bSelfDelete = TRUE;
    m_strTitle = lpszWindowName ? lpszWindowName : u"";
    auto fail = [this] {
        // As a window that never came up still ends in PostNcDestroy: the frame is gone.
        if (FrameAlive(this) && m_hWnd == nullptr)
            PostNcDestroy();
        return FALSE;
    };
    HMENU hMenu = nullptr;
    if (lpszMenuName != nullptr) {
        hMenu = ::LoadMenuW(AfxFindResourceHandle(lpszMenuName, RT_MENU), lpszMenuName);
        if (hMenu == nullptr)
            return fail();
    }
    m_hMenuDefault = hMenu;
    const bool byDefault = rect.left == CW_USEDEFAULT;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, byDefault ? CW_USEDEFAULT : rect.left,
                  byDefault ? CW_USEDEFAULT : rect.top, byDefault ? CW_USEDEFAULT : rect.right - rect.left,
                  byDefault ? CW_USEDEFAULT : rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  hMenu, pContext))
        return fail();
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName)
{
    if (m_hAccelTable != nullptr || lpszResourceName == nullptr)
        return FALSE;
    m_hAccelTable = ::LoadAcceleratorsW(AfxFindResourceHandle(lpszResourceName, RT_ACCELERATOR), lpszResourceName);
    return m_hAccelTable != nullptr;
}

LPCTSTR CFrameWnd::GetIconWndClass(DWORD, UINT nIDResource)
{
    LPCWSTR name = MAKEINTRESOURCEW(nIDResource);
    HICON hIcon = ::LoadIconW(AfxFindResourceHandle(name, RT_GROUP_ICON), name);
    return hIcon != nullptr ? AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr, hIcon) : nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString strFull;
    if (strFull.LoadString(nIDResource))
        AfxExtractSubString(m_strTitle, strFull, 0);
    LoadAccelTable(MAKEINTRESOURCEW(nIDResource));
    CString title = m_strTitle;
    if (!Create(GetIconWndClass(dwDefaultStyle, nIDResource), title, dwDefaultStyle, rectDefault, pParentWnd,
                MAKEINTRESOURCEW(nIDResource), 0, pContext))
        return FALSE; // the frame deleted itself
    if (pContext == nullptr)
        InitialUpdateFrame(nullptr, FALSE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return OnCreateHelper(lpCreateStruct, static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams));
}

int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext != nullptr && pContext->m_pNewViewClass != nullptr)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (pContext == nullptr || pContext->m_pNewViewClass == nullptr)
        return nullptr;
    CObject* object = pContext->m_pNewViewClass->CreateObject();
    if (object == nullptr || !object->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete object;
        return nullptr;
    }
    auto* pWnd = static_cast<CWnd*>(object);
    CView* pView = pWnd->IsKindOf(RUNTIME_CLASS(CView)) ? static_cast<CView*>(pWnd) : nullptr;
    qvmfc::SetViewAutoDelete(pView);
    if (!pWnd->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) {
        // A view whose window came and went deleted itself; one that never had a window did not.
        if (pView == nullptr || t_autoDeleteViews.erase(pView) != 0)
            delete pWnd;
        return nullptr;
    }
    return pWnd;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    // The old view hears of its deactivation while it is no longer the active one.
    m_pViewActive = nullptr;
    if (bNotify && pViewOld != nullptr)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    m_pViewActive = pViewNew;
    if (bNotify && pViewNew != nullptr)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
    // The new view takes the focus when its frame is in the active window.
    if (pViewNew != nullptr && bNotify && pViewNew->m_hWnd != nullptr &&
        ::GetActiveWindow() == ::GetAncestor(m_hWnd, GA_ROOT))
        pViewNew->SetFocus();
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* pView = GetActiveView();
    return pView != nullptr ? pView->GetDocument() : nullptr;
}

CFrameWnd* CFrameWnd::GetActiveFrame() { return this; }

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CView* pView = nullptr;
    if (GetActiveView() == nullptr) {
        CWnd* pWnd = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
            pView = static_cast<CView*>(pWnd);
            SetActiveView(pView, FALSE);
        }
    }
    if (bMakeVisible) {
        // Every window below the frame, views first of all, gets its first update.
        std::vector<HWND> descendants;
        auto collect = [&](auto&& self, HWND h) -> void {
            for (HWND c = ::GetWindow(h, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
                descendants.push_back(c);
                self(self, c);
            }
        };
        collect(collect, m_hWnd);
        for (HWND h : descendants)
            if (::IsWindow(h))
                ::SendMessageW(h, WM_INITIALUPDATE, 0, 0);
        int nCmdShow = -1;
        CWinApp* pApp = AfxGetApp();
        if (pApp != nullptr && pApp->m_pMainWnd == this) {
            nCmdShow = pApp->m_nCmdShow; // the program's show command, the first time only
            pApp->m_nCmdShow = -1;
        }
        ActivateFrame(nCmdShow);
        if (pView != nullptr && pView->m_hWnd != nullptr) {
            pView->OnActivateView(TRUE, pView, pView);
            if (::GetActiveWindow() == ::GetAncestor(m_hWnd, GA_ROOT))
                pView->SetFocus();
        }
    }
    if (pDoc != nullptr)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1) {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (::IsIconic(m_hWnd))
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1)
        ShowWindow(nCmdShow);
    if (!(GetStyle() & WS_CHILD)) {
        ::BringWindowToTop(m_hWnd);
        if (nCmdShow != SW_HIDE && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWNA)
            ::SetActiveWindow(m_hWnd);
    }
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (m_bInRecalcLayout || m_hWnd == nullptr)
        return;
    m_bInRecalcLayout = TRUE;
    // Done now, a layout pending at idle is no longer needed.
    m_nIdleFlags &= ~UINT(idleLayout | idleNotify);
    CRect border = m_rectBorder;
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &border);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::DelayRecalcLayout(BOOL bNotify) { m_nIdleFlags |= idleLayout | (bNotify ? idleNotify : 0); }

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    if (pBar != nullptr && m_listControlBars.Find(pBar) == nullptr)
        m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    if (POSITION pos = m_listControlBars.Find(pBar))
        m_listControlBars.RemoveAt(pos);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    if (nID == 0)
        return nullptr;
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos != nullptr;) {
        auto* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (pBar->m_hWnd != nullptr && UINT(::GetDlgCtrlID(pBar->m_hWnd)) == nID)
            return pBar;
    }
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (pBar == nullptr || pBar->m_hWnd == nullptr)
        return;
    CFrameWnd* pParentFrame = pBar->GetDockingFrame();
    if (pParentFrame == nullptr)
        pParentFrame = this;
    if (bDelay) {
        pBar->DelayShow(bShow);
        pParentFrame->DelayRecalcLayout();
        return;
    }
    ::SetWindowPos(pBar->m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    pBar->DelayShow(bShow); // drops a delayed change still pending
    pParentFrame->RecalcLayout(FALSE);
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* pBar = GetControlBar(nID);
    if (pBar == nullptr)
        return FALSE;
    ShowControlBar(pBar, (pBar->GetStyle() & WS_VISIBLE) == 0, FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    if (CControlBar* pBar = GetControlBar(pCmdUI->m_nID)) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck((pBar->GetStyle() & WS_VISIBLE) != 0);
        return;
    }
    // Another frame on the route (an MDI child's main frame) may have the bar.
    pCmdUI->Enable(FALSE);
    pCmdUI->SetCheck(0);
    pCmdUI->ContinueRouting();
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI)
{
    int nVK = 0;
    switch (pCmdUI->m_nID) {
    case ID_INDICATOR_CAPS: nVK = VK_CAPITAL; break;
    case ID_INDICATOR_NUM: nVK = VK_NUMLOCK; break;
    case ID_INDICATOR_SCRL: nVK = VK_SCROLL; break;
    case ID_INDICATOR_KANA: nVK = 0x15; break; // VK_KANA
    default: return;
    }
    pCmdUI->Enable((::GetKeyState(nVK) & 1) != 0);
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* pDocument = GetActiveDocument();
    if (bAddToTitle && pDocument != nullptr)
        UpdateFrameTitleForDocument(pDocument->GetTitle());
    else
        UpdateFrameTitleForDocument(nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName)
{
    CString doc;
    if (lpszDocName != nullptr) {
        doc = lpszDocName;
        if (m_nWindow > 0) {
            CString number;
            number.Format(u":%d", m_nWindow);
            doc += number;
        }
    }
    CString text;
    if (GetStyle() & FWS_PREFIXTITLE)
        text = lpszDocName != nullptr ? doc + u" - " + m_strTitle : m_strTitle;
    else
        text = lpszDocName != nullptr ? m_strTitle + u" - " + doc : m_strTitle;
    SetWindowTextIfChanged(m_hWnd, text);
}

void CFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    if (hMenuAlt == nullptr) {
        if (CDocument* pDoc = GetActiveDocument())
            hMenuAlt = pDoc->GetDefaultMenu();
        if (hMenuAlt == nullptr)
            hMenuAlt = m_hMenuDefault;
    }
    ::SetMenu(m_hWnd, hMenuAlt);
}

HACCEL CFrameWnd::GetDefaultAccelerator()
{
    if (CDocument* pDoc = GetActiveDocument())
        if (HACCEL h = pDoc->GetDefaultAccelerator())
            return h;
    return m_hAccelTable;
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    CString full;
    rMessage.Empty();
    if (full.LoadString(nID))
        AfxExtractSubString(rMessage, full, 0);
}

CWnd* CFrameWnd::GetMessageBar() { return FromHandlePermanent(FindDescendant(m_hWnd, AFX_IDW_STATUS_BAR)); }

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, nID); }

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    UINT nIDLast = m_nIDLastMessage;
    m_nIDLastMessage = UINT(wParam);
    CWnd* pBar = GetMessageBar();
    // A status window made without a CWnd still shows the text.
    HWND hBar = pBar != nullptr ? pBar->m_hWnd : FindDescendant(m_hWnd, AFX_IDW_STATUS_BAR);
    if (hBar != nullptr) {
        CString text;
        if (lParam != 0)
            text = reinterpret_cast<LPCTSTR>(lParam);
        else if (wParam != 0)
            GetMessageString(UINT(wParam), text);
        ::SetWindowTextW(hBar, text);
        ::UpdateWindow(hBar);
    }
    return nIDLast;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    if (m_nIdleFlags & idleMenu)
        OnUpdateFrameMenu(nullptr);
    if (m_nIdleFlags & idleTitle)
        OnUpdateFrameTitle(TRUE);
    if (m_nIdleFlags & idleLayout) {
        RecalcLayout(m_nIdleFlags & idleNotify);
        UpdateWindow();
    }
    m_nIdleFlags = 0;
    return 0;
}

LRESULT CFrameWnd::OnInitMenuPopupMsg(WPARAM wParam, LPARAM lParam)
{
    CMenu menu;
    if (!menu.Attach(reinterpret_cast<HMENU>(wParam)))
        return 0;
    OnInitMenuPopup(&menu, LOWORD(lParam), HIWORD(lParam));
    menu.Detach();
    return 0;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu || pPopupMenu == nullptr)
        return;
    CMenuItemCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pPopupMenu->GetMenuItemID(int(state.m_nIndex));
        if (state.m_nID == 0 || state.m_nID == UINT(-1))
            continue; // separators and submenus
        state.m_pSubMenu = nullptr;
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        state.m_nIndexMax = pPopupMenu->GetMenuItemCount(); // a handler may have removed items
    }
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active view first (it passes on to its document and template), then the frame, then
    // the application.
    if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        HACCEL hAccel = GetDefaultAccelerator();
        return hAccel != nullptr && ::TranslateAcceleratorW(m_hWnd, hAccel, pMsg);
    }
    return FALSE;
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    if (m_pViewActive != nullptr && m_pViewActive->m_hWnd != nullptr)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnClose()
{
    CDocument* pDocument = GetActiveDocument();
    if (pDocument != nullptr && !pDocument->CanCloseFrame(this))
        return;
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        if (pDocument == nullptr && !pApp->SaveAllModified())
            return;
        pApp->CloseAllDocuments(FALSE);
        // Closing the documents may have closed this frame too (one-document programs).
        if (pApp->m_pMainWnd == nullptr)
            return;
        pDocument = GetActiveDocument();
    }
    // The last frame of a document closes the document, which destroys the frame.
    if (pDocument != nullptr && pDocument->m_bAutoDelete) {
        bool otherFrame = false;
        for (POSITION pos = pDocument->GetFirstViewPosition(); pos != nullptr;) {
            CView* pView = pDocument->GetNextView(pos);
            if (pView->GetParentFrame() != this) {
                otherFrame = true;
                break;
            }
        }
        if (!otherFrame) {
            pDocument->OnCloseDocument();
            return;
        }
        pDocument->PreCloseFrame(this);
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // The default menu goes with the frame object, not with whatever menu is shown.
    if (m_hMenuDefault != nullptr && ::GetMenu(m_hWnd) != m_hMenuDefault)
        ::SetMenu(m_hWnd, m_hMenuDefault);
    CWnd::OnDestroy();
}

void CFrameWnd::OnNcDestroy()
{
    // The main window gone ends the program.
    CWinThread* pThread = AfxGetThread();
    if (pThread != nullptr && pThread->m_pMainWnd == this) {
        ::PostQuitMessage(0);
        pThread->m_pMainWnd = nullptr;
    }
    CWnd::OnNcDestroy();
}

void CFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState*) { m_bPreviewModeActive = bPreview; }

void CFrameWnd::OnContextHelp()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelpW(0, HELP_CONTEXT);
}
