/*
 * Keeps a dockable bar's styles, its sizes for each docking state and the room for its gripper,
 * and gives them to the frame's layout. Create sets the starting values, CalcDynamicLayout stores
 * a new size when one is committed, and CalcFixedLayout returns the stored docked sizes.
 * GetBarInfo and SetBarInfo carry the state to and from a record, with further data passing
 * through SaveBarInfoEx and RestoreBarInfoEx.
 */
#include "apps/qvwrite/frames/XCControlBar.h"

#include "apps/qvwrite/frames/XCDockBar.h"
#include "apps/qvwrite/frames/XCDockState.h"
#include "apps/qvwrite/frames/XCMDIFrameWnd.h"

#include "platform/mfcui/DockBar.h"

IMPLEMENT_DYNCREATE(CXCControlBar, CControlBar)

BEGIN_MESSAGE_MAP(CXCControlBar, CControlBar)
END_MESSAGE_MAP()

CXCControlBar::CXCControlBar() = default;

CXCControlBar::~CXCControlBar() = default;

BOOL CXCControlBar::CreateBar(CWnd* pParent, LPCTSTR lpszTitle, DWORD dwStyle, DWORD dwExStyle, UINT nID,
                              CCreateContext* pContext)
{
    // The null class name makes Create register a window class that reports double clicks. The
    // empty rectangle leaves the size to the layout.
    return Create(nullptr, lpszTitle, nID, dwStyle, dwExStyle, CRect(0, 0, 0, 0), pParent, pContext);
}

BOOL CXCControlBar::Create(LPCTSTR lpszClassName, LPCTSTR lpszTitle, UINT nID, DWORD dwStyle, DWORD dwExStyle,
                           const RECT& rect, CWnd* pParent, CCreateContext*)
{
    // Both styles are stored before the window exists, so that handlers run during its creation
    // already see them.
    m_dwStyle = dwStyle & CBRS_ALL;
    m_dwExStyle = dwExStyle;
    // Of the caller's window styles only WS_VISIBLE gets through. The extended style is the bar's
    // own set of flags, which is why CreateEx is given 0.
    const DWORD wndStyle = (dwStyle & WS_VISIBLE) | WS_CHILD | WS_CLIPSIBLINGS;
    if (!CWnd::CreateEx(0, lpszClassName != nullptr ? lpszClassName : AfxRegisterWndClass(CS_DBLCLKS), lpszTitle,
                        wndStyle, rect, pParent, nID))
        return FALSE;
    m_sizeHorzDock = m_sizeVertDock = m_sizeFloat = CSize(300, 180);
    return TRUE;
}

CDockContext* CXCControlBar::CreateDockContext() { return new CXCDockContext(this); }

void CXCControlBar::EnableDocking(DWORD dwDockStyle)
{
    // The context must exist before the base call, which makes a plain CDockContext when it finds
    // none; m_nPrevFloating would then be neither saved nor restored.
    if (m_pDockContext == nullptr)
        m_pDockContext = CreateDockContext();
    CControlBar::EnableDocking(dwDockStyle);
}

void CXCControlBar::SetExStyle(DWORD dwExStyle, BOOL bRedraw)
{
    const DWORD old = m_dwExStyle;
    if (old == dwExStyle)
        return;
    m_dwExStyle = dwExStyle;
    if (bRedraw && m_pDockBar != nullptr) {
        if (CFrameWnd* pFrame = GetDockingFrame())
            pFrame->RecalcLayout();
    }
    // Told last, after any new layout: the argument is the former style, and the new one is
    // already in the member.
    OnExStyleChanged(old);
}

void CXCControlBar::GetInsideRect(CRect& rect)
{
    GetClientRect(&rect);
    // The gripper lies at the left of a horizontal bar and at the top of a vertical one. With a
    // gripper width of 10 and an outer margin of 2, a horizontal bar of 300 by 180 keeps 10, 2 to
    // 298, 178. The plain margins count only when no gripper is shown, which includes a floating
    // bar.
    if ((m_dwExStyle & XCBS_GRIPPER) && !IsFloating()) {
        if (m_dwStyle & CBRS_ORIENT_HORZ) {
            rect.left += GetGripperWidth();
            rect.top += m_nGripperOuter;
        } else {
            rect.top += GetGripperWidth();
            rect.left += m_nGripperOuter;
        }
        rect.right -= m_nGripperOuter;
        rect.bottom -= m_nGripperOuter;
    } else if (m_dwExStyle & XCBS_MARGINS) {
        rect.DeflateRect(m_rectMargins.left, m_rectMargins.top, m_rectMargins.right, m_rectMargins.bottom);
    }
}

void CXCControlBar::AddGripperSize(CSize& size, BOOL bHorz)
{
    if (bHorz)
        size.cx += GetGripperWidth();
    else
        size.cy += GetGripperWidth();
}

CSize CXCControlBar::CalcFixedLayout(BOOL, BOOL bHorz) { return bHorz ? m_sizeHorzDock : m_sizeVertDock; }

CSize CXCControlBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    // Without LM_COMMIT the call is just a question and changes nothing.
    if (dwMode & LM_COMMIT) {
        int length = nLength;
        // The stretched length is scaled by the bar's share of the row: 400 with a fraction of 0.5
        // stores 200.
        if (dwMode & LM_STRETCH)
            length = int(float(nLength) * m_fWidthFraction);
        // LM_LENGTHY means that the length is a height; otherwise it is a width. Only a floating
        // width also becomes the most recently used one.
        const bool y = (dwMode & LM_LENGTHY) != 0;
        if (dwMode & LM_HORZDOCK)
            (y ? m_sizeHorzDock.cy : m_sizeHorzDock.cx) = length;
        else if (dwMode & LM_VERTDOCK)
            (y ? m_sizeVertDock.cy : m_sizeVertDock.cx) = length;
        else if (y)
            m_sizeFloat.cy = length;
        else
            m_sizeFloat.cx = m_nMRUWidth = length;
    }
    // The docked size returned is picked by LM_HORZ, whereas the one stored above is picked by
    // LM_HORZDOCK or LM_VERTDOCK.
    if (dwMode & (LM_HORZDOCK | LM_VERTDOCK))
        return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
    return m_sizeFloat;
}

void CXCControlBar::GetBarInfo(CXCControlBarInfo* pInfo)
{
    pInfo->m_nBarID = UINT(GetDlgCtrlID());
    pInfo->m_pBar = this;
    pInfo->m_bVisible = IsVisible();
    pInfo->m_nMRUWidth = UINT(m_nMRUWidth);
    // For a bar without a dock bar the position and docking fields keep what the caller put there.
    if (m_pDockBar != nullptr) {
        CRect rect;
        GetWindowRect(&rect);
        m_pDockBar->ScreenToClient(&rect);
        pInfo->m_pointPos = rect.TopLeft();
        pInfo->m_bFloating = m_pDockBar->m_bFloating;
        if (m_pDockContext != nullptr) {
            pInfo->m_bDocking = TRUE;
            pInfo->m_uMRUDockID = m_pDockContext->m_uMRUDockID;
            pInfo->m_rectMRUDockPos = m_pDockContext->m_rectMRUDockPos;
            pInfo->m_dwMRUFloatStyle = m_pDockContext->m_dwMRUFloatStyle;
            pInfo->m_ptMRUFloatPos = m_pDockContext->m_ptMRUFloatPos;
            if (auto* pXC = dynamic_cast<CXCDockContext*>(m_pDockContext))
                pInfo->m_nPrevFloating = pXC->m_nPrevFloating;
        }
        // A floating bar is placed by its frame, so the point taken above is replaced with the
        // frame's position on the screen.
        if (m_pDockBar->m_bFloating) {
            CRect frame;
            m_pDockBar->GetParent()->GetWindowRect(&frame);
            pInfo->m_pointPos = frame.TopLeft();
        }
    }
    pInfo->m_bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    pInfo->m_sizeFloat = m_sizeFloat;
    pInfo->m_sizeHorzDock = m_sizeHorzDock;
    pInfo->m_sizeVertDock = m_sizeVertDock;
    pInfo->m_dwSavedDockStyle = m_dwSavedDockStyle;
    pInfo->m_dwDockingStyle = m_dwDockStyle;
    pInfo->m_fWidthFraction = m_fWidthFraction;
    pInfo->m_dwBarStyle = m_dwStyle;
    pInfo->m_dwExStyle = m_dwExStyle;
    // This is the class of the actual object, so a derived bar with its own runtime class is
    // recorded under its own name.
    pInfo->m_strClassName = CString(GetRuntimeClass()->m_lpszClassName);
    GetWindowText(pInfo->m_strWindowName);
    SaveBarInfoEx(pInfo);
}

BOOL CXCControlBar::SetBarInfo(CXCControlBarInfo* pInfo, CFrameWnd* pFrame)
{
    m_nMRUWidth = int(pInfo->m_nMRUWidth);
    m_sizeFloat = pInfo->m_sizeFloat;
    m_sizeHorzDock = pInfo->m_sizeHorzDock;
    m_sizeVertDock = pInfo->m_sizeVertDock;
    m_dwSavedDockStyle = pInfo->m_dwSavedDockStyle;
    m_dwDockStyle = pInfo->m_dwDockingStyle;
    m_fWidthFraction = pInfo->m_fWidthFraction;
    SetBarStyle(pInfo->m_dwBarStyle & CBRS_ALL);
    if (pInfo->m_bDocking && m_pDockContext != nullptr) {
        m_pDockContext->m_uMRUDockID = pInfo->m_uMRUDockID;
        m_pDockContext->m_rectMRUDockPos = pInfo->m_rectMRUDockPos;
        m_pDockContext->m_dwMRUFloatStyle = pInfo->m_dwMRUFloatStyle;
        m_pDockContext->m_ptMRUFloatPos = pInfo->m_ptMRUFloatPos;
        if (auto* pXC = dynamic_cast<CXCDockContext*>(m_pDockContext))
            pXC->m_nPrevFloating = pInfo->m_nPrevFloating;
    }
    // A failure here returns before the window is moved or shown, but the fields set above keep
    // their new values.
    if (pInfo->m_pExtension != nullptr && !RestoreBarInfoEx(pInfo, pFrame))
        return FALSE;
    UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (pInfo->m_bVisible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    // The saved point of a floating bar is a screen position of its frame and would misplace the
    // bar inside it, so only a docked bar is moved.
    if (m_pDockBar == nullptr || m_pDockBar->m_bFloating)
        flags |= SWP_NOMOVE;
    SetWindowPos(nullptr, pInfo->m_pointPos.x, pInfo->m_pointPos.y, 0, 0, flags);
    return TRUE;
}
