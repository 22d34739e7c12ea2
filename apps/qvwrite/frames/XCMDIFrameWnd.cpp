/*
 * Manages the custom tool bars of an MDI frame and adds to that frame its own docking, floating
 * and layout steps. The manager finds tool bars by walking the frame's control bar list, so an
 * index is good only while that list stays unchanged. It also keeps deleted commands and instance
 * counts, and supplies extensions and missing bars when CXCDockState loads or applies a layout.
 * The frame asks the manager whether customizing is on and hands it to new floating dock bars.
 */
#include "apps/qvwrite/frames/XCMDIFrameWnd.h"

#include "apps/qvwrite/frames/XCCustomToolBar.h"
#include "apps/qvwrite/frames/XCDockBar.h"
#include "apps/qvwrite/frames/XCDockState.h"

#include "platform/mfcui/MiniDockFrameWnd.h"
#include "platform/user/WinUser.h"

#include <string>

// ---- toolbar manager ----

CXCToolBarManager::CXCToolBarManager(CFrameWnd* pFrame) : m_pFrame(pFrame) {}

CXCToolBarManager::~CXCToolBarManager() = default;

int CXCToolBarManager::GetToolBarCount() const
{
    int n = 0;
    while (GetToolBar(n) != nullptr)
        ++n;
    return n;
}

// Counts only CXCCustomToolBar entries: n goes down when one is found, not for other bars. The
// null past the last tool bar is what ends the index loops in this class.
CXCCustomToolBar* CXCToolBarManager::GetToolBar(int n) const
{
    if (m_pFrame == nullptr)
        return nullptr;
    for (POSITION pos = m_pFrame->m_listControlBars.GetHeadPosition(); pos != nullptr;) {
        auto* pBar = dynamic_cast<CXCCustomToolBar*>(static_cast<CControlBar*>(m_pFrame->m_listControlBars.GetNext(pos)));
        if (pBar != nullptr && n-- == 0)
            return pBar;
    }
    return nullptr;
}

// Takes the lowest ID in the user range that no tool bar holds. Returns null without a frame, when
// the range is used up, or when the window cannot be created.
CXCCustomToolBar* CXCToolBarManager::CreateToolBar(LPCTSTR lpszTitle)
{
    if (m_pFrame == nullptr)
        return nullptr;
    UINT id = kFirstUserToolBarId;
    for (bool restart = true; restart;) {
        restart = false;
        for (int i = 0; CXCCustomToolBar* pBar = GetToolBar(i); ++i)
            if (UINT(pBar->GetDlgCtrlID()) == id) {
                // The raised ID may belong to a tool bar already passed, so the search starts
                // over. With the second and then the first ID in the list, the first try moves on
                // to the second ID and the restart moves on to the third.
                ++id;
                restart = true;
                break;
            }
        if (id >= kEndUserToolBarIds)
            return nullptr;
    }
    CString title;
    if (lpszTitle != nullptr) {
        title = lpszTitle;
    } else {
        CString format;
        if (!format.LoadString(47870))
            format = u"Toolbar %d";
        // The number is the ID's place in the range, counted from 1, so the third ID gives
        // "Toolbar 3" with the fallback format.
        title.Format(format, int(id - (kFirstUserToolBarId - 1)));
    }
    auto* pBar = new CXCCustomToolBar;
    pBar->m_pToolBarManager = this;
    DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_SIZE_DYNAMIC;
    if (m_bToolTips)
        style |= CBRS_TOOLTIPS | CBRS_FLYBY;
    if (!pBar->CreateEx(m_bFlatLook ? (XCBS_FLAT | XCBS_GRIPPER) : 0, m_pFrame, style, id, title)) {
        delete pBar;
        return nullptr;
    }
    if (m_pOwner != nullptr)
        pBar->SetOwner(m_pOwner);
    pBar->m_bCustomizing = m_bCustomizing;
    pBar->EnableDocking(CBRS_ALIGN_ANY);
    // From here the bar deletes itself with its window; the failure path above still had to delete
    // it by hand.
    pBar->m_bAutoDelete = TRUE;
    return pBar;
}

void CXCToolBarManager::SetCustomizing(BOOL bOn)
{
    m_bCustomizing = bOn;
    for (int i = 0; CXCCustomToolBar* pBar = GetToolBar(i); ++i)
        if (pBar->m_bCustomizing != bOn) {
            pBar->m_bCustomizing = bOn;
            pBar->Invalidate();
        }
}

// Tool bars marked XCBS_NOTCUSTOMIZABLE are passed over even if they hold the command. When
// nothing is found, *pIndex is left untouched.
CXCCustomToolBar* CXCToolBarManager::FindButton(UINT nCommand, int* pIndex) const
{
    for (int i = 0; CXCCustomToolBar* pBar = GetToolBar(i); ++i) {
        if (pBar->GetExStyle() & XCBS_NOTCUSTOMIZABLE)
            continue;
        const int index = pBar->CommandToIndex(nCommand);
        if (index >= 0) {
            if (pIndex != nullptr)
                *pIndex = index;
            return pBar;
        }
    }
    return nullptr;
}

BOOL CXCToolBarManager::AddDeletedCommand(UINT nCommand)
{
    if (m_listDeleted.Find(nCommand) != nullptr)
        return FALSE;
    m_listDeleted.AddTail(nCommand);
    return TRUE;
}

// Unlike AddDeletedCommand, this also refuses a command that still has a button.
BOOL CXCToolBarManager::DeleteCommand(UINT nCommand)
{
    if (HasButton(nCommand) || m_listDeleted.Find(nCommand) != nullptr)
        return FALSE;
    m_listDeleted.AddTail(nCommand);
    return TRUE;
}

// The map stores the instances beyond the first: a new command with 3 stores 2, and adding 2 more
// stores 4, meaning 5. A stored 0 therefore still means one instance.
void CXCToolBarManager::AddInstances(UINT nCommand, int n)
{
    int count = 0;
    if (m_mapInstances.Lookup(nCommand, count))
        m_mapInstances.SetAt(nCommand, count + n);
    else
        m_mapInstances.SetAt(nCommand, n - 1);
}

// Counts down one instance. With three, the calls return 1, 0 and then -1; the last removes the
// entry and tells the owner, or the frame if there is none. An unknown command also returns -1,
// but sends nothing.
int CXCToolBarManager::ReleaseInstance(UINT nCommand)
{
    int count = 0;
    if (!m_mapInstances.Lookup(nCommand, count))
        return -1;
    if (count > 0) {
        m_mapInstances.SetAt(nCommand, count - 1);
        return count - 1;
    }
    // Removed before the message goes out, so a handler that calls HasInstances already gets
    // FALSE.
    m_mapInstances.RemoveKey(nCommand);
    CWnd* pOwner = m_pOwner != nullptr ? m_pOwner : m_pFrame;
    static const UINT msg = ::RegisterWindowMessageW(u"WM_BUTTON_DISAPPEAR");
    if (pOwner != nullptr && pOwner->m_hWnd != nullptr)
        pOwner->SendMessage(msg, WPARAM(nCommand), 0);
    return -1;
}

BOOL CXCToolBarManager::HasInstances(UINT nCommand) const
{
    int count = 0;
    return m_mapInstances.Lookup(nCommand, count);
}

// Sends synchronously to each listener whose window still exists. GetNext moves pos on before the
// send, so a listener can take itself off the list while handling the message.
void CXCToolBarManager::NotifyListeners(WPARAM wParam, LPARAM lParam)
{
    static const UINT msg = ::RegisterWindowMessageW(u"WM_BARNOTIFY");
    for (POSITION pos = m_listListeners.GetHeadPosition(); pos != nullptr;) {
        HWND hWnd = static_cast<HWND>(m_listListeners.GetNext(pos));
        if (::IsWindow(hWnd))
            ::SendMessageW(hWnd, msg, wParam, lParam);
    }
}

void CXCToolBarManager::BroadcastToToolBars(UINT nCommand, int nKind, const void* pData)
{
    if (nKind != 1 || pData == nullptr)
        return;
    const auto* bits = static_cast<const DWORD*>(pData); // {bits, mask}
    for (int i = 0; CXCCustomToolBar* pBar = GetToolBar(i); ++i)
        for (int b = 0; b < pBar->GetButtonCount(); ++b)
            if (pBar->GetButton(b)->m_nCommand == nCommand) {
                CXCStdBtn* pButton = pBar->GetButton(b);
                // The mask is cleared before the bits are set, so a bit in both ends up set: style
                // 5 with bits 2 and mask 4 becomes 3.
                pButton->m_dwStyle = (pButton->m_dwStyle & ~bits[1]) | bits[0];
                pBar->Invalidate(FALSE);
            }
}

// The ID is saved with the layout and read back by CreateBarInfoExtension, so the two must agree
// and existing numbers must keep their meaning.
int CXCToolBarManager::GetBarTypeID(CXCControlBar* pBar)
{
    return dynamic_cast<CXCCustomToolBar*>(pBar) != nullptr ? 1 : 0;
}

CXCBarInfoExtension* CXCToolBarManager::CreateBarInfoExtension(int nTypeID)
{
    return nTypeID == 1 ? new CXCCustomToolBarInfoEx : nullptr;
}

CControlBar* CXCToolBarManager::CreateBarFromInfo(CXCDockState* pState, CFrameWnd* pFrame, CXCControlBarInfo* pInfo)
{
    // Only the bars the user made are made again; the program's own bars exist already.
    if (pInfo->m_nBarID < kFirstUserToolBarId || pInfo->m_nBarID >= kEndUserToolBarIds || pInfo->m_bDockBar)
        return nullptr;
    CWnd* pWnd = pState->CreateBarFromInfo(pInfo->m_strClassName, pFrame, pInfo);
    // The cast passes a null on as null. A tool bar made again needs its manager set here, as
    // CreateToolBar does for a new one.
    auto* pBar = dynamic_cast<CXCCustomToolBar*>(pWnd);
    if (pBar != nullptr)
        pBar->m_pToolBarManager = this;
    return pBar;
}

// ---- frame ----

IMPLEMENT_DYNCREATE(CXCMDIFrameWnd, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CXCMDIFrameWnd, CMDIFrameWnd)
    ON_MESSAGE(WM_NCHITTEST, &CXCMDIFrameWnd::OnNcHitTestMsg)
END_MESSAGE_MAP()

CXCMDIFrameWnd::CXCMDIFrameWnd() { m_pDockBarClass = RUNTIME_CLASS(CXCDockBar); }

CXCMDIFrameWnd::~CXCMDIFrameWnd() = default;

// While customizing, HTERROR keeps the mouse from working the frame's own caption and borders;
// child windows do their own hit testing.
LRESULT CXCMDIFrameWnd::OnNcHitTestMsg(WPARAM, LPARAM)
{
    if (m_pToolBarManager != nullptr && m_pToolBarManager->IsCustomizing())
        return HTERROR;
    return Default();
}

// Without a dock bar, the bar's own alignment picks one, tested in the order top, bottom, left,
// right. Nothing is docked if no side is set or the frame lacks that dock bar.
void CXCMDIFrameWnd::DockControlBarEx(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect)
{
    if (pDockBar == nullptr) {
        const DWORD align = pBar->GetBarStyle() & CBRS_ALIGN_ANY;
        UINT id = 0;
        if (align & CBRS_ALIGN_TOP)
            id = AFX_IDW_DOCKBAR_TOP;
        else if (align & CBRS_ALIGN_BOTTOM)
            id = AFX_IDW_DOCKBAR_BOTTOM;
        else if (align & CBRS_ALIGN_LEFT)
            id = AFX_IDW_DOCKBAR_LEFT;
        else if (align & CBRS_ALIGN_RIGHT)
            id = AFX_IDW_DOCKBAR_RIGHT;
        pDockBar = id != 0 ? dynamic_cast<CDockBar*>(GetControlBar(id)) : nullptr;
        if (pDockBar == nullptr)
            return;
    }
    CFrameWnd::DockControlBar(pBar, pDockBar, lpRect);
}

void CXCMDIFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle)
{
    CDockBar* pOld = pBar->m_pDockBar;
    // A bar already alone in a floating frame with a matching alignment only needs that frame
    // moved, not a new one.
    if (pOld != nullptr && pOld->m_bFloating && pOld->GetDockedCount() == 1 &&
        (pOld->GetBarStyle() & dwStyle & CBRS_ALIGN_ANY)) {
        pOld->GetParent()->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        pOld->GetParent()->UpdateWindow();
        return;
    }
    // A dynamically sized bar passes that style to its frame and floats horizontally even when a
    // vertical side was asked for.
    if (pBar->GetBarStyle() & CBRS_SIZE_DYNAMIC) {
        dwStyle |= CBRS_SIZE_DYNAMIC;
        if (dwStyle & CBRS_ORIENT_VERT)
            dwStyle = (dwStyle & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_TOP;
    }
    CMiniDockFrameWnd* pFrame = CreateFloatingFrame(dwStyle);
    if (pFrame == nullptr)
        return;
    pFrame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Remembers the dock bar being left, so the bar can be docked back there. A floating one is
    // not recorded, which keeps the earlier ID.
    if (pBar->m_pDockContext != nullptr && pOld != nullptr && !pOld->m_bFloating)
        pBar->m_pDockContext->m_uMRUDockID = UINT(pOld->GetDlgCtrlID());
    if (auto* pXCDock = dynamic_cast<CXCDockBar*>(pFrame->m_pDockBar))
        pXCDock->m_pToolBarManager = m_pToolBarManager;
    pFrame->m_pDockBar->DockControlBar(pBar);
    pFrame->RecalcLayout();
    if (pBar->IsVisible()) {
        pFrame->ShowWindow(SW_SHOWNA);
        pFrame->UpdateWindow();
    }
    RecalcLayout();
}

void CXCMDIFrameWnd::RecalcLayout(BOOL bNotify)
{
    CMDIFrameWnd::RecalcLayout(bNotify);
    if (m_rectClientLeft.Width() < 1 || m_rectClientLeft.Height() < 1) {
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    } else {
        // FromHandlePermanent yields null for a child without a C++ object, and the cast then
        // skips it. FlushRepaints comes after the base layout, which is what moves the bars.
        for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
            if (auto* pDock = dynamic_cast<CXCDockBar*>(CWnd::FromHandlePermanent(h)))
                pDock->FlushRepaints();
    }
    // reposQuery moves no window; it only stores the area the bars leave free, which the test
    // above reads on the next call.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &m_rectClientLeft);
}
