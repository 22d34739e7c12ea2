#include "platform/mfcui/DockBar.h"

#include "platform/mfcui/DockContext.h"
#include "platform/mfcui/DockState.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/MiniDockFrameWnd.h"
#include "platform/mfcui/WinApp.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_SIZEPARENT, &CDockBar::OnSizeParent)
END_MESSAGE_MAP()

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating), m_bLayoutQuery(FALSE)
{
    m_arrBars.Add(nullptr);
    m_bAutoDelete = TRUE;
    SetBorders(0, 0, 0, 0);
}

CDockBar::~CDockBar()
{
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        if (CControlBar* pBar = GetDockedControlBar(i); pBar != nullptr && pBar->m_pDockBar == this)
            pBar->m_pDockBar = nullptr;
}

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    m_dwStyle = dwStyle & CBRS_ALL;
    const DWORD wndStyle = (dwStyle & WS_VISIBLE) | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CWnd::CreateEx(0, AfxRegisterWndClass(0), nullptr, wndStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

CControlBar* CDockBar::GetDockedControlBar(INT_PTR nPos) const
{
    void* p = m_arrBars[nPos];
    return p == nullptr || IsPlaceholder(p) ? nullptr : static_cast<CControlBar*>(p);
}

INT_PTR CDockBar::FindBar(const CControlBar* pBar, INT_PTR nPosExclude) const
{
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        if (i != nPosExclude && m_arrBars[i] == pBar)
            return i;
    return -1;
}

INT_PTR CDockBar::FindPlaceholder(UINT nID, INT_PTR nPosExclude) const
{
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        if (i != nPosExclude && IsPlaceholder(m_arrBars[i]) && reinterpret_cast<UINT_PTR>(m_arrBars[i]) == nID)
            return i;
    return -1;
}

int CDockBar::GetDockedCount() const
{
    int n = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        n += GetDockedControlBar(i) != nullptr;
    return n;
}

int CDockBar::GetDockedVisibleCount() const
{
    int n = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        if (CControlBar* pBar = GetDockedControlBar(i); pBar != nullptr && pBar->IsVisible())
            ++n;
    return n;
}

void CDockBar::AdoptBar(CControlBar* pBar)
{
    DWORD style = pBar->GetBarStyle();
    style = (style & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (m_dwStyle & CBRS_ALIGN_ANY) | CBRS_BORDER_ANY;
    if (m_bFloating)
        style |= CBRS_FLOATING;
    pBar->SetBarStyle(style);
    if (pBar->GetParent() != this)
        ::SetParent(pBar->m_hWnd, m_hWnd);
    if (pBar->m_pDockBar != nullptr && pBar->m_pDockBar != this)
        pBar->m_pDockBar->RemoveControlBar(pBar);
    pBar->m_pDockBar = this;
    RemovePlaceHolder(pBar);
    if (CFrameWnd* pFrame = GetDockingFrame())
        pFrame->DelayRecalcLayout();
}

void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect)
{
    const INT_PTR old = FindBar(pBar);
    if (old >= 0)
        m_arrBars.RemoveAt(old);
    // A new last row: the bar, then its row end.
    if (m_arrBars.GetSize() == 0 || m_arrBars[m_arrBars.GetSize() - 1] != nullptr)
        m_arrBars.Add(nullptr);
    m_arrBars.Add(pBar);
    m_arrBars.Add(nullptr);
    if (lpRect != nullptr)
        pBar->SetWindowPos(nullptr, lpRect->left, lpRect->top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    AdoptBar(pBar);
}

void CDockBar::RemovePlaceHolder(CControlBar* pBar)
{
    const UINT nID = pBar->m_hWnd != nullptr ? UINT(pBar->GetDlgCtrlID()) : 0;
    if (nID == 0)
        return;
    for (INT_PTR i; (i = FindPlaceholder(nID)) >= 0;)
        m_arrBars.RemoveAt(i);
}

BOOL CDockBar::RemoveControlBar(CControlBar* pBar, INT_PTR nPosExclude, int nAddPlaceHolder)
{
    const INT_PTR pos = FindBar(pBar, nPosExclude);
    if (pos < 0)
        return FALSE;
    const UINT nID = pBar->m_hWnd != nullptr ? UINT(pBar->GetDlgCtrlID()) : 0;
    if (nAddPlaceHolder == 1 && nID != 0 && FindPlaceholder(nID) < 0)
        m_arrBars[pos] = reinterpret_cast<void*>(UINT_PTR(nID));
    else
        m_arrBars.RemoveAt(pos);
    // No empty rows: a row end right after another goes.
    for (INT_PTR i = 1; i < m_arrBars.GetSize(); ++i)
        if (m_arrBars[i] == nullptr && m_arrBars[i - 1] == nullptr)
            m_arrBars.RemoveAt(i--);
    if (pBar->m_pDockBar == this)
        pBar->m_pDockBar = nullptr;
    if (m_bFloating && GetDockedCount() == 0 && m_hWnd != nullptr) {
        if (CWnd* pFrame = GetParent())
            pFrame->DestroyWindow();
        return TRUE;
    }
    if (m_hWnd != nullptr)
        if (CFrameWnd* pFrame = GetDockingFrame())
            pFrame->DelayRecalcLayout();
    return FALSE;
}

CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // Bars side by side along the row, rows stacked across the side.
    CSize total(0, 0);
    int along = 0, across = 0, rowThick = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
        CControlBar* pBar = GetDockedControlBar(i);
        if (pBar != nullptr && pBar->IsVisible()) {
            const CSize size = pBar->CalcFixedLayout(FALSE, bHorz);
            const CPoint at = bHorz ? CPoint(along, across) : CPoint(across, along);
            if (!m_bLayoutQuery)
                pBar->SetWindowPos(nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            along += bHorz ? size.cx : size.cy;
            rowThick = std::max(rowThick, int(bHorz ? size.cy : size.cx));
            (bHorz ? total.cx : total.cy) = std::max(int(bHorz ? total.cx : total.cy), along);
        }
        if (m_arrBars[i] == nullptr && rowThick > 0) {
            across += rowThick;
            rowThick = 0;
            along = 0;
        }
    }
    across += rowThick;
    if (bHorz) {
        total.cy = across;
        if (bStretch)
            total.cx = 32767;
    } else {
        total.cx = across;
        if (bStretch)
            total.cy = 32767;
    }
    return total;
}

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    const BOOL saveQuery = m_bLayoutQuery;
    const CRect saveRect = m_rectLayout;
    m_bLayoutQuery = layout == nullptr || layout->hDWP == nullptr;
    if (layout != nullptr)
        m_rectLayout = layout->rect;
    const LRESULT result = CControlBar::OnSizeParent(wParam, lParam);
    m_bLayoutQuery = saveQuery;
    m_rectLayout = saveRect;
    return result;
}

void CDockBar::OnDestroy()
{
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        if (CControlBar* pBar = GetDockedControlBar(i); pBar != nullptr && pBar->m_pDockBar == this)
            pBar->m_pDockBar = nullptr;
    m_arrBars.RemoveAll();
    m_arrBars.Add(nullptr);
    CControlBar::OnDestroy();
}

void CDockBar::GetBarInfo(CControlBarInfo* pInfo)
{
    pInfo->m_nBarID = m_hWnd != nullptr ? UINT(GetDlgCtrlID()) : 0;
    pInfo->m_pBar = this;
    pInfo->m_bVisible = IsVisible();
    pInfo->m_bFloating = m_bFloating;
    pInfo->m_bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    pInfo->m_bDockBar = TRUE;
    pInfo->m_arrBarID.RemoveAll();
    for (INT_PTR i = 1; i < m_arrBars.GetSize(); ++i) {
        void* p = m_arrBars[i];
        if (p == nullptr)
            pInfo->m_arrBarID.Add(0);
        else if (IsPlaceholder(p))
            pInfo->m_arrBarID.Add(DWORD(reinterpret_cast<UINT_PTR>(p)) | 0x10000);
        else
            pInfo->m_arrBarID.Add(DWORD(static_cast<CControlBar*>(p)->GetDlgCtrlID()));
    }
    if (m_bFloating && GetParent() != nullptr) {
        CRect rect;
        GetParent()->GetWindowRect(&rect);
        pInfo->m_pointPos = rect.TopLeft();
    }
}

void CDockBar::SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd)
{
    m_arrBars.RemoveAll();
    m_arrBars.Add(nullptr);
    for (INT_PTR i = 0; i < pInfo->m_arrBarID.GetSize(); ++i) {
        const DWORD id = pInfo->m_arrBarID[i];
        if (id == 0) {
            if (m_arrBars[m_arrBars.GetSize() - 1] != nullptr)
                m_arrBars.Add(nullptr);
            continue;
        }
        CControlBar* pBar = pFrameWnd != nullptr ? pFrameWnd->GetControlBar(id & 0xFFFF) : nullptr;
        if ((id & 0x10000) || pBar == nullptr || pBar == this || FindBar(pBar) >= 0) {
            m_arrBars.Add(reinterpret_cast<void*>(UINT_PTR(id & 0xFFFF)));
            continue;
        }
        m_arrBars.Add(pBar);
        // Moved over before it leaves its old dock bar, whose floating frame may close.
        if (pBar->GetParent() != this)
            ::SetParent(pBar->m_hWnd, m_hWnd);
        if (pBar->m_pDockBar != nullptr && pBar->m_pDockBar != this)
            pBar->m_pDockBar->RemoveControlBar(pBar);
        DWORD style = (pBar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (m_dwStyle & CBRS_ALIGN_ANY);
        if (m_bFloating)
            style |= CBRS_FLOATING;
        pBar->SetBarStyle(style);
        pBar->m_pDockBar = this;
    }
    if (m_arrBars[m_arrBars.GetSize() - 1] != nullptr)
        m_arrBars.Add(nullptr);
}
