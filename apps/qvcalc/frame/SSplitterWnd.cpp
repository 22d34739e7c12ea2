#include "apps/qvcalc/frame/SSplitterWnd.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/Display.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>
#include <set>

namespace {

constexpr UINT IdsRemoveChartPane = 10033;
bool (*g_chartPaneTest)(CWnd*) = nullptr;

// The tab menu's Rename.
constexpr UINT kRenameSheetCommand = 37170;

// The live splitters, for a relayout after the view settings changed.
std::set<CSSplitterWnd*>& Splitters()
{
    static std::set<CSSplitterWnd*> all;
    return all;
}

} // namespace

BEGIN_MESSAGE_MAP(CSSplitterWnd, CSplitterWnd)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEWHEEL()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_MESSAGE(CSSheetTabs::kActivated, &CSSplitterWnd::OnSheetTabActivated)
    ON_MESSAGE(CSSheetTabs::kDoubleClicked, &CSSplitterWnd::OnSheetTabDoubleClicked)
    ON_MESSAGE(CSSheetTabCtrl::kWidthChanged, &CSSplitterWnd::OnSheetTabWidth)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSSplitterWnd::CSSplitterWnd() { Splitters().insert(this); }
CSSplitterWnd::~CSSplitterWnd() { Splitters().erase(this); }

void CSSplitterWnd::RelayoutAll()
{
    for (CSSplitterWnd* s : std::set<CSSplitterWnd*>(Splitters()))
        if (s->GetSafeHwnd())
            s->RecalcLayout();
}

void CSSplitterWnd::SetZoom(int percent)
{
    if (percent == m_zoomPercent || percent <= 0 || m_zoomPercent <= 0)
        return;
    int width = 0, minWidth = 0, height = 0, minHeight = 0;
    GetColumnInfo(0, width, minWidth);
    GetRowInfo(0, height, minHeight);
    SetColumnInfo(0, ::MulDiv(width, percent, m_zoomPercent), ::MulDiv(minWidth, percent, m_zoomPercent));
    SetRowInfo(0, ::MulDiv(height, percent, m_zoomPercent), ::MulDiv(minHeight, percent, m_zoomPercent));
    m_zoomPercent = percent;
    if (m_hWnd)
        RecalcLayout();
}

void CSSplitterWnd::ApplyViewSettings()
{
    const CSAppSettings& settings = CSAppSettings::Get();
    const bool tabs = settings.viewSheetTabs != 0;
    const bool hScroll = settings.viewHorizontalScrollBar != 0, vScroll = settings.viewVerticalScrollBar != 0;
    if (m_strip.GetSafeHwnd() && tabs != m_tabsShown) {
        m_strip.ShowWindow(tabs ? SW_SHOWNA : SW_HIDE);
        m_tabsShown = tabs;
    }
    const DWORD style = GetScrollStyle();
    if (hScroll != ((style & WS_HSCROLL) != 0)) {
        int columnWidth = 0, minimum = 0;
        GetColumnInfo(0, columnWidth, minimum);
        if (tabs == hScroll) {
            // The bar comes back: the strip takes its old share of the row.
            if (m_tabPortionDenominator > 0)
                m_stripWidth = ::MulDiv(columnWidth, m_tabPortionNumerator, m_tabPortionDenominator);
        } else if (columnWidth > 0) {
            m_tabPortionNumerator = m_stripWidth;
            m_tabPortionDenominator = columnWidth;
        }
    }
    const DWORD wanted = (hScroll ? DWORD(WS_HSCROLL) : 0) | (vScroll ? DWORD(WS_VSCROLL) : 0);
    if ((style & (WS_HSCROLL | WS_VSCROLL)) != wanted)
        SetScrollStyle(wanted);
}

void CSSplitterWnd::GetInsideRect(CRect& rect) const
{
    CSplitterWnd::GetInsideRect(rect);
    if (m_tabsShown && !(GetScrollStyle() & WS_HSCROLL))
        rect.bottom = std::max(rect.top, rect.bottom - LONG(::GetSystemMetrics(SM_CYHSCROLL)));
}

void CSSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    if (!pDC) {
        CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
        return;
    }
    if (!XTPPaintManager())
        CXTPPaintManager::SetTheme(0);
    const CXTPPaintManager* theme = XTPPaintManager();
    const COLORREF c51 = theme->GetXtremeColor(51), c52 = theme->GetXtremeColor(52), c39 = theme->GetXtremeColor(39),
                   c54 = theme->GetXtremeColor(54);
    CRect r = rect;
    switch (nType) {
    case splitBox:
        pDC->Draw3dRect(&r, c51, c54);
        r.DeflateRect(1, 1);
        pDC->Draw3dRect(&r, c39, c52);
        r.DeflateRect(1, 1);
        pDC->FillSolidRect(&r, c51);
        return;
    case splitBar:
    case splitIntersection:
        pDC->FillSolidRect(&r, c51);
        return;
    case splitBorder:
        pDC->Draw3dRect(&r, c52, c39);
        r.DeflateRect(1, 1);
        pDC->Draw3dRect(&r, c54, c51);
        return;
    }
}

CSView* CSSplitterWnd::FirstView() const
{
    return m_hWnd ? dynamic_cast<CSView*>(GetPane(0, 0)) : nullptr;
}

BOOL CSSplitterWnd::CreateScrollBarCtrl(DWORD dwStyle, UINT nID)
{
    if (nID == AFX_IDW_HSCROLL_FIRST && !m_strip.GetSafeHwnd() && m_strip.Create(this)) {
        RECT frame{};
        if (HWND parent = ::GetParent(m_hWnd))
            ::GetClientRect(parent, &frame);
        m_stripWidth = (frame.right - frame.left) / 2;
        m_tabsShown = true;
        m_stripSized = false;
    }
    return CSplitterWnd::CreateScrollBarCtrl(dwStyle, nID);
}

void CSSplitterWnd::RecalcLayout()
{
    if (m_hWnd)
        ApplyViewSettings();
    CSplitterWnd::RecalcLayout();
    if (!m_strip.GetSafeHwnd())
        return;
    if (CSView* view = FirstView())
        if (CSWorkbook* wb = view->GetWorkbook(); wb && wb->GetTabs() != &m_strip.Tabs()) {
            wb->AttachTabs(&m_strip.Tabs());
            ::InvalidateRect(m_strip.GetSafeHwnd(), nullptr, TRUE);
        }
    if (!m_tabsShown)
        return;
    HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_HSCROLL_FIRST);
    if (!(GetScrollStyle() & WS_HSCROLL) || !bar) {
        // The strip alone along the bottom, as wide as the first column.
        CRect inside;
        GetInsideRect(inside);
        int columnWidth = 0, minimum = 0;
        GetColumnInfo(0, columnWidth, minimum);
        ::MoveWindow(m_strip.GetSafeHwnd(), inside.left, inside.bottom, std::max(0, columnWidth),
                     ::GetSystemMetrics(SM_CYHSCROLL), TRUE);
        return;
    }
    if (!::IsWindowVisible(bar))
        return;
    RECT r{};
    ::GetWindowRect(bar, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    const int rowWidth = r.right - r.left;
    // Until the user sizes the strip it keeps half of the window: the window is made small and
    // takes its size afterwards, and half of that first size left most tabs out of a wide row.
    if (!m_stripSized)
        if (HWND parent = ::GetParent(m_hWnd)) {
            RECT frame{};
            ::GetClientRect(parent, &frame);
            m_stripWidth = (frame.right - frame.left) / 2;
        }
    // The scroll bar keeps at least five arrows' width, and so does the strip.
    const int arrow = ::GetSystemMetrics(SM_CXHSCROLL);
    const int width = std::clamp(m_stripWidth, 0, std::max(0, rowWidth - CSSheetTabs::MinTrackWidth(arrow)));
    const int left = r.left;
    ::MoveWindow(m_strip.GetSafeHwnd(), left, r.top, width, r.bottom - r.top, TRUE);
    ::MoveWindow(bar, left + width, r.top, std::max(0, rowWidth - width), r.bottom - r.top, TRUE);
}

LRESULT CSSplitterWnd::OnSheetTabActivated(WPARAM wParam, LPARAM)
{
    CSView* view = FirstView();
    CSWorkbook* wb = view ? view->GetWorkbook() : nullptr;
    if (!wb)
        return 1;
    const int sheet = wb->GetSheetForTab(int(wParam));
    if (sheet >= 0 && sheet != wb->GetActiveSheetIndex()) {
        wb->SetActiveSheet(sheet);
        view->SyncWithActiveSheet();
        ::InvalidateRect(view->GetSafeHwnd(), nullptr, TRUE);
    }
    return 1;
}

LRESULT CSSplitterWnd::OnSheetTabDoubleClicked(WPARAM wParam, LPARAM)
{
    CSView* view = FirstView();
    CSWorkbook* wb = view ? view->GetWorkbook() : nullptr;
    if (!wb || !view->m_hWnd)
        return 1;
    // The first click of the pair made the tab's sheet active; a double click past the tabs
    // (reported as the first tab) leaves another active sheet alone. The rename waits until
    // the strip has let go of the mouse.
    const int sheet = wb->GetSheetForTab(int(wParam));
    if (sheet >= 0 && sheet == wb->GetActiveSheetIndex() && view->OnSheetCommandState(kRenameSheetCommand) == 1)
        ::PostMessageW(view->m_hWnd, WM_COMMAND, kRenameSheetCommand, 0);
    return 1;
}

LRESULT CSSplitterWnd::OnSheetTabWidth(WPARAM wParam, LPARAM)
{
    m_stripWidth = int(wParam);
    m_stripSized = true;
    RecalcLayout();
    return 1;
}

void CSSplitterWnd::OnDestroy()
{
    // The workbook outlives its windows: it must not keep this window's strip.
    if (CSView* view = FirstView())
        if (CSWorkbook* wb = view->GetWorkbook(); wb && wb->GetTabs() == &m_strip.Tabs())
            wb->AttachTabs(nullptr);
    CSplitterWnd::OnDestroy();
}

void CSSplitterWnd::SetChartPaneTestForTesting(bool (*isChart)(CWnd* pane)) { g_chartPaneTest = isChart; }

bool CSSplitterWnd::IsChartPane(int row, int col) const
{
    if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols)
        return false;
    CWnd* pane = GetPane(row, col);
    if (g_chartPaneTest)
        return pane && g_chartPaneTest(pane);
    auto* view = dynamic_cast<CSView*>(pane);
    return view && view->GetInnerView() && view->GetInnerView()->GetViewKind() == 2;
}

bool CSSplitterWnd::RowHoldsChart(int row) const
{
    for (int col = 0; col < m_nCols; ++col)
        if (IsChartPane(row, col))
            return true;
    return false;
}

bool CSSplitterWnd::ColumnHoldsChart(int col) const
{
    for (int row = 0; row < m_nRows; ++row)
        if (IsChartPane(row, col))
            return true;
    return false;
}

bool CSSplitterWnd::MayRemove(bool holdsChart)
{
    return !holdsChart || AfxMessageBox(IdsRemoveChartPane, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CSSplitterWnd::OnLButtonDblClk(UINT nFlags, CPoint pt)
{
    const int ht = HitTest(pt);
    if (GetStyle() & SPLS_DYNAMIC_SPLIT) {
        int rowActive = -1, colActive = -1;
        GetActivePane(&rowActive, &colActive);
        // The row and column the base removes for this bar.
        auto rowOf = [&](int row) { return row == rowActive ? row + 1 : row; };
        auto colOf = [&](int col) { return col == colActive ? col + 1 : col; };
        bool holdsChart = false;
        if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
            holdsChart = RowHoldsChart(rowOf(ht - vSplitterBar1));
        } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
            holdsChart = ColumnHoldsChart(colOf(ht - hSplitterBar1));
        } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
            const int n = ht - splitterIntersection1;
            holdsChart = RowHoldsChart(rowOf(n / 15)) || ColumnHoldsChart(colOf(n % 15));
        }
        if (!MayRemove(holdsChart)) {
            StopTracking(FALSE);
            return;
        }
    }
    CSplitterWnd::OnLButtonDblClk(nFlags, pt);
}

void CSSplitterWnd::StopTracking(BOOL bAccept)
{
    if (!bAccept || !m_bTracking) {
        CSplitterWnd::StopTracking(bAccept);
        return;
    }
    // The row (column) the drop would squeeze out, as the bar's move removes it: its own
    // below its minimum, else the next one; -1 when both keep their minimums.
    auto squeezed = [](int at, int start, const CRowColInfo& info, const CRowColInfo& next, int index) {
        const int size = at - start;
        if (size < info.nMinSize)
            return index;
        if (info.nCurSize + next.nCurSize < size + next.nMinSize)
            return index + 1;
        return -1;
    };
    auto rowGoes = [&](int row) {
        if (row < 0 || row + 1 >= m_nRows)
            return false;
        const int gone = squeezed(m_rectTracker.top, CellRect(row, 0).top, m_pRowInfo[size_t(row)],
                                  m_pRowInfo[size_t(row + 1)], row);
        return gone >= 0 && RowHoldsChart(gone);
    };
    auto colGoes = [&](int col) {
        if (col < 0 || col + 1 >= m_nCols)
            return false;
        const int gone = squeezed(m_rectTracker.left, CellRect(0, col).left, m_pColInfo[size_t(col)],
                                  m_pColInfo[size_t(col + 1)], col);
        return gone >= 0 && ColumnHoldsChart(gone);
    };
    const int ht = m_htTrack;
    bool holdsChart = false;
    if (ht >= vSplitterBar1 && ht <= vSplitterBar15)
        holdsChart = rowGoes(ht - vSplitterBar1);
    else if (ht >= hSplitterBar1 && ht <= hSplitterBar15)
        holdsChart = colGoes(ht - hSplitterBar1);
    else if (ht >= splitterIntersection1 && ht <= splitterIntersection225)
        holdsChart = rowGoes((ht - splitterIntersection1) / 15) || colGoes((ht - splitterIntersection1) % 15);
    CSplitterWnd::StopTracking(MayRemove(holdsChart) ? TRUE : FALSE);
}

void CSSplitterWnd::ForwardScroll(UINT message, UINT code, UINT pos, CWnd* bar)
{
    HWND h = bar ? bar->GetSafeHwnd() : nullptr;
    if (!h)
        return;
    // A shared bar scrolls its column's (row's) panes; the sheet views keep the panes of a
    // column together themselves, so one of them takes it: the active one when it is there.
    const bool horizontal = message == WM_HSCROLL;
    const int index = ::GetDlgCtrlID(h) - int(horizontal ? AFX_IDW_HSCROLL_FIRST : AFX_IDW_VSCROLL_FIRST);
    if (index < 0 || index >= (horizontal ? m_nCols : m_nRows))
        return;
    int row = -1, col = -1;
    GetActivePane(&row, &col);
    const bool activeThere = horizontal ? col == index && row >= 0 : row == index && col >= 0;
    CWnd* pane = activeThere ? GetPane(row, col) : horizontal ? GetPane(0, index) : GetPane(index, 0);
    if (pane && pane->GetSafeHwnd())
        ::SendMessageW(pane->GetSafeHwnd(), message, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(h));
}

void CSSplitterWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The message map hands a control's window as its scroll bar.
    ForwardScroll(WM_HSCROLL, nSBCode, nPos, reinterpret_cast<CWnd*>(pScrollBar));
}

void CSSplitterWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    ForwardScroll(WM_VSCROLL, nSBCode, nPos, reinterpret_cast<CWnd*>(pScrollBar));
}

BOOL CSSplitterWnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    int row = -1, col = -1;
    if (!GetActivePane(&row, &col) || row < 0)
        return FALSE;
    // The panes of a split window follow each other's scrolling: one sheet pane of the active
    // row scrolls (the active one when it is a sheet), and the row goes with it. Handing the
    // wheel to each would scroll the row once per pane.
    auto* view = dynamic_cast<CSView*>(GetPane(row, col));
    for (int c = 0; c < m_nCols && !view; ++c)
        view = dynamic_cast<CSView*>(GetPane(row, c));
    if (view)
        view->DoMouseWheel(nFlags, zDelta, pt);
    return TRUE;
}
