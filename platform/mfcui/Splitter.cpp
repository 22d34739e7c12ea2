#include "platform/mfcui/Splitter.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/ControlBar.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/ScrollBar.h"
#include "platform/mfcui/View.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

namespace {

constexpr int kMaxStatic = 16;
constexpr int kMaxDynamic = 2;

// Each pane but the last gets its ideal size (none below its minimum) as far as room lasts; the
// last takes the rest.
void LayoutRowCol(std::vector<CSplitterWnd::CRowColInfo>& info, int count, int size, int gap)
{
    int left = std::max(size, 0);
    for (int i = 0; i < count; ++i) {
        auto& rc = info[size_t(i)];
        if (i == count - 1) {
            rc.nCurSize = left;
            break;
        }
        int cur = rc.nIdealSize < rc.nMinSize ? 0 : std::min(std::max(rc.nIdealSize, 0), left);
        rc.nCurSize = cur;
        left = std::max(0, left - cur - gap);
    }
}

int scrollWidth() { return ::GetSystemMetrics(SM_CXVSCROLL); }
int scrollHeight() { return ::GetSystemMetrics(SM_CYHSCROLL); }

} // namespace

CSplitterWnd::CSplitterWnd()
    : m_pDynamicViewClass(nullptr), m_nMaxRows(0), m_nMaxCols(0), m_nRows(0), m_nCols(0), m_bHasHScroll(FALSE),
      m_bHasVScroll(FALSE), m_cxSplitter(7), m_cySplitter(7), m_cxBorderShare(0), m_cyBorderShare(0),
      m_cxSplitterGap(7), m_cySplitterGap(7), m_cxBorder(2), m_cyBorder(2), m_bTracking(FALSE), m_htTrack(noHit)
{
}

CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID)
{
    if (pParentWnd == nullptr || pParentWnd->m_hWnd == nullptr || m_hWnd != nullptr)
        return FALSE;
    m_pColInfo.assign(size_t(m_nMaxCols), CRowColInfo{sizeMin.cx, 0, 0});
    m_pRowInfo.assign(size_t(m_nMaxRows), CRowColInfo{sizeMin.cy, 0, 0});
    // The shared scroll bars are windows of their own, not the splitter's.
    const DWORD scroll = dwStyle & (WS_HSCROLL | WS_VSCROLL);
    const DWORD wndStyle = (dwStyle & ~DWORD(WS_HSCROLL | WS_VSCROLL)) | WS_CHILD | WS_CLIPCHILDREN;
    CRect rect;
    pParentWnd->GetClientRect(&rect);
    if (!CWnd::CreateEx(0, AfxRegisterWndClass(0x0008 /* CS_DBLCLKS */), nullptr, wndStyle, rect, pParentWnd, nID))
        return FALSE;
    SetScrollStyle(scroll);
    return m_hWnd != nullptr;
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    if (nRows < 1 || nCols < 1 || nRows > kMaxStatic || nCols > kMaxStatic || (dwStyle & SPLS_DYNAMIC_SPLIT))
        return FALSE;
    m_nRows = m_nMaxRows = nRows;
    m_nCols = m_nMaxCols = nCols;
    return CreateCommon(pParentWnd, CSize(0, 0), dwStyle, nID);
}

BOOL CSplitterWnd::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                          DWORD dwStyle, UINT nID)
{
    if (nMaxRows < 1 || nMaxCols < 1 || nMaxRows > kMaxDynamic || nMaxCols > kMaxDynamic || pContext == nullptr ||
        pContext->m_pNewViewClass == nullptr)
        return FALSE;
    m_nMaxRows = nMaxRows;
    m_nMaxCols = nMaxCols;
    m_nRows = m_nCols = 1;
    m_pDynamicViewClass = pContext->m_pNewViewClass;
    if (!CreateCommon(pParentWnd, sizeMin, dwStyle | SPLS_DYNAMIC_SPLIT, nID))
        return FALSE;
    if (!CreateView(0, 0, m_pDynamicViewClass, CSize(0, 0), pContext)) {
        DestroyWindow();
        return FALSE;
    }
    m_pColInfo[0].nIdealSize = m_pRowInfo[0].nIdealSize = 0;
    RecalcLayout();
    return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    if (m_hWnd == nullptr || row < 0 || col < 0 || row >= m_nRows || col >= m_nCols || pViewClass == nullptr ||
        GetPane(row, col) != nullptr || !pViewClass->IsDerivedFrom(RUNTIME_CLASS(CWnd)))
        return FALSE;
    m_pColInfo[size_t(col)].nIdealSize = sizeInit.cx;
    m_pRowInfo[size_t(row)].nIdealSize = sizeInit.cy;

    // Without a context the new view joins the active view's document.
    CCreateContext contextT;
    const bool initialUpdate = pContext == nullptr;
    if (pContext == nullptr) {
        if (auto* pOldView = dynamic_cast<CView*>(GetActivePane())) {
            contextT.m_pLastView = pOldView;
            contextT.m_pCurrentDoc = pOldView->GetDocument();
            if (contextT.m_pCurrentDoc != nullptr)
                contextT.m_pNewDocTemplate = contextT.m_pCurrentDoc->GetDocTemplate();
        }
        pContext = &contextT;
    }
    CObject* pObject = pViewClass->CreateObject();
    auto* pWnd = dynamic_cast<CWnd*>(pObject);
    if (pWnd == nullptr) {
        delete pObject;
        return FALSE;
    }
    if (!pWnd->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW & ~DWORD(WS_BORDER), CRect(0, 0, 0, 0), this,
                      UINT(IdFromRowCol(row, col)), pContext)) {
        delete pWnd; // not yet marked to delete itself, so still here
        return FALSE;
    }
    // From now on a view deletes itself with its window, as the frame's views do.
    if (auto* pView = dynamic_cast<CView*>(pWnd))
        qvmfc::SetViewAutoDelete(pView);
    // A view made by a split has no frame to start it up.
    if (initialUpdate)
        pWnd->SendMessage(WM_INITIALUPDATE);
    return TRUE;
}

void CSplitterWnd::DeleteView(int row, int col)
{
    CWnd* pPane = GetPane(row, col);
    if (pPane == nullptr)
        return;
    if (GetActivePane() == pPane) {
        // Another pane becomes active before this one goes.
        CWnd* pNext = nullptr;
        for (int r = 0; r < m_nRows && pNext == nullptr; ++r)
            for (int c = 0; c < m_nCols && pNext == nullptr; ++c)
                if ((r != row || c != col) && GetPane(r, c) != nullptr)
                    pNext = GetPane(r, c);
        if (pNext != nullptr)
            SetActivePane(-1, -1, pNext);
        else if (CFrameWnd* pFrame = ParentFrame(); pFrame != nullptr && pFrame->GetActiveView() == pPane)
            pFrame->SetActiveView(nullptr);
    }
    pPane->DestroyWindow();
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (m_hWnd == nullptr || row < 0 || col < 0 || row >= m_nRows || col >= m_nCols)
        return nullptr;
    return FromHandlePermanent(::GetDlgItem(m_hWnd, IdFromRowCol(row, col)));
}

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol)
{
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr || ::GetParent(pWnd->m_hWnd) != m_hWnd)
        return FALSE;
    const int id = pWnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
    const int row = id / 16, col = id % 16;
    if (id < 0 || row >= m_nRows || col >= m_nCols)
        return FALSE;
    if (pRow != nullptr)
        *pRow = row;
    if (pCol != nullptr)
        *pCol = col;
    return TRUE;
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    if (row < 0 || size_t(row) >= m_pRowInfo.size())
        return;
    m_pRowInfo[size_t(row)].nIdealSize = cyIdeal;
    m_pRowInfo[size_t(row)].nMinSize = std::max(cyMin, 0);
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    const bool ok = row >= 0 && row < m_nRows;
    cyCur = ok ? m_pRowInfo[size_t(row)].nCurSize : 0;
    cyMin = ok ? m_pRowInfo[size_t(row)].nMinSize : 0;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    if (col < 0 || size_t(col) >= m_pColInfo.size())
        return;
    m_pColInfo[size_t(col)].nIdealSize = cxIdeal;
    m_pColInfo[size_t(col)].nMinSize = std::max(cxMin, 0);
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    const bool ok = col >= 0 && col < m_nCols;
    cxCur = ok ? m_pColInfo[size_t(col)].nCurSize : 0;
    cxMin = ok ? m_pColInfo[size_t(col)].nMinSize : 0;
}

DWORD CSplitterWnd::GetScrollStyle() const
{
    return (m_bHasHScroll ? WS_HSCROLL : 0) | (m_bHasVScroll ? WS_VSCROLL : 0);
}

void CSplitterWnd::SetScrollStyle(DWORD dwStyle)
{
    const BOOL hasH = (dwStyle & WS_HSCROLL) != 0, hasV = (dwStyle & WS_VSCROLL) != 0;
    if (m_hWnd != nullptr) {
        // Bars come and go with the style: one horizontal per column, one vertical per row.
        auto sync = [this](bool want, UINT firstId, int count, DWORD sbs) {
            for (int i = 0; i < count; ++i) {
                HWND bar = ::GetDlgItem(m_hWnd, int(firstId) + i);
                if (want && bar == nullptr)
                    CreateScrollBarCtrl(sbs, firstId + UINT(i));
                else if (!want && bar != nullptr)
                    ::DestroyWindow(bar);
            }
        };
        sync(hasH, AFX_IDW_HSCROLL_FIRST, m_nCols, SBS_HORZ);
        sync(hasV, AFX_IDW_VSCROLL_FIRST, m_nRows, SBS_VERT);
        HWND box = ::GetDlgItem(m_hWnd, AFX_IDW_SIZE_BOX);
        if (hasH && hasV && box == nullptr)
            CreateScrollBarCtrl(0x0010 /* SBS_SIZEBOX */, AFX_IDW_SIZE_BOX);
        else if (!(hasH && hasV) && box != nullptr)
            ::DestroyWindow(box);
    }
    m_bHasHScroll = hasH;
    m_bHasVScroll = hasV;
}

BOOL CSplitterWnd::CreateScrollBarCtrl(DWORD dwStyle, UINT nID)
{
    auto* pBar = new CScrollBar; // from here on it goes with its window
    pBar->DeleteWithWindow();
    if (!pBar->Create(dwStyle | WS_VISIBLE | WS_CHILD, CRect(0, 0, 1, 1), this, nID)) {
        delete pBar; // no window was made
        return FALSE;
    }
    return TRUE;
}

void CSplitterWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    const int col = pScrollBar ? pScrollBar->GetDlgCtrlID() - int(AFX_IDW_HSCROLL_FIRST) : -1;
    if (col < 0 || col >= m_nCols)
        return;
    const int oldPos = pScrollBar->GetScrollPos();
    for (int row = 0; row < m_nRows; ++row) {
        if (CWnd* pane = GetPane(row, col))
            pane->SendMessage(WM_HSCROLL, MAKEWPARAM(WORD(nSBCode), WORD(nPos)),
                              reinterpret_cast<LPARAM>(pScrollBar->m_hWnd));
        if (row + 1 < m_nRows && pScrollBar->m_hWnd)
            pScrollBar->SetScrollPos(oldPos, FALSE);
    }
}

void CSplitterWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    const int row = pScrollBar ? pScrollBar->GetDlgCtrlID() - int(AFX_IDW_VSCROLL_FIRST) : -1;
    if (row < 0 || row >= m_nRows)
        return;
    const int oldPos = pScrollBar->GetScrollPos();
    for (int col = 0; col < m_nCols; ++col) {
        if (CWnd* pane = GetPane(row, col))
            pane->SendMessage(WM_VSCROLL, MAKEWPARAM(WORD(nSBCode), WORD(nPos)),
                              reinterpret_cast<LPARAM>(pScrollBar->m_hWnd));
        if (col + 1 < m_nCols && pScrollBar->m_hWnd)
            pScrollBar->SetScrollPos(oldPos, FALSE);
    }
}

void CSplitterWnd::GetInsideRect(CRect& rect) const
{
    GetClientRect(&rect);
    rect.left += m_cxBorder;
    rect.top += m_cyBorder;
    rect.right -= m_cxBorder;
    rect.bottom -= m_cyBorder;
    if (m_bHasVScroll)
        rect.right -= scrollWidth();
    if (m_bHasHScroll)
        rect.bottom -= scrollHeight();
    rect.right = std::max(rect.right, rect.left);
    rect.bottom = std::max(rect.bottom, rect.top);
}

CRect CSplitterWnd::CellRect(int row, int col) const
{
    CRect inside;
    GetInsideRect(inside);
    int x = inside.left, y = inside.top;
    for (int c = 0; c < col; ++c)
        x += m_pColInfo[size_t(c)].nCurSize + m_cxSplitterGap;
    for (int r = 0; r < row; ++r)
        y += m_pRowInfo[size_t(r)].nCurSize + m_cySplitterGap;
    // Panes squeezed out by their neighbours sit empty at the inside's edge.
    x = std::min(x, int(inside.right));
    y = std::min(y, int(inside.bottom));
    return CRect(x, y, std::min(x + m_pColInfo[size_t(col)].nCurSize, int(inside.right)),
                 std::min(y + m_pRowInfo[size_t(row)].nCurSize, int(inside.bottom)));
}

void CSplitterWnd::RecalcLayout()
{
    if (m_hWnd == nullptr || m_nRows < 1 || m_nCols < 1)
        return;
    CRect client, inside;
    GetClientRect(&client);
    GetInsideRect(inside);
    LayoutRowCol(m_pColInfo, m_nCols, inside.Width(), m_cxSplitterGap);
    LayoutRowCol(m_pRowInfo, m_nRows, inside.Height(), m_cySplitterGap);

    HDWP hdwp = ::BeginDeferWindowPos(m_nRows * m_nCols + m_nRows + m_nCols + 1);
    auto place = [&hdwp](HWND h, const CRect& r) {
        if (h != nullptr && hdwp != nullptr)
            hdwp = ::DeferWindowPos(hdwp, h, nullptr, r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()),
                                    SWP_NOZORDER | SWP_NOACTIVATE);
    };
    const bool dynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
    for (int col = 0; col < m_nCols; ++col) {
        if (!m_bHasHScroll)
            break;
        CRect r = CellRect(0, col);
        // The bars keep the system's width; the splitter's border stays outside them.
        r.top = inside.bottom;
        r.bottom = inside.bottom + scrollHeight();
        if (col == 0 && dynamic && m_nCols < m_nMaxCols)
            r.left += m_cxSplitter; // room for the split box
        if (col == m_nCols - 1)
            r.right = inside.right;
        place(::GetDlgItem(m_hWnd, int(AFX_IDW_HSCROLL_FIRST) + col), r);
    }
    for (int row = 0; row < m_nRows; ++row) {
        if (!m_bHasVScroll)
            break;
        CRect r = CellRect(row, 0);
        r.left = inside.right;
        r.right = inside.right + scrollWidth();
        if (row == 0 && dynamic && m_nRows < m_nMaxRows)
            r.top += m_cySplitter;
        if (row == m_nRows - 1)
            r.bottom = inside.bottom;
        place(::GetDlgItem(m_hWnd, int(AFX_IDW_VSCROLL_FIRST) + row), r);
    }
    place(::GetDlgItem(m_hWnd, AFX_IDW_SIZE_BOX),
          CRect(inside.right, inside.bottom, inside.right + scrollWidth(), inside.bottom + scrollHeight()));
    for (int row = 0; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            if (CWnd* pane = GetPane(row, col))
                place(pane->m_hWnd, CellRect(row, col));
    if (hdwp != nullptr)
        ::EndDeferWindowPos(hdwp);
    // The bars reach the border, across the shared scroll bars' strip.
    DrawAllSplitBars(nullptr, client.right - m_cxBorder, client.bottom - m_cyBorder);
}

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    if (pDC == nullptr) {
        if (m_hWnd != nullptr)
            ::RedrawWindow(m_hWnd, &rect, nullptr, 0x0001 | 0x0040 /* RDW_INVALIDATE | RDW_NOCHILDREN */);
        return;
    }
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW),
                   light = ::GetSysColor(COLOR_BTNHIGHLIGHT), frame = ::GetSysColor(COLOR_WINDOWFRAME);
    CRect r = rect;
    switch (nType) {
    case splitBorder:
        // Sunk around the panes.
        pDC->Draw3dRect(&r, shadow, light);
        r.DeflateRect(1, 1);
        pDC->Draw3dRect(&r, frame, face);
        return;
    case splitBox:
        pDC->Draw3dRect(&r, face, frame);
        r.DeflateRect(1, 1);
        pDC->Draw3dRect(&r, light, shadow);
        r.DeflateRect(1, 1);
        break;
    case splitBar:
    case splitIntersection:
        break;
    }
    pDC->FillSolidRect(&r, face);
}

void CSplitterWnd::DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside)
{
    CRect inside;
    GetInsideRect(inside);
    for (int row = 0; row + 1 < m_nRows; ++row) {
        const CRect cell = CellRect(row, 0);
        OnDrawSplitter(pDC, splitBar, CRect(inside.left, cell.bottom, cxInside, cell.bottom + m_cySplitterGap));
    }
    for (int col = 0; col + 1 < m_nCols; ++col) {
        const CRect cell = CellRect(0, col);
        OnDrawSplitter(pDC, splitBar, CRect(cell.right, inside.top, cell.right + m_cxSplitterGap, cyInside));
    }
    for (int row = 0; row + 1 < m_nRows; ++row)
        for (int col = 0; col + 1 < m_nCols; ++col) {
            const CRect cell = CellRect(row, col);
            OnDrawSplitter(pDC, splitIntersection,
                           CRect(cell.right, cell.bottom, cell.right + m_cxSplitterGap, cell.bottom + m_cySplitterGap));
        }
    if (GetStyle() & SPLS_DYNAMIC_SPLIT) {
        if (m_bHasVScroll && m_nRows < m_nMaxRows)
            OnDrawSplitter(pDC, splitBox, CRect(inside.right, inside.top, inside.right + scrollWidth(),
                                                inside.top + m_cySplitter));
        if (m_bHasHScroll && m_nCols < m_nMaxCols)
            OnDrawSplitter(pDC, splitBox, CRect(inside.left, inside.bottom, inside.left + m_cxSplitter,
                                                inside.bottom + scrollHeight()));
    }
    CRect client;
    GetClientRect(&client);
    OnDrawSplitter(pDC, splitBorder, client);
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
    CWnd* pView = nullptr;
    if (CFrameWnd* pFrame = ParentFrame())
        pView = pFrame->GetActiveView();
    if (pView == nullptr)
        pView = FromHandlePermanent(::GetFocus());
    return pView != nullptr && IsChildPane(pView, pRow, pCol) ? pView : nullptr;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd)
{
    CWnd* pPane = pWnd != nullptr ? pWnd : GetPane(row, col);
    if (pPane == nullptr)
        return;
    CFrameWnd* pFrame = ParentFrame();
    if (auto* pView = dynamic_cast<CView*>(pPane); pView != nullptr && pFrame != nullptr)
        pFrame->SetActiveView(pView);
    else
        pPane->SetFocus();
}

CFrameWnd* CSplitterWnd::ParentFrame() const { return qvmfc::ParentFrameOf(m_hWnd); }

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    // Commands from the panes and bars belong to the frame.
    CFrameWnd* pFrame = ParentFrame();
    return pFrame != nullptr && pFrame->SendMessage(WM_COMMAND, wParam, lParam) != 0;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (CWnd::OnNotify(wParam, lParam, pResult))
        return TRUE;
    CFrameWnd* pFrame = ParentFrame();
    if (pFrame == nullptr)
        return FALSE;
    LRESULT r = pFrame->SendMessage(WM_NOTIFY, wParam, lParam);
    if (pResult != nullptr)
        *pResult = r;
    return TRUE;
}

// ---- dynamic splitting ----

BOOL CSplitterWnd::SplitRow(int cyBefore)
{
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_nRows >= m_nMaxRows || m_pDynamicViewClass == nullptr)
        return FALSE;
    CRect inside;
    GetInsideRect(inside);
    cyBefore -= inside.top;
    const int rowNew = m_nRows;
    const int cyNew = m_pRowInfo[size_t(rowNew - 1)].nCurSize - cyBefore - m_cySplitterGap;
    if (cyBefore < m_pRowInfo[size_t(rowNew - 1)].nMinSize || cyNew < m_pRowInfo[size_t(rowNew)].nMinSize)
        return FALSE; // one of the two would be too small to see
    m_pRowInfo[size_t(rowNew - 1)].nIdealSize = cyBefore;
    m_pRowInfo[size_t(rowNew)].nIdealSize = cyNew;
    if (m_bHasVScroll && !CreateScrollBarCtrl(SBS_VERT, AFX_IDW_VSCROLL_FIRST + UINT(rowNew)))
        return FALSE;
    ++m_nRows;
    for (int col = 0; col < m_nCols; ++col) {
        if (!CreateView(rowNew, col, m_pDynamicViewClass, CSize(m_pColInfo[size_t(col)].nIdealSize, cyNew), nullptr)) {
            DeleteRow(rowNew);
            return FALSE;
        }
    }
    RecalcLayout();
    return TRUE;
}

BOOL CSplitterWnd::SplitColumn(int cxBefore)
{
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_nCols >= m_nMaxCols || m_pDynamicViewClass == nullptr)
        return FALSE;
    CRect inside;
    GetInsideRect(inside);
    cxBefore -= inside.left;
    const int colNew = m_nCols;
    const int cxNew = m_pColInfo[size_t(colNew - 1)].nCurSize - cxBefore - m_cxSplitterGap;
    if (cxBefore < m_pColInfo[size_t(colNew - 1)].nMinSize || cxNew < m_pColInfo[size_t(colNew)].nMinSize)
        return FALSE;
    m_pColInfo[size_t(colNew - 1)].nIdealSize = cxBefore;
    m_pColInfo[size_t(colNew)].nIdealSize = cxNew;
    if (m_bHasHScroll && !CreateScrollBarCtrl(SBS_HORZ, AFX_IDW_HSCROLL_FIRST + UINT(colNew)))
        return FALSE;
    ++m_nCols;
    for (int row = 0; row < m_nRows; ++row) {
        if (!CreateView(row, colNew, m_pDynamicViewClass, CSize(cxNew, m_pRowInfo[size_t(row)].nIdealSize), nullptr)) {
            DeleteColumn(colNew);
            return FALSE;
        }
    }
    RecalcLayout();
    return TRUE;
}

void CSplitterWnd::DeleteRow(int rowDelete)
{
    if (rowDelete < 0 || rowDelete >= m_nRows || m_nRows <= 1)
        return;
    for (int col = 0; col < m_nCols; ++col)
        DeleteView(rowDelete, col);
    // The rows below move up one: their panes take the ids of their new cells.
    for (int row = rowDelete + 1; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            if (HWND h = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col)))
                ::SetWindowLongPtrW(h, GWLP_ID, IdFromRowCol(row - 1, col));
    for (int row = rowDelete; row + 1 < m_nRows; ++row)
        m_pRowInfo[size_t(row)] = m_pRowInfo[size_t(row + 1)];
    if (HWND bar = ::GetDlgItem(m_hWnd, int(AFX_IDW_VSCROLL_FIRST) + m_nRows - 1))
        ::DestroyWindow(bar);
    --m_nRows;
    m_pRowInfo[size_t(m_nRows)].nIdealSize = 0;
    m_pRowInfo[size_t(m_nRows - 1)].nIdealSize = std::max(m_pRowInfo[size_t(m_nRows - 1)].nIdealSize, 0);
    RecalcLayout();
}

void CSplitterWnd::DeleteColumn(int colDelete)
{
    if (colDelete < 0 || colDelete >= m_nCols || m_nCols <= 1)
        return;
    for (int row = 0; row < m_nRows; ++row)
        DeleteView(row, colDelete);
    for (int col = colDelete + 1; col < m_nCols; ++col)
        for (int row = 0; row < m_nRows; ++row)
            if (HWND h = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col)))
                ::SetWindowLongPtrW(h, GWLP_ID, IdFromRowCol(row, col - 1));
    for (int col = colDelete; col + 1 < m_nCols; ++col)
        m_pColInfo[size_t(col)] = m_pColInfo[size_t(col + 1)];
    if (HWND bar = ::GetDlgItem(m_hWnd, int(AFX_IDW_HSCROLL_FIRST) + m_nCols - 1))
        ::DestroyWindow(bar);
    --m_nCols;
    m_pColInfo[size_t(m_nCols)].nIdealSize = 0;
    RecalcLayout();
}

// ---- hit testing and tracking ----

int CSplitterWnd::HitTest(CPoint pt) const
{
    CRect inside;
    GetInsideRect(inside);
    if (GetStyle() & SPLS_DYNAMIC_SPLIT) {
        const CRect vBox(inside.right, inside.top, inside.right + scrollWidth(), inside.top + m_cySplitter);
        const CRect hBox(inside.left, inside.bottom, inside.left + m_cxSplitter, inside.bottom + scrollHeight());
        if (m_bHasVScroll && m_nRows < m_nMaxRows && ::PtInRect(&vBox, pt))
            return vSplitterBox;
        if (m_bHasHScroll && m_nCols < m_nMaxCols && ::PtInRect(&hBox, pt))
            return hSplitterBox;
    }
    if (!::PtInRect(&inside, pt))
        return noHit;
    int col = m_nCols - 1, row = m_nRows - 1; // "none" when no bar holds the point
    int x = inside.left;
    for (int c = 0; c + 1 < m_nCols; ++c) {
        x += m_pColInfo[size_t(c)].nCurSize;
        if (pt.x >= x && pt.x < x + m_cxSplitterGap) {
            col = c;
            break;
        }
        x += m_cxSplitterGap;
    }
    int y = inside.top;
    for (int r = 0; r + 1 < m_nRows; ++r) {
        y += m_pRowInfo[size_t(r)].nCurSize;
        if (pt.y >= y && pt.y < y + m_cySplitterGap) {
            row = r;
            break;
        }
        y += m_cySplitterGap;
    }
    if (row != m_nRows - 1 && col != m_nCols - 1)
        return splitterIntersection1 + row * 15 + col;
    if (col != m_nCols - 1)
        return hSplitterBar1 + col;
    if (row != m_nRows - 1)
        return vSplitterBar1 + row;
    return noHit;
}

void CSplitterWnd::StartTracking(int ht)
{
    if (ht == noHit || m_bTracking)
        return;
    CRect inside;
    GetInsideRect(inside);
    m_htTrack = ht;
    m_rectLimit = inside;
    if (ht == vSplitterBox || (ht >= vSplitterBar1 && ht <= vSplitterBar15)) {
        const int row = ht == vSplitterBox ? -1 : ht - vSplitterBar1;
        const int top = row < 0 ? inside.top : CellRect(row, 0).bottom;
        m_rectTracker = CRect(inside.left, top, inside.right, top + m_cySplitterGap);
    } else if (ht == hSplitterBox || (ht >= hSplitterBar1 && ht <= hSplitterBar15)) {
        const int col = ht == hSplitterBox ? -1 : ht - hSplitterBar1;
        const int left = col < 0 ? inside.left : CellRect(0, col).right;
        m_rectTracker = CRect(left, inside.top, left + m_cxSplitterGap, inside.bottom);
    } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
        const int n = ht - splitterIntersection1;
        const CRect cell = CellRect(n / 15, n % 15);
        m_rectTracker = CRect(cell.right, cell.bottom, cell.right + m_cxSplitterGap, cell.bottom + m_cySplitterGap);
    } else {
        return;
    }
    m_bTracking = TRUE;
    ::SetCapture(m_hWnd);
}

void CSplitterWnd::StopTracking(BOOL bAccept)
{
    if (!m_bTracking)
        return;
    m_bTracking = FALSE;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (!bAccept)
        return;
    int rowOld = -1, colOld = -1;
    CWnd* pOldActive = GetActivePane(&rowOld, &colOld);
    const int ht = m_htTrack;
    if (ht == vSplitterBox) {
        SplitRow(m_rectTracker.top);
    } else if (ht == hSplitterBox) {
        SplitColumn(m_rectTracker.left);
    } else if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
        TrackRowSize(m_rectTracker.top, ht - vSplitterBar1);
        RecalcLayout();
    } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
        TrackColumnSize(m_rectTracker.left, ht - hSplitterBar1);
        RecalcLayout();
    } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
        const int n = ht - splitterIntersection1;
        TrackRowSize(m_rectTracker.top, n / 15);
        TrackColumnSize(m_rectTracker.left, n % 15);
        RecalcLayout();
    }
    if (pOldActive != nullptr && pOldActive == GetActivePane())
        SetActivePane(-1, -1, pOldActive);
}

void CSplitterWnd::TrackRowSize(int y, int row)
{
    if (row < 0 || row + 1 >= m_nRows)
        return;
    const int size = y - CellRect(row, 0).top;
    auto& info = m_pRowInfo[size_t(row)];
    const auto& next = m_pRowInfo[size_t(row + 1)];
    info.nIdealSize = size;
    if (size < info.nMinSize) {
        info.nIdealSize = 0; // too small to see
        if (GetStyle() & SPLS_DYNAMIC_SPLIT)
            DeleteRow(row);
    } else if (info.nCurSize + next.nCurSize < size + next.nMinSize) {
        if (GetStyle() & SPLS_DYNAMIC_SPLIT)
            DeleteRow(row + 1);
    }
}

void CSplitterWnd::TrackColumnSize(int x, int col)
{
    if (col < 0 || col + 1 >= m_nCols)
        return;
    const int size = x - CellRect(0, col).left;
    auto& info = m_pColInfo[size_t(col)];
    const auto& next = m_pColInfo[size_t(col + 1)];
    info.nIdealSize = size;
    if (size < info.nMinSize) {
        info.nIdealSize = 0;
        if (GetStyle() & SPLS_DYNAMIC_SPLIT)
            DeleteColumn(col);
    } else if (info.nCurSize + next.nCurSize < size + next.nMinSize) {
        if (GetStyle() & SPLS_DYNAMIC_SPLIT)
            DeleteColumn(col + 1);
    }
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint pt)
{
    if (!m_bTracking)
        StartTracking(HitTest(pt));
}

void CSplitterWnd::OnMouseMove(UINT, CPoint pt)
{
    if (!m_bTracking)
        return;
    // Bars move across their length within the inside rectangle.
    const bool rows = m_htTrack == vSplitterBox || (m_htTrack >= vSplitterBar1 && m_htTrack <= vSplitterBar15) ||
                      m_htTrack >= splitterIntersection1;
    const bool cols = m_htTrack == hSplitterBox || (m_htTrack >= hSplitterBar1 && m_htTrack <= hSplitterBar15) ||
                      m_htTrack >= splitterIntersection1;
    if (rows) {
        const int y = std::clamp(int(pt.y), int(m_rectLimit.top), std::max(m_rectLimit.top, m_rectLimit.bottom - m_cySplitterGap));
        m_rectTracker.bottom = y + m_rectTracker.Height();
        m_rectTracker.top = y;
    }
    if (cols) {
        const int x = std::clamp(int(pt.x), int(m_rectLimit.left), std::max(m_rectLimit.left, m_rectLimit.right - m_cxSplitterGap));
        m_rectTracker.right = x + m_rectTracker.Width();
        m_rectTracker.left = x;
    }
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint)
{
    StopTracking(TRUE);
}

void CSplitterWnd::OnLButtonDblClk(UINT, CPoint pt)
{
    const int ht = HitTest(pt);
    StopTracking(FALSE);
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT))
        return;
    int rowActive = -1, colActive = -1;
    GetActivePane(&rowActive, &colActive);
    CRect inside;
    GetInsideRect(inside);
    if (ht == vSplitterBox) {
        SplitRow(inside.top + m_pRowInfo[0].nCurSize / 2);
    } else if (ht == hSplitterBox) {
        SplitColumn(inside.left + m_pColInfo[0].nCurSize / 2);
    } else if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
        int row = ht - vSplitterBar1;
        DeleteRow(row == rowActive ? row + 1 : row);
    } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
        int col = ht - hSplitterBar1;
        DeleteColumn(col == colActive ? col + 1 : col);
    } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
        const int n = ht - splitterIntersection1;
        const int row = n / 15, col = n % 15;
        DeleteRow(row == rowActive ? row + 1 : row);
        DeleteColumn(col == colActive ? col + 1 : col);
    }
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    DrawAllSplitBars(&dc, client.right - m_cxBorder, client.bottom - m_cyBorder);
}
