/*
 * Makes a popup tool window with a dock bar as its child and keeps its client area as large as the
 * bar. Create builds the window first, then the bar, and takes the window down again when the bar
 * fails. RecalcLayout measures the bar and sizes both windows, with a flag that stops it from
 * entering itself.
 */
#include "platform/mfcui/MiniDockFrameWnd.h"

#include "platform/mfcui/DockBar.h"

IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CFrameWnd)

CMiniDockFrameWnd::CMiniDockFrameWnd() = default;

CMiniDockFrameWnd::~CMiniDockFrameWnd() = default;

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle)
{
    if (!CFrameWnd::Create(nullptr, nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                           CRect(0, 0, 0, 0), pParent, nullptr, WS_EX_TOOLWINDOW))
        return FALSE;
    CRuntimeClass* pClass = nullptr;
    if (pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        pClass = static_cast<CFrameWnd*>(pParent)->m_pDockBarClass;
    CObject* pObject = pClass != nullptr ? pClass->CreateObject() : nullptr;
    m_pDockBar = pObject != nullptr ? static_cast<CDockBar*>(pObject) : new CDockBar;
    m_pDockBar->m_bFloating = TRUE;
    if (!m_pDockBar->Create(this, WS_CHILD | WS_VISIBLE | (dwBarStyle & CBRS_ALL), AFX_IDW_DOCKBAR_FLOAT)) {
        delete m_pDockBar;
        m_pDockBar = nullptr;
        DestroyWindow();
        return FALSE;
    }
    // The floating bars keep their own frame's command route.
    if (pParent != nullptr)
        SetOwner(pParent);
    return TRUE;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL)
{
    // Sizing the frame sends WM_SIZE, which comes back here.
    if (m_pDockBar == nullptr || m_pDockBar->m_hWnd == nullptr || m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    // A bar style without a vertical orientation bit is measured as a horizontal row.
    const BOOL bHorz = (m_pDockBar->GetBarStyle() & CBRS_ORIENT_VERT) == 0;
    const CSize size = m_pDockBar->CalcFixedLayout(FALSE, bHorz);
    CRect client(0, 0, size.cx, size.cy);
    // The bar's size is the wanted client size; adding caption and borders to it gives the outer
    // size that SetWindowPos expects.
    CRect window = client;
    ::AdjustWindowRectEx(&window, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_pDockBar->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    m_bInRecalcLayout = FALSE;
}
