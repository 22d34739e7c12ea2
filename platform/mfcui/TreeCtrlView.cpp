/*
 * Makes a view's window a tree control by creating it from the tree view class, and lends out
 * m_tree, a proxy whose m_hWnd copies the view's handle and is cleared before either goes away.
 */
#include "platform/mfcui/TreeCtrlView.h"

#include "platform/mfcui/CommCtrl.h"

IMPLEMENT_DYNCREATE(CTreeView, CView)

BEGIN_MESSAGE_MAP(CTreeView, CView)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CTreeView::CTreeView() = default;

CTreeView::~CTreeView()
{
    // The proxy never owns the window.
    m_tree.m_hWnd = nullptr;
}

CTreeCtrl& CTreeView::GetTreeCtrl() const
{
    m_tree.m_hWnd = m_hWnd;
    return m_tree;
}

BOOL CTreeView::PreCreateWindow(CREATESTRUCT& cs)
{
    // The window class must be registered before a window can be created from it.
    InitCommonControls();
    cs.lpszClass = WC_TREEVIEWW;
    return CWnd::PreCreateWindow(cs);
}

void CTreeView::OnDraw(CDC*) {}

int CTreeView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_tree.m_hWnd = m_hWnd;
    return 0;
}

// Default hands WM_PAINT on to the control's own procedure, bypassing CView's painting.
void CTreeView::OnPaint() { Default(); }

void CTreeView::OnNcDestroy()
{
    m_tree.m_hWnd = nullptr;
    CView::OnNcDestroy();
}
